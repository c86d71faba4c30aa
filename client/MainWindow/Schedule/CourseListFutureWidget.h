#pragma once

#include "CourseListBaseWidget.h"

namespace LS {

// The upcoming courses: the schedule's day tree, its keyword filter, entry by
// invitation code and the trial class of an empty schedule.
class CourseListFutureWidget : public CourseListBaseWidget
{
    Q_OBJECT
public:
    explicit CourseListFutureWidget(QWidget *parent = nullptr);

public slots:
    void refreshImpl() override;
    void filter(const QString &keyword) override;
    void procEditRequest(const QString &text) override;
    void jumpTo() override;
    void createFilterTree() override;
    void createIntactTree() override;
    void setNoClassTipPanel() override;

    void slotCourseCountChanged();
};

} // namespace LS
