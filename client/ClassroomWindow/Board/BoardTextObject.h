#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QVector>

namespace LS {

class BoardObjectLayer;
class BoardTextItem;

// A text box of the object layer. It is announced at its first non-empty confirmation and
// removes itself when emptied or cancelled before that. A text that is only shown draws itself
// from its laid-out lines; a child text item, made when the text is first edited, draws and
// edits it from then on: a board holds every text the room holds, and a text item with its
// document costs some twenty times as much to keep and several times as much to draw.
class BoardTextObject : public BoardStandardObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardTextObject(BoardObjectLayer *layer);

    QString getText() const;
    // An empty text removes the object. During an edit only the confirmed text changes:
    // what is being typed stays.
    void setText(const QString &text);
    QColor getColor() const;
    void setColor(const QColor &color);
    int getFontSize() const;
    void setFontSize(int pixelSize);
    void setEditing(bool editing);
    // Ends an edit as Escape does: what was typed is not confirmed.
    void abandonEditing();
    // The editable text item, made now if there is none yet.
    BoardTextItem *getTextItem();
    // The last confirmed text.
    QString getConfirmedText() const { return m_text; }

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    bool isRemovable() const override;
    bool isEditing() const override;
    // The position of the text itself, inside the padding.
    QPointF getPosition() const override;
    void setPosition(const QPointF &position) override;
    BoardBoundingBox *createBoundingBox() override;

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    // Centres the empty box on the click and starts editing.
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void handleRemovedFromSceneEvent(QGraphicsScene *scene) override;

private slots:
    void onTextItemCanceled();
    void onTextItemConfirmed();
    void onTextItemTextChanged();

private:
    BoardTextItem *textItem();
    void endEditing();
    void endEditingUnconfirmed();
    // The shown text's lines and the box's size, laid out when asked for after a change.
    void layOut() const;
    void changeShown();

    QString m_text;
    BoardTextItem *m_textItem = nullptr;
    // What is shown while there is no text item.
    QString m_shown;
    QColor m_color;
    int m_fontSize = 0;
    mutable bool m_laidOut = false;
    mutable QFont m_font;
    mutable qreal m_lineHeight = 0;
    mutable QVector<QStaticText> m_lines;
    mutable QSizeF m_size;
    // Ending an edit that is not confirmed takes the focus away, which must not confirm it.
    bool m_unconfirmed = false;
};

} // namespace LS
