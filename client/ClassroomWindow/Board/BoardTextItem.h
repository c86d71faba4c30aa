#pragma once

#include <QFont>
#include <QGraphicsTextItem>

namespace LS {

// The editable text of a board text object. Escape cancels, losing the focus confirms;
// the text never grows beyond 250 UTF-8 bytes.
class BoardTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    explicit BoardTextItem(QGraphicsItem *parent);

    bool isEditing() const;
    void setEditing(bool editing);
    // Trimmed of white space at both ends.
    QString getText() const;
    void setText(const QString &text);
    QColor getColor() const;
    void setColor(const QColor &color);
    int getFontSize() const;
    void setFontSize(int pixelSize);
    qreal getPadding() const;
    QSizeF getSize() const;

    // Longest text in UTF-8 bytes.
    static const int kMaxBytes = 250;
    // Room round the text inside its box.
    static constexpr qreal kPadding = 10;
    // The board's text face at that size.
    static QFont boardFont(int pixelSize);

signals:
    void canceled();
    void confirmed();
    void textChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private slots:
    void onDocumentContentsChanged();

private:
    QFont m_font;
    bool m_trimming = false;
};

} // namespace LS
