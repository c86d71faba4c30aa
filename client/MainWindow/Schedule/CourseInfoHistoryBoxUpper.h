#pragma once

#include "CourseInfoBoxUpper.h"

namespace LS {

// The upper part of a history card: name, start time and length on the left, the
// teacher on the right. A past course is never urgent.
class CourseInfoHistoryBoxUpper : public CourseInfoBoxUpper
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxUpper(QWidget *parent = nullptr);

    // Whole minutes of the recording, else of the planned length; at least 1.
    static qint64 lengthInMinutes(const CourseInfo &info);

public slots:
    void fillContent(QSharedPointer<const CourseInfoObject> course) override;
    bool isUrgentState(QSharedPointer<const CourseInfoObject> &course) override;
};

} // namespace LS
