#pragma once

#include "ClassroomWindow/Board/BoardEventSender.h"

#include <QHash>
#include <QPointF>

namespace LS {

class BoardAudioSyncEvent;
class BoardLayerObject;
class BoardMediaObject;
class BoardMultimediaSyncEvent;
class BoardPictureSyncEvent;
class BoardPlayerSyncEvent;
class BoardScene;
class BoardShapeSyncEvent;
class BoardStandardObject;
class BoardStickerSyncEvent;
class BoardSyncEvent;
class BoardTextSyncEvent;
class BoardVideoSyncEvent;
class BoardView;
struct BoardOffset;
struct BoardWritingData;
struct GraphPointerEvent;
struct GraphWritingEraseEvent;
struct GraphWritingWriteEvent;

enum BoardSyncType {
    BoardSyncClear = 1,
    BoardSyncDelete = 2,
    BoardSyncUpdate = 3,
};

// One per board view: turns the board's local changes into sync data and the room's
// sync data into board objects.
class BoardEventHandler : public BoardEventSender
{
    Q_OBJECT
public:
    BoardEventHandler(BoardScene *scene, BoardView *view);

    // False while the classroom applies a key-value snapshot of the room.
    static void setSynchronizationFinished(bool finished);
    static bool isSynchronizationFinished();

    // A change of the room's key-value store for this board: a clear, the deletion of an
    // object's key (its low 16 bits are the object id) or an object's record.
    void handleBoardSyncEvent(BoardSyncType type, unsigned int key, const BoardSyncEvent *event);
    // Deletes the key of every object the board knows; the objects go when the
    // deletions come back.
    void handleClearSyncEvent();
    void handleDeleteSyncEvent(quint16 objectId);
    void handleTextSyncEvent(const BoardTextSyncEvent *event);
    void handlePictureSyncEvent(const BoardPictureSyncEvent *event);
    void handleShapeSyncEvent(const BoardShapeSyncEvent *event);
    void handleStickerSyncEvent(const BoardStickerSyncEvent *event);
    void handleAudioSyncEvent(const BoardAudioSyncEvent *event);
    void handleVideoSyncEvent(const BoardVideoSyncEvent *event);
    void handlePlayerSyncEvent(const BoardPlayerSyncEvent *event);

    // Whether a media address from the room may be opened here: http(s) addresses, and
    // files inside this client's own cache folders.
    static bool isAcceptedMediaAddress(const QString &address);

    // What a media record asks of its object: the play position, or -2 to keep the
    // current one; the play state (0 or 1), or -1 to keep it. Live changes move the
    // position only by a seek; the room's snapshot applies both.
    static int getEffectiveMediaPos(const BoardMultimediaSyncEvent *event);
    static int getEffectiveMediaPlay(const BoardMultimediaSyncEvent *event);

    // The object registered under an id, or null.
    BoardStandardObject *getObject(quint16 objectId) const;
    int getObjectCount() const { return m_objects.size(); }

    // A live graph event of another participant, `length` bytes in the board's form; one
    // shorter than its kind needs is dropped.
    void handleGraphEvent(const GraphEvent *event, int length, quint64 place = 0);
    void handleWritingWriteEvent(const GraphWritingWriteEvent *event, quint64 place = 0);
    void handleWritingEraseEvent(const GraphWritingEraseEvent *event);
    void handlePointerEvent(const GraphPointerEvent *event);

private slots:
    void sendPointerShow();
    void sendPointerHide();
    void sendPointerMove(const QPointF &position);
    void sendWritingWrite(const LS::BoardWritingData &data);
    void sendWritingErase(qlonglong uniqueId);
    void registerObject(LS::BoardStandardObject *object);
    void unregisterObject(LS::BoardStandardObject *object);

    // Each takes the object whose signal called it.
    void requestZOrder(QObject *object);
    void sendTextSyncEvent(QObject *object);
    void sendPictureSyncEvent(QObject *object);
    void sendShapeSyncEvent(QObject *object);
    void sendStickerSyncEvent(QObject *object);
    // key: 0 modified, 1 seeked, 2 play state changed.
    void sendAudioSyncEvent(int key, QObject *object);
    void sendVideoSyncEvent(int key, QObject *object);
    void sendPlayerSyncEvent(int key, QObject *object);

private:
    void sendPointer(quint16 page, qint32 x, qint32 y);
    template<typename Send> void connectObject(BoardStandardObject *object, Send send);
    template<typename Send>
    void connectMediaObject(BoardMediaObject *object, Send send, bool requestsZOrder);
    // The part of a media record that audio, video and player share; false when the
    // record is not to be sent.
    bool
    fillMediaRecord(BoardMultimediaSyncEvent &event, int key, const BoardMediaObject *object) const;
    // The part of a received media record that audio, video and player share, up to the
    // object's path.
    void applyMediaRecord(BoardMediaObject *object, const BoardMultimediaSyncEvent &event);
    template<typename Object> Object *mediaObjectFor(const BoardSyncEvent &event);
    static bool isOwnMediaEcho(const BoardSyncEvent &event);
    // The common part of an object's record; false when the record cannot be made.
    bool fillRecord(BoardSyncEvent &event, const BoardStandardObject *object) const;
    // A position in an object's layer units as it travels: page and standard offset.
    qint16 encodePosition(const BoardLayerObject *object,
                          const QPointF &position,
                          qint32 &x,
                          qint32 &y) const;
    QPointF decodePosition(const BoardLayerObject *object, int page, qint32 x, qint32 y) const;
    // Takes a new object made for a record into the board under the record's id; an
    // object of another kind under that id leaves the board.
    void adopt(BoardStandardObject *object, const BoardSyncEvent &event);
    // True while the user drags the object or its frame: a record's place and size then
    // would pull it from under the pointer, and the release writes the user's result
    // anyway. The record's other changes are taken, for the release to write them too.
    bool isHeld(const BoardStandardObject *object) const;

    BoardView *m_view;
    BoardScene *m_scene;
    // Object id to object; entries leave with their objects.
    QHash<int, BoardStandardObject *> m_objects;
    static bool m_synchronizationFinished;
};

} // namespace LS
