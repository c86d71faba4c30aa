#pragma once

#include "CourseInfoBoxWidget.h"

namespace LS {

// A past course as a card: its length, whether it was recorded, the attendance for
// its host, and a replay button on hover.
class CourseInfoHistoryBoxWidget : public CourseInfoBoxWidget
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxWidget(QWidget *parent = nullptr);

public slots:
    void initByCourseInfo(QSharedPointer<const LS::CourseInfoObject> course) override;
    void createUpperMask() override;
    void OnClickWatchReplay();
};

} // namespace LS
