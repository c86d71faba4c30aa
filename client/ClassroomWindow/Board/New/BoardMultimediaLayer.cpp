/*
 * Plays the board's media through one engine per media id, of which one at a time is current.
 * Children are noted as they join the layer and wired up later from the event loop; from then on
 * their played, paused, seeked and reloaded signals drive the engines, and the engines report
 * position, time, end and failure back to them. Objects that share a media id, such as a video and
 * the player window opened for it, share its engine. Switching media pauses the old objects before
 * the current engine changes, an order the pause handler depends on.
 */
#include "BoardMultimediaLayer.h"

#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerCapture.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerEngine.h"

#include <QDebug>
#include <QTimer>

namespace LS {
namespace {

// Keeps the player window above siblings with a lower z value.
const qreal kPlayerZValue = 1000000;
const int kActivateDelayMs = 1000;

// Matches the exact class, namespace included, where qobject_cast would also accept classes
// derived from it.
bool isOfClass(const QObject *object, const char *className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

BoardMultimediaLayer::BoardMultimediaLayer(BoardScene *scene) : BoardLayer(true, scene)
{
    // A queued signal stores a copy of its argument, which Qt can do only for a registered type;
    // without this the items would never reach onNewMediaItem().
    qRegisterMetaType<QGraphicsItem *>("QGraphicsItem *");
    // A media object is a child from its construction: it is handled once its maker
    // has finished setting it up.
    connect(this, &BoardMultimediaLayer::newMediaItem, this, &BoardMultimediaLayer::onNewMediaItem,
            Qt::QueuedConnection);
}

QVariant BoardMultimediaLayer::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The scene reports a child while its base constructor is still running, so the pointer is
    // only stored here, not cast. The value kept with it records whether the room's snapshot had
    // already been applied at that moment; by the time the queued call runs, that may have
    // changed.
    if (change == ItemChildAddedChange) {
        auto *child = value.value<QGraphicsItem *>();
        m_announcedItems.insert(child, BoardEventHandler::isSynchronizationFinished());
        emit newMediaItem(child);
    } else if (change == ItemChildRemovedChange) {
        // A child that leaves before its queued call is forgotten here, so onNewMediaItem() never
        // touches a deleted item.
        m_announcedItems.remove(value.value<QGraphicsItem *>());
    }
    return BoardLayer::itemChange(change, value);
}

void BoardMultimediaLayer::onNewMediaItem(QGraphicsItem *item)
{
    // The pointer serves only as a key until it is found in the map; it may already be dangling.
    const auto announced = m_announcedItems.constFind(item);
    if (announced == m_announcedItems.constEnd())
        return;
    const bool live = announced.value();
    m_announcedItems.erase(announced);
    auto *object = dynamic_cast<BoardMediaObject *>(item);
    if (!object)
        return;
    // A player window made by createPlayerObject() arrives here too, since it is a child of this
    // layer. It may be bound a second time, which the unique connections allow, and the check on
    // live media below leaves it out so that it does not start itself again.
    if (auto *player = qobject_cast<BoardPlayerMediaObject *>(object)) {
        m_playerObject = player;
        if (m_currentEngine)
            bindEngineAndPlayer();
    }
    qInfo() << "[Board][Player] New Media:" << object->getObjectId() << "|"
            << object->metaObject()->className();
    connect(object, &BoardMediaObject::played, this, &BoardMultimediaLayer::onMediaObjectPlayed,
            Qt::UniqueConnection);
    connect(object, &BoardMediaObject::paused, this, &BoardMultimediaLayer::onMediaObjectPaused,
            Qt::UniqueConnection);
    connect(object, &BoardMediaObject::seeked, this, &BoardMultimediaLayer::onMediaObjectSeeked,
            Qt::UniqueConnection);
    connect(object, &BoardMediaObject::reloaded, this, &BoardMultimediaLayer::onMediaObjectReloaded,
            Qt::UniqueConnection);
    connect(object, &BoardObject::destroyed, this, &BoardMultimediaLayer::onMediaObjectDestroyed,
            Qt::UniqueConnection);
    // A medium that the room started before this layer took it up (its start record
    // came right behind its first one) starts now; those of the room's snapshot wait for
    // the board's activation.
    if (live && object->isPlaying() && !qobject_cast<BoardPlayerMediaObject *>(object))
        start(object);
    // Only the user's own video without a picture gets one made. The scene is connected before the
    // capture begins, so it is listening when the picture arrives.
    auto *video = qobject_cast<BoardVideoMediaObject *>(object);
    if (!video || !video->isMine() || !video->getIcon().isEmpty())
        return;
    if (BoardScene *boardScene = getBoardScene())
        connect(video, &BoardVideoMediaObject::snapshotted, boardScene,
                &BoardScene::prepareUploadingSnapshot, Qt::UniqueConnection);
    createVideoSnapshot(video);
}

BoardPlayerMediaObject *BoardMultimediaLayer::getPlayerObject() const
{
    return m_playerObject;
}

// Several objects may carry the same media id, so the search goes on after the first match.
void BoardMultimediaLayer::pauseMedia(int mediaId)
{
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        auto *object = dynamic_cast<BoardMediaObject *>(child);
        if (object && object->getMediaId() == mediaId)
            object->pause();
    }
}

// sender() is null outside a signal call, and start() then does nothing.
void BoardMultimediaLayer::onMediaObjectPlayed()
{
    qInfo() << "[Board][Player] onPlayed";
    start(qobject_cast<BoardMediaObject *>(sender()));
}

// Makes the object's medium the current one and plays it. With medium 5 playing and an object of
// medium 7 started, the objects of 5 are paused, the engine of 7 is found or created, a player
// window still showing 5 is closed, and the engine of 7 plays. For the medium that is already
// current, the engine is kept and play() is called on it again.
void BoardMultimediaLayer::start(BoardMediaObject *object)
{
    if (!object)
        return;
    const int mediaId = object->getMediaId();
    if (!m_currentEngine || m_currentEngine->getId() != mediaId) {
        if (m_currentEngine) {
            // Its objects switch to paused, which pauses it while it is still current.
            pauseMedia(m_currentEngine->getId());
            m_currentEngine = nullptr;
        }
        BoardPlayerEngine *engine = m_engines.value(mediaId);
        if (!engine) {
            engine = createPlayerEngine(object);
            if (!engine) {
                qInfo() << "createPlayerEngine fail";
                return;
            }
            // Kept after another medium takes over, so a later start of this id finds the same
            // engine instead of opening the file again.
            m_engines.insert(mediaId, engine);
        }
        m_currentEngine = engine;
    }
    if (m_playerObject && m_playerObject->getMediaId() != mediaId) {
        BoardPlayerMediaObject *old = m_playerObject;
        // Cleared before close(), so that whatever closing sets off no longer finds the old window
        // here.
        m_playerObject = nullptr;
        old->close();
    }
    // Audio is excluded by class, and for anything else that is not a video the cast gives null,
    // for which createPlayerObject() returns null. A medium that is not the user's own opens no
    // window here.
    if (!m_playerObject && object->isMine() && !isOfClass(object, "LS::BoardAudioMediaObject"))
        m_playerObject = createPlayerObject(qobject_cast<BoardVideoMediaObject *>(object));
    if (m_playerObject)
        bindEngineAndPlayer();
    // Every engine learns which id is playing, the paused ones included, before the current one
    // starts.
    for (BoardPlayerEngine *engine : qAsConst(m_engines)) {
        engine->setPlayingId(mediaId);
        if (engine != m_currentEngine)
            engine->pause();
    }
    m_currentEngine->play();
}

void BoardMultimediaLayer::onMediaObjectPaused()
{
    auto *object = qobject_cast<BoardMediaObject *>(sender());
    // A pause of a medium that is not current must not stop the one that is.
    if (object && m_currentEngine && object->getMediaId() == m_currentEngine->getId())
        m_currentEngine->pause();
}

void BoardMultimediaLayer::onMediaObjectSeeked()
{
    auto *object = qobject_cast<BoardMediaObject *>(sender());
    if (!object || !m_currentEngine || object->getMediaId() != m_currentEngine->getId())
        return;
    // The position goes in before play(), so an engine that was not running is given its new place
    // first.
    m_currentEngine->setPos(object->getPos());
    if (!m_currentEngine->isRunning())
        m_currentEngine->play();
}

void BoardMultimediaLayer::onMediaObjectReloaded()
{
    auto *object = qobject_cast<BoardMediaObject *>(sender());
    if (!object)
        return;
    // Opened anew from its path, which may hold another file by now. One that is not playing
    // starts as a press of play starts it.
    if (BoardPlayerEngine *engine = m_engines.value(object->getMediaId()))
        engine->setFile(object->getPath());
    if (object->isPlaying())
        start(object);
}

// The objects are paused while their engine still exists. The engine then leaves the map and the
// current slot before it is deleted, so neither is left pointing at freed memory.
void BoardMultimediaLayer::onMediaObjectDestroyed()
{
    auto *object = qobject_cast<BoardMediaObject *>(sender());
    if (!object)
        return;
    const int mediaId = object->getMediaId();
    pauseMedia(mediaId);
    BoardPlayerEngine *engine = m_engines.take(mediaId);
    if (!engine)
        return;
    if (engine == m_currentEngine)
        m_currentEngine = nullptr;
    delete engine;
}

// Called from start() and again when a player window is taken up, since either the engine or the
// window may come first. Unique connections keep a repeated call from delivering each report
// twice.
void BoardMultimediaLayer::bindEngineAndPlayer()
{
    if (!m_currentEngine || !m_playerObject)
        return;
    BoardPlayerMediaObject *player = m_playerObject;
    m_currentEngine->setRenderer(player->getRenderer());
    connect(m_currentEngine, &BoardPlayerEngine::finished, player, &BoardMediaObject::setFinished,
            Qt::UniqueConnection);
    connect(m_currentEngine, &BoardPlayerEngine::posChanged, player,
            qOverload<int>(&BoardMediaObject::update), Qt::UniqueConnection);
    connect(m_currentEngine, &BoardPlayerEngine::timeChanged, player, &BoardMediaObject::setTime,
            Qt::UniqueConnection);
    connect(m_currentEngine, &BoardPlayerEngine::failed, player, &BoardMediaObject::markFailed,
            Qt::UniqueConnection);
}

// start() calls this only when the map holds no engine for the id, so plain connections to the new
// engine cannot double up. The layer is the engine's parent and deletes it if nothing else has.
BoardPlayerEngine *BoardMultimediaLayer::createPlayerEngine(BoardMediaObject *object)
{
    if (!object)
        return nullptr;
    auto *engine = new BoardPlayerEngine(this);
    engine->setId(object->getMediaId());
    engine->setPos(object->getPos());
    engine->setFile(object->getPath());
    connect(engine, &BoardPlayerEngine::finished, object, &BoardMediaObject::setFinished);
    connect(engine, &BoardPlayerEngine::posChanged, object,
            qOverload<int>(&BoardMediaObject::update));
    connect(engine, &BoardPlayerEngine::timeChanged, object, &BoardMediaObject::setTime);
    connect(engine, &BoardPlayerEngine::failed, object, &BoardMediaObject::markFailed);
    return engine;
}

BoardPlayerMediaObject *BoardMultimediaLayer::createPlayerObject(BoardVideoMediaObject *video)
{
    if (!video)
        return nullptr;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const quint16 id = global->newObjectId();
    // An id of 0 means none could be had; nothing has been created yet, so there is nothing to
    // undo.
    if (id == 0)
        return nullptr;
    auto *player = new BoardPlayerMediaObject(this);
    player->setZValue(kPlayerZValue);
    player->setObjectId(id);
    player->setCreatorId(static_cast<quint32>(global->getUserId()));
    // The window takes over the video's place, time and play state along with its path, and the
    // shared media id ties both to one engine.
    player->setPos(video->getPos());
    player->setTime(video->getTime());
    player->setLoop(video->isLooping());
    player->setPlay(video->isPlaying());
    player->setName(video->getName());
    player->setPath(video->getPath());
    player->setMediaId(video->getMediaId());
    BoardScene *boardScene = getBoardScene();
    // Cleared first, so that the new window keeps its focus and selection.
    if (boardScene)
        boardScene->clean();
    player->setVisible(true);
    player->setFocus(Qt::OtherFocusReason);
    player->setSelected(true);
    player->switchToDefaultMode();
    if (boardScene)
        boardScene->addElement(player);
    // Announced last, once the window is filled in and the scene holds it.
    emit player->created();
    return player;
}

// Plays the video in an engine of its own that never enters m_engines, so taking the picture does
// not disturb the current medium. The first report, a picture or a failure, releases both helpers.
void BoardMultimediaLayer::createVideoSnapshot(BoardVideoMediaObject *video)
{
    if (!video)
        return;
    auto *engine = new BoardPlayerEngine(this);
    auto *capture = new BoardPlayerCapture(this);
    engine->setFile(video->getPath());
    // The video may be removed before a queued report arrives; the guarded pointer is then null
    // and the result is dropped.
    QPointer<BoardVideoMediaObject> target = video;
    // Either report may come after the other has released them.
    const auto release = [engine = QPointer<BoardPlayerEngine>(engine),
                          capture = QPointer<BoardPlayerCapture>(capture)] {
        if (engine)
            engine->deleteLater();
        if (capture)
            capture->deleteLater();
    };
    // Queued: the engine that delivered the frame is deleted outside its own call.
    connect(
        capture, &BoardPlayerCapture::finished, this,
        [release, target](const QString &file) {
            release();
            if (target)
                target->setIcon(file);
        },
        Qt::QueuedConnection);
    // A medium that cannot be played gives no picture: its default one stays, and the video
    // says at once that it cannot be played.
    connect(
        engine, &BoardPlayerEngine::failed, this,
        [release, target](const QString &tip) {
            release();
            if (target)
                target->markFailed(tip);
        },
        Qt::QueuedConnection);
    // Attached before play(), so that no frame is delivered without a capture to take it.
    engine->setCapture(capture);
    engine->play();
}

void BoardMultimediaLayer::activate()
{
    qInfo() << "[Board][Player] Activate";
    // Tying the timer to this layer cancels the call if the layer is deleted during the delay.
    QTimer::singleShot(kActivateDelayMs, this, [this] {
        const QList<QGraphicsItem *> children = childItems();
        for (QGraphicsItem *child : children) {
            auto *object = dynamic_cast<BoardMediaObject *>(child);
            // Objects whose class is exactly the plain video one are passed over. The first other
            // object that is playing is started through its own played signal, and the search ends
            // there, because only one engine can be current.
            if (!object || !object->isPlaying() || isOfClass(object, "LS::BoardVideoMediaObject"))
                continue;
            qInfo() << "[Board][Player] Activate!!!";
            emit object->played();
            return;
        }
    });
}

// Pauses the engine directly rather than through its objects, which therefore keep their playing
// state. The flag is set only when something was really playing, so unsqueeze() does not start a
// medium that was already paused.
void BoardMultimediaLayer::squeeze()
{
    if (!m_currentEngine || !m_currentEngine->isPlaying())
        return;
    m_squeezed = true;
    m_currentEngine->pause();
}

void BoardMultimediaLayer::unsqueeze()
{
    if (!m_squeezed)
        return;
    if (m_currentEngine)
        m_currentEngine->play();
    m_squeezed = false;
}

} // namespace LS
