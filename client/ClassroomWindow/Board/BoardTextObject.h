#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

namespace LS {

class BoardObjectLayer;
class BoardTextItem;

// A text box of the object layer; its child text item draws and edits it. It is
// announced at its first non-empty confirmation and removes itself when emptied or
// cancelled before that.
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
    BoardTextItem *getTextItem() const { return m_textItem; }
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
    void init();
    void endEditing();
    void endEditingUnconfirmed();

    QString m_text;
    BoardTextItem *m_textItem;
    // Ending an edit that is not confirmed takes the focus away, which must not confirm it.
    bool m_unconfirmed = false;
};

} // namespace LS
