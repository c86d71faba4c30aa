#pragma once

#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaObject.h"

#include <QPointF>
#include <QSizeF>

namespace LS {

class BoardPlayerMediaWidget;
class BoardPlayerRenderer;

// The window in which a board video plays: its picture, overlay controls, a resizing
// frame and a full-board mode. Its owner opens it; it reaches the others as a record.
class BoardPlayerMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    // In layer units.
    static const QSizeF kDefaultSize;
    static const QSizeF kMaxSize;
    static constexpr double kMinimumLength = 324;

    explicit BoardPlayerMediaObject(BoardMultimediaLayer *layer);

    unsigned short getMediaId() const override { return m_mediaId; }
    void setMediaId(unsigned short id) { m_mediaId = id; }
    BoardPlayerRenderer *getRenderer() const { return m_renderer; }
    BoardPlayerMediaWidget *getPlayerWidget() const;
    bool isMax() const { return m_max; }

    // In scene units.
    QSizeF getSize() const;
    // scaled: the size is in layer units already.
    void setSize(const QSizeF &size, bool scaled);
    void switchToDefaultMode();
    void setMax(bool max);
    void close();

    void createEvent(bool editable) override;
    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private slots:
    void onBoundingBoxResized();
    void onBoundingBoxResizing();
    void onCloseButtonClicked();
    void onReplayButtonClicked();
    void onEnterMaxButtonClicked();
    void onLeaveMaxButtonClicked();

private:
    void applySize(const QSizeF &size);
    void enableScrollBar(bool enabled);

    bool m_max = false;
    unsigned short m_mediaId = 0;
    QSizeF m_size = QSizeF(-1, -1);
    QPointF m_savedPosition;
    QSizeF m_savedSize = QSizeF(0, 0);
    BoardPlayerRenderer *m_renderer = nullptr;
};

} // namespace LS
