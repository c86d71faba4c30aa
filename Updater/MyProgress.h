#pragma once

#include <QProgressBar>

namespace LS {

// A flat bar without text or frame.
class MyProgress : public QProgressBar
{
    Q_OBJECT

public:
    explicit MyProgress(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace LS
