#pragma once

#include <QFrame>

class QPushButton;

namespace LS {

// Laid over a card's upper part while the pointer rests on it: the button that
// enters the course's class.
class CourseInfoBoxUpperMask : public QFrame
{
    Q_OBJECT
public:
    explicit CourseInfoBoxUpperMask(QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_startBtn; }

public slots:
    virtual void initStartBtn();

signals:
    void startBtnClicked(bool bchecked);

protected:
    void showEvent(QShowEvent *event) override;
    // Makes the button once, centred on the mask, and relays its clicks.
    void createStartBtn(const QString &objectName, const QSize &size);

    QPushButton *m_startBtn = nullptr;
};

} // namespace LS
