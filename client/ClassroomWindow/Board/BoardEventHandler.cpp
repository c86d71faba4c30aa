/*
 * Translates between the objects on the board and the records and graph events exchanged with the
 * classroom. Going out, signals of the scene and of registered objects reach the send functions,
 * which fill a record or event and pass it to updateKeyValue, deleteKeyValue or sendGraphEvent.
 * Coming in, handleBoardSyncEvent and handleGraphEvent choose a handler by type, and it creates,
 * updates or removes objects. Both directions share m_objects, the table from id to object;
 * whether an id is still in it decides if a removal is announced. Positions travel as a page and
 * standard units.
 */
#include "BoardEventHandler.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPolylineShapeObject.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardShapeObject.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GlobalConfig.h"
#include "UserConfig.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPolygonF>

namespace LS {
namespace {

// Sent as both x and y of a pointer event in place of a position. The receiver tests the pair, so
// a single coordinate of -1 or -2 still counts as a position.
const qint32 kPointerShown = -1;
const qint32 kPointerHidden = -2;

// What a media record's key says about why it was sent.
const qint32 kMediaKeyModified = 0;
const qint32 kMediaKeySeeked = 1;
const qint32 kMediaKeyPlayState = 2;
// Answers of getEffectiveMediaPos and getEffectiveMediaPlay for a record that must leave playback
// alone. The handlers pass the position one on to setPos as it is, but skip setPlay altogether for
// the play one.
const int kKeepMediaPos = -2;
const int kKeepMediaPlay = -1;

// Sizes travel as 16-bit standard units.
qint16 widthToStandard(qreal width)
{
    // The fraction is cut off before the conversion, so a width of 120.9 is converted as 120.
    return static_cast<qint16>(TransformXToStandard(static_cast<int>(width)));
}

qint16 heightToStandard(qreal height)
{
    return static_cast<qint16>(TransformYToStandard(static_cast<int>(height)));
}

QSizeF sizeFromStandard(qint16 width, qint16 height)
{
    // The casts undo the sign of the 16-bit fields: a width of 40000 is held as -25536 and read
    // back as 40000.
    return QSizeF(TransformXFromStandard(static_cast<quint16>(width)),
                  TransformYFromStandard(static_cast<quint16>(height)));
}

// Colour codes, font sizes and sizes are unsigned on the wire, whatever the field's type.
QColor colorFromCode(qint32 code)
{
    // Only the low byte counts: code 200 kept in a signed byte is -56, and the cast makes it 200
    // again.
    return castToColor(static_cast<quint8>(code));
}

} // namespace

// One flag for all handlers, not one per board. While it is false, fillMediaRecord refuses every
// media record.
bool BoardEventHandler::m_synchronizationFinished = false;

BoardEventHandler::BoardEventHandler(BoardScene *scene, BoardView *view)
    : BoardEventSender(view), m_view(view), m_scene(scene)
{
    // Without a scene nothing is connected, so no scene signal leads to a send. The incoming
    // handlers test the scene again for themselves.
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::pointerShow, this, &BoardEventHandler::sendPointerShow);
    connect(m_scene, &BoardScene::pointerHide, this, &BoardEventHandler::sendPointerHide);
    connect(m_scene, &BoardScene::pointerMove, this, &BoardEventHandler::sendPointerMove);
    connect(m_scene, &BoardScene::writingWrited, this, &BoardEventHandler::sendWritingWrite);
    connect(m_scene, &BoardScene::writingErased, this, &BoardEventHandler::sendWritingErase);
    // These two signals keep m_objects in step with the scene. Received objects depend on the
    // first as well, since adopt does not insert them into the table itself.
    connect(m_scene, &BoardScene::elementAdded, this, &BoardEventHandler::registerObject);
    connect(m_scene, &BoardScene::elementRemoved, this, &BoardEventHandler::unregisterObject);
}

void BoardEventHandler::setSynchronizationFinished(bool finished)
{
    m_synchronizationFinished = finished;
}

bool BoardEventHandler::isSynchronizationFinished()
{
    return m_synchronizationFinished;
}

// Null when no object has the id, which the update handlers take as the sign to create one.
BoardStandardObject *BoardEventHandler::getObject(quint16 objectId) const
{
    return m_objects.value(objectId);
}

// Creation only asks for a z-order; the record itself goes out when the object signals a
// modification. With this handler as their context, both connections end when either side is
// deleted.
template<typename Send>
void BoardEventHandler::connectObject(BoardStandardObject *object, Send send)
{
    connect(object, &BoardStandardObject::created, this, [this, object] { requestZOrder(object); });
    connect(object, &BoardStandardObject::modified, this,
            [this, object, send] { (this->*send)(object); });
}

template<typename Send>
void BoardEventHandler::connectMediaObject(BoardMediaObject *object, Send send, bool requestsZOrder)
{
    // Builds a slot with the key fixed in it, since the key depends on which signal fired: seeked
    // sends 1, changed sends 2 and modified sends 0.
    const auto sendWith = [this, object, send](int key) {
        return [this, object, send, key] { (this->*send)(key, object); };
    };
    // A player window asks for no z-order: its first record goes out at its creation.
    if (requestsZOrder)
        connect(object, &BoardStandardObject::created, this,
                [this, object] { requestZOrder(object); });
    else
        connect(object, &BoardStandardObject::created, this, sendWith(kMediaKeyPlayState));
    connect(object, &BoardMediaObject::seeked, this, sendWith(kMediaKeySeeked));
    connect(object, &BoardMediaObject::changed, this, sendWith(kMediaKeyPlayState));
    connect(object, &BoardStandardObject::modified, this, sendWith(kMediaKeyModified));
}

void BoardEventHandler::registerObject(BoardStandardObject *object)
{
    if (!object)
        return;
    // The first matching type decides which send function the object's signals reach. An object of
    // none of these types gets no sender but still enters the table, so its removal is announced
    // like any other.
    if (qobject_cast<BoardTextObject *>(object))
        connectObject(object, &BoardEventHandler::sendTextSyncEvent);
    else if (qobject_cast<BoardPictureObject *>(object))
        connectObject(object, &BoardEventHandler::sendPictureSyncEvent);
    else if (qobject_cast<BoardShapeObject *>(object))
        connectObject(object, &BoardEventHandler::sendShapeSyncEvent);
    else if (qobject_cast<BoardStickerObject *>(object))
        connectObject(object, &BoardEventHandler::sendStickerSyncEvent);
    else if (auto *audio = qobject_cast<BoardAudioMediaObject *>(object))
        connectMediaObject(audio, &BoardEventHandler::sendAudioSyncEvent, true);
    else if (auto *video = qobject_cast<BoardVideoMediaObject *>(object))
        connectMediaObject(video, &BoardEventHandler::sendVideoSyncEvent, true);
    else if (auto *player = qobject_cast<BoardPlayerMediaObject *>(object))
        connectMediaObject(player, &BoardEventHandler::sendPlayerSyncEvent, false);
    // Read now and captured below, because by the time destroyed() is emitted the derived part of
    // the object is gone and getObjectId can no longer be called.
    const int id = object->getObjectId();
    m_objects.insert(id, object);
    // Objects also leave without a word (an emptied text, a shape dropped while drawn);
    // the table must not keep them past their deletion.
    connect(object, &QObject::destroyed, this, [this, id, object] {
        // The id may have passed to a newer object since, so the entry goes only if it still holds
        // the destroyed one. The pointer is just compared here, not followed.
        const auto found = m_objects.constFind(id);
        if (found != m_objects.constEnd() && found.value() == object)
            m_objects.erase(found);
    });
}

void BoardEventHandler::unregisterObject(BoardStandardObject *object)
{
    if (!object)
        return;
    const quint16 id = object->getObjectId();
    // An id that handleDeleteSyncEvent or adopt took out beforehand removes nothing here, and then
    // no deletion is sent.
    if (m_objects.remove(id) > 0)
        deleteKeyValue(id);
}

void BoardEventHandler::requestZOrder(QObject *sender)
{
    auto *object = qobject_cast<BoardStandardObject *>(sender);
    if (!object)
        return;
    // The grant reaches the classroom, which hands it to the oldest waiting object.
    BoardGlobalData::getInstance()->insertPendingZObject(object);
    // Asked only after the object is queued, so that the grant can find it waiting.
    ZoneFrameWrapper::GetInstance()->RequestBoardObjectZOrder();
}

// Turns a position in the object's scaled coordinates into view coordinates, then into an offset
// within a page, then into standard units in x and y. The page is the return value. The view is
// used unchecked, so fillRecord must have succeeded first.
qint16 BoardEventHandler::encodePosition(const BoardLayerObject *object,
                                         const QPointF &position,
                                         qint32 &x,
                                         qint32 &y) const
{
    const BoardOffset offset =
        m_view->convertPositionToOffset(object->transformFromScaled(position), -1);
    encodeStandardPoint(QPointF(offset.x, offset.y), x, y);
    return offset.page;
}

// Runs the steps of encodePosition backwards, ending in the object's scaled coordinates. It needs
// the object for that last step, which is why the handlers create and adopt a missing object
// before they decode its position.
QPointF BoardEventHandler::decodePosition(const BoardLayerObject *object,
                                          int page,
                                          qint32 x,
                                          qint32 y) const
{
    const QPointF decoded = decodeStandardPoint(x, y);
    BoardOffset offset;
    offset.page = static_cast<short>(page);
    offset.x = decoded.x();
    offset.y = decoded.y();
    return object->transformToScaled(m_view->convertOffsetToPosition(offset));
}

// Fills the fields that all records share and serves as the senders' guard: false means there is
// no view or no object, and encodePosition must not be called then.
bool BoardEventHandler::fillRecord(BoardSyncEvent &event, const BoardStandardObject *object) const
{
    if (!m_view || !object)
        return false;
    event.z = object->getZ();
    event.object_id = static_cast<qint16>(object->getObjectId());
    event.creator_id = static_cast<qint32>(object->getCreatorId());
    return true;
}

void BoardEventHandler::sendTextSyncEvent(QObject *sender)
{
    auto *text = qobject_cast<BoardTextObject *>(sender);
    // A text goes out only once the room has given it its place.
    BoardTextSyncEvent event;
    // The order of the tests matters: getZ needs a non-null text, and the encoding below relies on
    // the view check in fillRecord.
    if (!text || text->getZ() == -1 || !fillRecord(event, text))
        return;
    event.page = encodePosition(text, text->getPosition(), event.pos_x, event.pos_y);
    // What is being typed is not the text's until it is confirmed.
    event.value = text->isEditing() ? text->getConfirmedText() : text->getText();
    event.color = static_cast<qint8>(castFromColor(text->getColor()));
    // Sizes up to 255 survive the signed byte, because the receiver reads it as unsigned: 144
    // travels as -112 and arrives as 144.
    event.font_size = static_cast<qint8>(text->getFontSize());
    updateKeyValue(text->getObjectId(), &event);
}

void BoardEventHandler::sendPictureSyncEvent(QObject *sender)
{
    auto *picture = qobject_cast<BoardPictureObject *>(sender);
    // Until its file is in the cloud, nobody else could show it; until the room has given
    // it its place, it is not announced.
    BoardPictureSyncEvent event;
    // A picture can fail these tests at first and pass them later; each modified signal tries
    // again from the start.
    if (!picture || !picture->isPrepared() || picture->getZ() == -1 || !fillRecord(event, picture))
        return;
    event.page = encodePosition(picture, picture->getPosition(), event.pos_x, event.pos_y);
    event.path = picture->getCloudPath();
    const QSizeF size = picture->getSize();
    event.width = widthToStandard(size.width());
    event.height = heightToStandard(size.height());
    event.angle = picture->getAngle();
    updateKeyValue(picture->getObjectId(), &event);
}

void BoardEventHandler::sendShapeSyncEvent(QObject *sender)
{
    auto *shape = qobject_cast<BoardShapeObject *>(sender);
    BoardShapeSyncEvent event;
    // A z of -1 is not tested here, unlike for texts and pictures, so a shape can go out before
    // the room has given it a place.
    if (!shape || !fillRecord(event, shape))
        return;
    const QVector<QPointF> points = shape->getPoints();
    // A single point spans no shape, so nothing is sent until there are two.
    if (points.size() < 2)
        return;
    // Polylines alone change the record's tag. The receiver leads both tags to
    // handleShapeSyncEvent, which tells the kinds apart by `type`.
    if (qobject_cast<BoardPolylineShapeObject *>(shape))
        event.object_type = BoardShapeSyncEvent::kPolylineObjectType;
    event.type = shape->getType();
    event.width = castToStandard(shape->getBorderWidth());
    event.style = shape->getBorderStyle();
    event.color = castFromColor(shape->getBorderColor());
    // Each point carries its own page; the record's page stays 0.
    for (const QPointF &point : points) {
        // Points are encoded one by one, since a shape that crosses a page border has points on
        // different pages.
        BoardShapePoint sent;
        sent.p = encodePosition(shape, point, sent.x, sent.y);
        event.points.append(sent);
    }
    updateKeyValue(shape->getObjectId(), &event);
}

void BoardEventHandler::sendStickerSyncEvent(QObject *sender)
{
    auto *sticker = qobject_cast<BoardStickerObject *>(sender);
    BoardStickerSyncEvent event;
    // As with shapes, z is not tested for -1 before sending.
    if (!sticker || !fillRecord(event, sticker))
        return;
    event.page = encodePosition(sticker, sticker->getPosition(), event.pos_x, event.pos_y);
    event.type = sticker->getType();
    const QSizeF size = sticker->getSize();
    event.width = widthToStandard(size.width());
    event.height = heightToStandard(size.height());
    event.color = static_cast<qint8>(castFromColor(sticker->getColor()));
    updateKeyValue(sticker->getObjectId(), &event);
}

bool BoardEventHandler::fillMediaRecord(BoardMultimediaSyncEvent &event,
                                        int key,
                                        const BoardMediaObject *object) const
{
    // Nothing goes out while the room's snapshot is applied, nor for others' media.
    if (!m_synchronizationFinished || !object || !object->isMine() || !fillRecord(event, object))
        return false;
    event.page = encodePosition(object, object->getPosition(), event.pos_x, event.pos_y);
    // Position and play state are filled in whatever the key is. The receiver uses the key in
    // getEffectiveMediaPos and getEffectiveMediaPlay to decide which of them to apply.
    event.key = key;
    event.pos = object->getPos();
    event.time = object->getTime();
    event.loop = object->isLooping();
    event.play = object->isPlaying();
    event.name = object->getName();
    event.url = object->getPath();
    return true;
}

void BoardEventHandler::sendAudioSyncEvent(int key, QObject *sender)
{
    auto *audio = qobject_cast<BoardAudioMediaObject *>(sender);
    BoardAudioSyncEvent event;
    if (audio && fillMediaRecord(event, key, audio))
        updateKeyValue(audio->getObjectId(), &event);
}

void BoardEventHandler::sendVideoSyncEvent(int key, QObject *sender)
{
    auto *video = qobject_cast<BoardVideoMediaObject *>(sender);
    BoardVideoSyncEvent event;
    // A refused record ends the send here, before the video's own field is added, so nothing half
    // filled goes out.
    if (!video || !fillMediaRecord(event, key, video))
        return;
    event.icon = video->getIcon();
    updateKeyValue(video->getObjectId(), &event);
}

void BoardEventHandler::sendPlayerSyncEvent(int key, QObject *sender)
{
    auto *player = qobject_cast<BoardPlayerMediaObject *>(sender);
    BoardPlayerSyncEvent event;
    if (!player || !fillMediaRecord(event, key, player))
        return;
    event.mid = player->getMediaId();
    event.max = player->isMax();
    const QSizeF size = player->getSize();
    event.width = widthToStandard(size.width());
    event.height = heightToStandard(size.height());
    updateKeyValue(player->getObjectId(), &event);
}

void BoardEventHandler::handleBoardSyncEvent(BoardSyncType type,
                                             unsigned int key,
                                             const BoardSyncEvent *event)
{
    switch (type) {
    case BoardSyncClear:
        handleClearSyncEvent();
        return;
    case BoardSyncDelete:
        // The low 16 bits of the key name the object: 0x00020005 deletes object 5. No record is
        // needed for this or for a clear.
        handleDeleteSyncEvent(static_cast<quint16>(key & 0xFFFF));
        return;
    case BoardSyncUpdate:
        break;
    }
    if (!event)
        return;
    // The tag chooses the class to cast to. Should the record be of another class, dynamic_cast
    // gives null, and each handler returns on null.
    switch (event->object_type) {
    case BoardTextSyncEvent::kObjectType:
        handleTextSyncEvent(dynamic_cast<const BoardTextSyncEvent *>(event));
        break;
    case BoardPictureSyncEvent::kObjectType:
        handlePictureSyncEvent(dynamic_cast<const BoardPictureSyncEvent *>(event));
        break;
    case BoardShapeSyncEvent::kObjectType:
    case BoardShapeSyncEvent::kPolylineObjectType:
        handleShapeSyncEvent(dynamic_cast<const BoardShapeSyncEvent *>(event));
        break;
    case BoardStickerSyncEvent::kObjectType:
        handleStickerSyncEvent(dynamic_cast<const BoardStickerSyncEvent *>(event));
        break;
    case BoardAudioSyncEvent::kObjectType:
        handleAudioSyncEvent(dynamic_cast<const BoardAudioSyncEvent *>(event));
        break;
    case BoardVideoSyncEvent::kObjectType:
        handleVideoSyncEvent(dynamic_cast<const BoardVideoSyncEvent *>(event));
        break;
    case BoardPlayerSyncEvent::kObjectType:
        handlePlayerSyncEvent(dynamic_cast<const BoardPlayerSyncEvent *>(event));
        break;
    default:
        // Id-block tags and kinds this board does not show.
        break;
    }
}

// Removes no object itself. It asks for the deletion of every id, and the objects leave when those
// deletions come back through handleDeleteSyncEvent.
void BoardEventHandler::handleClearSyncEvent()
{
    // A copy of the ids keeps the loop valid if the table changes while editing is abandoned. An
    // id gone by then looks up as null, which the cast passes on as null.
    const QList<int> ids = m_objects.keys();
    for (int id : ids) {
        // A text being typed must not come back by its confirmation before the deletion
        // returns.
        if (auto *text = qobject_cast<BoardTextObject *>(m_objects.value(id)))
            text->abandonEditing();
        deleteKeyValue(static_cast<quint16>(id));
    }
}

void BoardEventHandler::handleDeleteSyncEvent(quint16 objectId)
{
    // Out of the table first, so that the removal is not sent back to the room.
    BoardStandardObject *object = m_objects.take(objectId);
    // An unknown id was taken as null, so a deletion that arrives a second time does nothing.
    if (object && m_scene)
        m_scene->removeElement(object);
}

// Puts a new object under the record's id. An older holder of the id leaves the table before it
// leaves the scene, so that no deletion is sent for it. Callers must have checked the scene.
void BoardEventHandler::adopt(BoardStandardObject *object, const BoardSyncEvent &event)
{
    const quint16 id = static_cast<quint16>(event.object_id);
    if (BoardStandardObject *old = m_objects.take(id))
        m_scene->removeElement(old);
    // Both ids are set before the object joins the scene, because registerObject files it under
    // the id it has at that moment.
    object->setObjectId(id);
    object->setCreatorId(static_cast<quint32>(event.creator_id));
    m_scene->addElement(object);
}

// While this is true, the handlers keep the record's geometry away from the object. Null counts as
// not held, so they can ask before they know whether an object exists.
bool BoardEventHandler::isHeld(const BoardStandardObject *object) const
{
    // Once the select tool's left button drags an item, every selected object moves with
    // the pointer or is being framed, and the release writes all of them back. Another
    // button moves nothing and its release writes nothing; a press that has not moved yet
    // has changed nothing, and the drag it may start goes on from the record's place.
    return object && object->isSelected() && m_scene && m_scene->getAction() == BoardActionSelect &&
           m_scene->mouseGrabberItem() && (QGuiApplication::mouseButtons() & Qt::LeftButton) &&
           m_scene->isDragging();
}

void BoardEventHandler::handleTextSyncEvent(const BoardTextSyncEvent *event)
{
    if (!event || !m_scene || !m_view)
        return;
    auto *text = qobject_cast<BoardTextObject *>(getObject(event->object_id));
    // Asked before a missing text is created, so a new one always gets its position from the
    // record.
    const bool held = isHeld(text);
    if (!text) {
        text = new BoardTextObject(m_scene->getObjectLayer());
        adopt(text, *event);
    }
    text->setZ(event->z);
    text->setText(event->value);
    text->setColor(colorFromCode(event->color));
    text->setFontSize(static_cast<quint8>(event->font_size));
    // A held text still takes z, wording, colour and font size; only its place stays with the
    // pointer.
    if (!held)
        text->setPosition(decodePosition(text, event->page, event->pos_x, event->pos_y));
}

void BoardEventHandler::handlePictureSyncEvent(const BoardPictureSyncEvent *event)
{
    if (!event || !m_scene || !m_view)
        return;
    auto *picture = qobject_cast<BoardPictureObject *>(getObject(event->object_id));
    const bool created = !picture;
    // Worked out before `picture` is replaced by a new object, which is never held and so goes on
    // to take the whole record.
    const bool held = isHeld(picture);
    if (created) {
        picture = new BoardPictureObject(m_scene->getObjectLayer());
        adopt(picture, *event);
    }
    picture->setZ(event->z);
    // A held picture takes only its z from the record; place, size, angle and path are all left as
    // they are.
    if (held)
        return;
    picture->setProperties(decodePosition(picture, event->page, event->pos_x, event->pos_y),
                           sizeFromStandard(event->width, event->height), event->angle);
    // A new picture is shown once its place and size are set, so it does not appear elsewhere
    // first. Later records do not call show again.
    if (created)
        picture->show();
    picture->setCloudPath(event->path);
}

void BoardEventHandler::handleShapeSyncEvent(const BoardShapeSyncEvent *event)
{
    if (!event || !m_scene || !m_view)
        return;
    auto *shape = qobject_cast<BoardShapeObject *>(getObject(event->object_id));
    bool held = false;
    // A shape of another kind under the id is another object.
    if (!shape || shape->getType() != event->type) {
        shape = BoardShapeFactory::createShapeOfKind(event->type, m_scene->getObjectLayer());
        // Tested before adopt, so a kind that cannot be built leaves any object already under the
        // id where it is.
        if (!shape)
            return;
        adopt(shape, *event);
    } else {
        // Asked only for an existing shape of the same kind. One that replaces another kind takes
        // the record's points, even if the old shape was being dragged.
        held = isHeld(shape);
    }
    shape->setZ(event->z);
    shape->setBorderProperties(castFromStandard(event->width), event->style,
                               colorFromCode(event->color));
    // A held shape still takes z, border width, style and colour; its points wait for a record
    // that arrives after the drag.
    if (!held) {
        QPolygonF points;
        // Each point is decoded with its own page, matching the way sendShapeSyncEvent wrote them.
        for (const BoardShapePoint &point : event->points)
            points.append(decodePosition(shape, point.p, point.x, point.y));
        shape->setPoints(points);
    }
    m_scene->update();
}

void BoardEventHandler::handleStickerSyncEvent(const BoardStickerSyncEvent *event)
{
    if (!event || !m_scene || !m_view)
        return;
    auto *sticker = qobject_cast<BoardStickerObject *>(getObject(event->object_id));
    const bool held = isHeld(sticker);
    if (!sticker) {
        sticker = new BoardStickerObject(m_scene->getObjectLayer());
        // Kind and colour are fixed once; later records only move and size it.
        sticker->setStyle(event->type, colorFromCode(event->color));
        adopt(sticker, *event);
    }
    sticker->setZ(event->z);
    // A held sticker takes only its z; its size and place stay as the drag has them.
    if (held)
        return;
    sticker->setSize(sizeFromStandard(event->width, event->height));
    sticker->setPosition(decodePosition(sticker, event->page, event->pos_x, event->pos_y));
}

// Lets through http and https addresses, whatever the case of the scheme. An empty address or one
// with another scheme is refused, and anything else is treated as a file path, relative ones being
// resolved first.
bool BoardEventHandler::isAcceptedMediaAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return true;
    if (address.isEmpty() || address.contains(QLatin1String("://")))
        return false;
    // A local file only inside our own caches, judged on the cleaned absolute path so
    // that ".." cannot step out.
    const QString file = QDir::cleanPath(QFileInfo(address).absoluteFilePath());
    QStringList folders;
    // The user's folders join the list only when there is a user configuration; the global ones
    // are added in either case.
    if (UserConfig *user = UserConfig::Get())
        folders << user->GetUserConfigDir() << user->GetCWSaveDir() << user->GetTempDataSaveDir();
    GlobalConfig *global = GlobalConfig::GetInstance();
    folders << global->GetMediaCacheDir() << global->GetDataCacheDir();
    for (const QString &folder : qAsConst(folders)) {
        // A folder that is not set names no cache and must not turn into a root that unrelated
        // files match.
        if (folder.isEmpty())
            continue;
        // The closing slash keeps out siblings that share a prefix: under the root /data/cache/
        // the file /data/cache2/a.mp3 does not match.
        const QString root =
            QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
        if (file.startsWith(root))
            return true;
    }
    return false;
}

// Both conditions must hold. A record of ours without live_change is no echo and is applied, which
// is how our own media can be built up again from it.
bool BoardEventHandler::isOwnMediaEcho(const BoardSyncEvent &event)
{
    // Only its creator writes a medium's record, so a live one of ours is the room
    // handing back what this client wrote: the object here is as new or newer. Applied,
    // a late one would restart a paused medium or bring back a closed window, whose
    // record would then be written again.
    return event.live_change &&
           BoardGlobalData::getInstance()->isMe(static_cast<int>(event.creator_id));
}

// Finds the object under the record's id or creates it. If the id belongs to an object of another
// class, the cast gives null and adopt replaces that object. An existing object is shown and
// restacked too, not only a new one.
template<typename Object> Object *BoardEventHandler::mediaObjectFor(const BoardSyncEvent &event)
{
    auto *object = qobject_cast<Object *>(getObject(static_cast<quint16>(event.object_id)));
    if (!object) {
        object = new Object(m_scene->getMultimediaLayer());
        adopt(object, event);
    }
    object->show();
    object->setZ(event.z);
    return object;
}

// Applies what the three kinds of media have in common, apart from place and playback. A refused
// address leaves the path unchanged while the other fields still take effect; an empty one is
// passed over without a warning.
void BoardEventHandler::applyMediaRecord(BoardMediaObject *object,
                                         const BoardMultimediaSyncEvent &event)
{
    object->setTime(event.time);
    object->setLoop(event.loop);
    object->setName(event.name);
    if (isAcceptedMediaAddress(event.url))
        object->setPath(event.url);
    else if (!event.url.isEmpty())
        qWarning() << "[Board][Player] address refused for object" << event.object_id;
}

void BoardEventHandler::handleAudioSyncEvent(const BoardAudioSyncEvent *event)
{
    if (!event || !m_scene || !m_view || isOwnMediaEcho(*event))
        return;
    auto *audio = mediaObjectFor<BoardAudioMediaObject>(*event);
    applyMediaRecord(audio, *event);
    // For a live record that is not a seek this hands over -2, the value for keeping the position.
    audio->setPos(getEffectiveMediaPos(event));
    const int play = getEffectiveMediaPlay(event);
    // Past this test `play` is 1 or 0, so the comparison below turns it into a plain yes or no.
    if (play != kKeepMediaPlay)
        audio->setPlay(play == 1);
    audio->setPosition(decodePosition(audio, event->page, event->pos_x, event->pos_y));
}

void BoardEventHandler::handleVideoSyncEvent(const BoardVideoSyncEvent *event)
{
    if (!event || !m_scene || !m_view || isOwnMediaEcho(*event))
        return;
    auto *video = mediaObjectFor<BoardVideoMediaObject>(*event);
    applyMediaRecord(video, *event);
    // An empty icon leaves a video without a snapshot unchanged.
    if (!event->icon.isEmpty() && isAcceptedMediaAddress(event->icon))
        video->setIcon(event->icon);
    video->setPos(getEffectiveMediaPos(event));
    const int play = getEffectiveMediaPlay(event);
    if (play != kKeepMediaPlay)
        video->setPlay(play == 1);
    video->setPosition(decodePosition(video, event->page, event->pos_x, event->pos_y));
}

void BoardEventHandler::handlePlayerSyncEvent(const BoardPlayerSyncEvent *event)
{
    if (!event || !m_scene || !m_view || isOwnMediaEcho(*event))
        return;
    auto *player = mediaObjectFor<BoardPlayerMediaObject>(*event);
    player->setMax(event->max);
    applyMediaRecord(player, *event);
    player->setMediaId(static_cast<unsigned short>(event->mid));
    player->setPos(getEffectiveMediaPos(event));
    const int play = getEffectiveMediaPlay(event);
    if (play != kKeepMediaPlay)
        player->setPlay(play == 1);
    player->setSize(sizeFromStandard(event->width, event->height), false);
    player->setPosition(decodePosition(player, event->page, event->pos_x, event->pos_y));
}

// In a live record only a seek carries a position to apply: with pos 30, key 1 gives 30, while
// keys 0 and 2 give -2. A record that is not live gives its position under every key, because the
// object has to be brought to the state it describes.
int BoardEventHandler::getEffectiveMediaPos(const BoardMultimediaSyncEvent *event)
{
    if (!event)
        return kKeepMediaPos;
    if (event->live_change && event->key != kMediaKeySeeked)
        return kKeepMediaPos;
    return event->pos;
}

// Looser than the rule for the position: a live record leaves the play state alone only under key
// 0, so a seek applies it as well. The result is 1 for playing, 0 for paused and -1 for no change.
int BoardEventHandler::getEffectiveMediaPlay(const BoardMultimediaSyncEvent *event)
{
    if (!event)
        return kKeepMediaPlay;
    if (event->live_change && event->key == kMediaKeyModified)
        return kKeepMediaPlay;
    return event->play ? 1 : 0;
}

void BoardEventHandler::handleGraphEvent(const GraphEvent *event, int length, quint64 place)
{
    // The common header must be complete before `type` may be read; the next test then asks for
    // the full length of that type, since the casts below read beyond the header.
    if (!event || !m_scene || length < int(sizeof(GraphEvent)))
        return;
    if (length < graphEventLength(event->type)) {
        qWarning() << "graph event of type" << int(event->type) << "with" << length
                   << "bytes dropped";
        return;
    }
    switch (event->type) {
    case GraphEventErase:
        handleWritingEraseEvent(static_cast<const GraphWritingEraseEvent *>(event));
        break;
    case GraphEventWrite:
        // Passes true where handleWritingWriteEvent passes false; the event and its place go to
        // the same scene function either way.
        m_scene->handleWritingWriteEvent(static_cast<const GraphWritingWriteEvent *>(event), true,
                                         place);
        break;
    case GraphEventPointer:
        handlePointerEvent(static_cast<const GraphPointerEvent *>(event));
        break;
    default:
        break;
    }
}

// Takes an event without its length, so the caller must hand over a complete one; the length tests
// are made in handleGraphEvent only.
void BoardEventHandler::handleWritingWriteEvent(const GraphWritingWriteEvent *event, quint64 place)
{
    if (m_scene && event)
        m_scene->handleWritingWriteEvent(event, false, place);
}

void BoardEventHandler::handleWritingEraseEvent(const GraphWritingEraseEvent *event)
{
    if (m_scene && event)
        m_scene->handleWritingEraseEvent(event, false);
}

void BoardEventHandler::handlePointerEvent(const GraphPointerEvent *event)
{
    if (!m_scene || !event)
        return;
    const qint32 x = event->x;
    const qint32 y = event->y;
    // Both markers are tested before anything is decoded, since they are not coordinates. They
    // also work without a view, which only a move needs.
    if (x == kPointerHidden && y == kPointerHidden) {
        m_scene->hidePointer();
        return;
    }
    if (x == kPointerShown && y == kPointerShown) {
        m_scene->showPointer();
        return;
    }
    if (!m_view)
        return;
    const QPointF decoded = decodeStandardPoint(x, y);
    BoardOffset offset;
    offset.page = static_cast<short>(event->page);
    offset.x = decoded.x();
    offset.y = decoded.y();
    // A move shows the pointer too, so it becomes visible even if no show event came before.
    m_scene->showPointer();
    m_scene->movePointer(m_view->convertOffsetToPosition(offset));
}

void BoardEventHandler::sendPointer(quint16 page, qint32 x, qint32 y)
{
    // Zeroed as a whole, so that a field not set below goes out as 0 rather than as leftover
    // memory.
    GraphPointerEvent event = {};
    event.type = GraphEventPointer;
    event.version = 1;
    event.page = page;
    event.x = x;
    event.y = y;
    sendGraphEvent(&event, kGraphPointerEventSize, false);
}

void BoardEventHandler::sendPointerShow()
{
    // The page is a filler, as the receiver returns on the marker pair before it reads the page.
    sendPointer(0, kPointerShown, kPointerShown);
}

void BoardEventHandler::sendPointerHide()
{
    sendPointer(0, kPointerHidden, kPointerHidden);
}

void BoardEventHandler::sendPointerMove(const QPointF &position)
{
    if (!m_view)
        return;
    // The conversion of encodePosition without its first step: no object is involved, so there is
    // no object scaling to undo.
    const BoardOffset offset = m_view->convertPositionToOffset(position, -1);
    qint32 x = 0;
    qint32 y = 0;
    encodeStandardPoint(QPointF(offset.x, offset.y), x, y);
    sendPointer(static_cast<quint16>(offset.page), x, y);
}

void BoardEventHandler::sendWritingWrite(const BoardWritingData &data)
{
    if (!m_view)
        return;
    const BoardOffset first = m_view->convertPositionToOffset(data.point1, -1);
    // The event has room for one page only, so the second point is converted against the page of
    // the first, even where the stroke crosses a page border.
    const BoardOffset second = m_view->convertPositionToOffset(data.point2, first.page);
    GraphWritingWriteEvent event = {};
    event.type = GraphEventWrite;
    event.version = kGraphWriteEventVersion;
    event.flags = data.flags;
    event.page = static_cast<quint16>(first.page);
    event.color = static_cast<quint8>(castFromColor(data.color));
    event.unitId = data.unitId;
    qint32 x = 0;
    qint32 y = 0;
    encodeStandardPoint(QPointF(first.x, first.y), x, y);
    event.x1 = x;
    event.y1 = y;
    encodeStandardPoint(QPointF(second.x, second.y), x, y);
    event.x2 = x;
    event.y2 = y;
    // The same flag travels in event.flags and tells the two ways of encoding the width apart, so
    // flags and width must come from the same data. Without it the fraction is cut off first: 3.7
    // is converted as 3.
    if (data.flags & BoardWritingData::PenWidth)
        event.width = penWidthToSend(data.width);
    else
        event.width = static_cast<qint8>(castToStandard(static_cast<int>(data.width)));
    // The writer's uid travels beside the event, not in it.
    sendGraphEvent(&event, kGraphWriteEventSize, true);
}

void BoardEventHandler::sendWritingErase(qlonglong uniqueId)
{
    GraphWritingEraseEvent event = {};
    event.type = GraphEventErase;
    event.version = 1;
    // The id alone tells receivers which writing to erase; no page or coordinates go with it.
    event.uniqueId = uniqueId;
    sendGraphEvent(&event, kGraphEraseEventSize, true);
}

} // namespace LS
