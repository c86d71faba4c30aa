/*
 * Declares a compact seconds editor that is filled with setTime and read with getCurrentTime,
 * which may correct the field as it reads.
 */
#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;

namespace LS {

// The editor of the rotating stage's interval in seconds (12 to 99).
class CarouselTimeWidget : public QFrame
{
public:
    static constexpr int kMinSeconds = 12;
    static constexpr int kMaxSeconds = 99;

    explicit CarouselTimeWidget(QWidget *parent = nullptr);

    void setTime(int seconds);
    int getCurrentTime();
    void setEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int CurrentValue() const;
    void SetValue(int value);
    void OnIncrease();
    void OnReduce();
    void OnTextEdited(const QString &text);

    QLineEdit *m_inputEdit = nullptr;
    QPushButton *m_increaseBtn = nullptr;
    QPushButton *m_reduceBtn = nullptr;
    // Put back when the field loses focus with less than kMinSeconds in it; starts out equal to
    // the field's first text.
    int m_lastValidValue = 12;
};

} // namespace LS
