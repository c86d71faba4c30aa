#pragma once

#include "Common/ClickableLabel.h"

#include <QColor>
#include <QPoint>
#include <QString>

class QPropertyAnimation;

namespace LS {

// A round number badge (unread counts and the like) that caps its number at 99.
class RoundCornerMark : public ClickableLabel
{
    Q_OBJECT
public:
    RoundCornerMark(int xRadius, int yRadius, QWidget *parent = nullptr);

    void setRound(int xRadius, int yRadius);
    void setColor(QColor color);
    void incrNumber(int n);
    void startColorAni(const QPoint &from, const QPoint &to);
    void moveTo(QPoint target);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnKeyRelease(int key);

    int m_xRadius = 0;
    int m_yRadius = 0;
    QColor m_color = QColor(241, 73, 112);
    QPropertyAnimation *m_bounceAni = nullptr;
    QPoint m_savedPos;
    QPropertyAnimation *m_moveAni = nullptr;
    // The count itself, which the text caps at 99; the text it was shown as tells
    // whether someone has set another text since.
    int m_number = 0;
    QString m_numberText;
};

} // namespace LS
