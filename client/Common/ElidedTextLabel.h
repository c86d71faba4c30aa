#pragma once

#include <QLabel>

namespace LS {

// A label that shows its text elided at the right to a set width, with the full
// text as a tooltip when it does not fit.
class ElidedTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedTextLabel(QWidget *parent = nullptr);

    // Hides QLabel::setText: the label shows the elided form of `text`.
    void setText(const QString &text);
    void setElidedWidth(int width) { m_elidedWidth = width; }
    void setShowTip(bool show) { m_showTip = show; }
    QFontMetrics fontMeterics() const;

protected:
    void enterEvent(QEvent *event) override;

private:
    QString m_fullText;
    int m_elidedWidth = 0;
    bool m_showTip = false;
};

} // namespace LS
