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
    // An empty text removes the object.
    void setText(const QString &text);
    QColor getColor() const;
    void setColor(const QColor &color);
    int getFontSize() const;
    void setFontSize(int pixelSize);
    void setEditing(bool editing);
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

private slots:
    void onTextItemCanceled();
    void onTextItemConfirmed();
    void onTextItemTextChanged();

private:
    void init();
    void endEditing();

    QString m_text;
    BoardTextItem *m_textItem;
    // Ending a cancelled edit takes the focus away, which must not confirm it.
    bool m_cancelling = false;
};

} // namespace LS
