#pragma once

#include <QProgressBar>

class QPropertyAnimation;

namespace LS {

// A progress bar that glides to each new value.
class AnimatedProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit AnimatedProgressBar(QWidget *parent = nullptr);

    // Hides QProgressBar::setValue: the value is animated there over 300 ms.
    void setValue(int value);

private:
    QPropertyAnimation *m_valueAni = nullptr;
};

} // namespace LS
