#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace LS {

// A dark one-line notice centred over a widget that hides itself after a while.
class ToastWidget : public QFrame
{
    Q_OBJECT
public:
    ToastWidget(QWidget *parent, const QString &text, int ms, bool deleteWhenDone);
    ~ToastWidget() override;

    // Shows `text` over `parent` for `ms` milliseconds; the toast deletes itself.
    static void Display(QWidget *parent, const QString &text, int ms);

    void SetText(const QString &text);
    // Shows the toast, on top, for its whole time from now: a kept toast shows its next text.
    void Restart();
    // The metrics of the text's font, for a caller that fits a part of its text to a width.
    QFontMetrics TextMetrics() const;

private slots:
    void OnDisplayTimer();

private:
    void FitToText();

    int m_durationMs = 0;
    bool m_deleteWhenDone = false;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace LS
