#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QTransform>
#include <QVector>

namespace LS {

class BoardObjectLayer;
class BoardTextItem;

// A text box of the object layer. It is announced at its first non-empty confirmation and
// removes itself when emptied or cancelled before that. A text that is only shown draws itself
// from its laid-out lines; a child text item, made when the text is first edited, draws and
// edits it from then on: a board holds every text the room holds, and a text item with its
// document costs some twenty times as much to keep and several times as much to draw.
//
// A shown text that changes only measures its lines; they are laid out for drawing when it is
// painted. Painted again unchanged, at the same scale and place within a device pixel, it
// draws its lines once into a picture and shows that from then on, within a budget that all
// texts share.
class BoardTextObject : public BoardStandardObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardTextObject(BoardObjectLayer *layer);
    ~BoardTextObject() override;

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
    // What the pictures of all shown texts hold.
    static qint64 picturesBytes();

    // Left out of paints while it lies outside `area`, the part of its layer that the view
    // shows. A text whose pixels may be on the screen leaves paints only when the area itself
    // changed (`mayLeave`): a paint must still cover where it was.
    void followShownArea(const QRectF &area, bool mayLeave);

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    bool isRemovable() const override;
    bool isEditing() const override;
    // The position of the text itself, inside the padding.
    QPointF getPosition() const override;
    void setPosition(const QPointF &position) override;
    BoardBoundingBox *createBoundingBox() override;

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void objectPositionChanged(const QPointF &position) override;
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
    // The box's size, measured when asked for after a change.
    void layOut() const;
    // The shown text's lines laid out for drawing, when first drawn after a change.
    void layOutLines();
    void drawLines(QPainter *painter);
    // Whether the text was drawn from its picture, made now if it was drawn unchanged before.
    bool drawPicture(QPainter *painter);
    void changeShown();
    // Moved or resized: one left out of paints comes back at once if it now meets the shown
    // area; one not drawn yet is placed before the next paint.
    void placeAnew();
    // What is shown changed: its picture no longer stands for it.
    void changePicture();

    QString m_text;
    BoardTextItem *m_textItem = nullptr;
    // What is shown while there is no text item.
    QString m_shown;
    QColor m_color;
    int m_fontSize = 0;
    mutable bool m_laidOut = false;
    mutable QFont m_font;
    mutable qreal m_lineHeight = 0;
    mutable QSizeF m_size;
    QVector<QStaticText> m_lines;
    // Where the last paint put the text on its device (its scale, and where its origin fell
    // within a pixel), and whether the text has changed since; a picture is kept for it only
    // where it is painted again as it was.
    QTransform m_lastPaint;
    bool m_changedSincePaint = true;
    bool m_outsideShownArea = false;
    // Drawn since it was last left out of paints: its pixels may be on the screen.
    bool m_drawn = false;
    bool m_followPending = false;
    // Ending an edit that is not confirmed takes the focus away, which must not confirm it.
    bool m_unconfirmed = false;
};

} // namespace LS
