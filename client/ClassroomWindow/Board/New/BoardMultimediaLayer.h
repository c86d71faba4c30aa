#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"

#include <QHash>
#include <QPointer>

class QGraphicsItem;

namespace LS {

class BoardMediaObject;
class BoardPlayerEngine;
class BoardPlayerMediaObject;
class BoardVideoMediaObject;

// The layer of the board's audio and video objects and of the video player window. It
// plays their media: one engine per media id, at most one of them playing, the player
// window of the local user's own video bound to the playing engine.
class BoardMultimediaLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardMultimediaLayer(BoardScene *scene);

    // Re-applies the play state once the board is the active one.
    void activate();
    void squeeze() override;
    void unsqueeze() override;
    void pauseMedia(int mediaId);

    void bindEngineAndPlayer();
    BoardPlayerEngine *createPlayerEngine(BoardMediaObject *object);
    BoardPlayerMediaObject *createPlayerObject(BoardVideoMediaObject *video);
    void createVideoSnapshot(BoardVideoMediaObject *video);

    BoardPlayerEngine *getCurrentEngine() const { return m_currentEngine; }
    BoardPlayerEngine *getEngine(int mediaId) const { return m_engines.value(mediaId); }
    int getEngineCount() const { return m_engines.size(); }
    BoardPlayerMediaObject *getPlayerObject() const;

signals:
    void newMediaItem(QGraphicsItem *item);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private slots:
    void onNewMediaItem(QGraphicsItem *item);
    void onMediaObjectPlayed();
    void onMediaObjectPaused();
    void onMediaObjectSeeked();
    void onMediaObjectReloaded();
    void onMediaObjectDestroyed();

private:
    void start(BoardMediaObject *object);

    bool m_squeezed = false;
    BoardPlayerEngine *m_currentEngine = nullptr;
    QHash<int, BoardPlayerEngine *> m_engines;
    QPointer<BoardPlayerMediaObject> m_playerObject;
    // Children announced but not yet handled, each with whether it came while the class
    // runs (not from the room's snapshot); one deleted meanwhile leaves the table, so a
    // late announcement never reaches a deleted item.
    QHash<QGraphicsItem *, bool> m_announcedItems;
};

} // namespace LS
