#pragma once

#include "CourseInfoBoxBottom.h"

namespace LS {

// The lower part of a history card: whether the course was recorded and, for the
// course's host, how many members attended.
class CourseInfoHistoryBoxBottom : public CourseInfoBoxBottom
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxBottom(QWidget *parent = nullptr);

    void setClassRate(QSharedPointer<const CourseInfoObject> &course);
    void redoBtmLayout();

public slots:
    void fillContent(QSharedPointer<const CourseInfoObject> course) override;
};

} // namespace LS
