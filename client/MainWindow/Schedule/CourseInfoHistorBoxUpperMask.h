#pragma once

#include "CourseInfoBoxUpperMask.h"

namespace LS {

// The mask of a history card: one round button that plays the course's recording.
class CourseInfoHistorBoxUpperMask : public CourseInfoBoxUpperMask
{
    Q_OBJECT
public:
    explicit CourseInfoHistorBoxUpperMask(QWidget *parent = nullptr);

public slots:
    void initStartBtn() override;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace LS
