#pragma once

#include <QColor>
#include <QFrame>

namespace LS {

// A level bar drawn as a row or column of equal segments, filled in proportion
// to the value.
class CustomProgressBar : public QFrame
{
    Q_OBJECT
public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    explicit CustomProgressBar(QWidget *parent = nullptr);

    void SetMaximum(int maximum) { m_maximum = maximum; }
    void SetMinmum(int minimum) { m_minimum = minimum; }
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    void SetBarLength(int length) { m_barLength = length; }
    void SetBarColor(const QColor &color) { m_barColor = color; }
    void SetBarBackColor(const QColor &color) { m_backColor = color; }
    void SetBarInterVal(int gap) { m_gap = gap; }
    void SetDisplayBackBar(bool display) { m_displayBackBar = display; }
    void SetDirection(Direction direction) { m_direction = direction; }

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual void DrawBar(QPainter &painter, const QRect &rect, const QColor &color);

private:
    // The number of segments that fit, and how many of them the value fills.
    int SegmentCount() const;
    int FilledSegmentCount() const;
    QRect SegmentRect(int index) const;

    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    int m_barLength = 6;
    bool m_displayBackBar = true;
    QColor m_barColor = QColor(0x33, 0x81, 0xFF);
    QColor m_backColor = QColor(0xD8, 0xD8, 0xD8);
    Direction m_direction = LeftToRight;
    int m_gap = 4;
};

} // namespace LS
