#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardPolylineShapeObject.h"
#include "ClassroomWindow/Board/BoardRectangleShapeObject.h"
#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerEngine.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerRenderer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Media/MediaFrameSink.h"
#include "Common/Media/MediaVideoItem.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GlobalConfig.h"
#include "IZoneFrame.h"
#include "LocalService.h"
#include "Media/ScriptedMediaPlayer.h"
#include "ScriptedReply.h"
#include "ShownBoard.h"
#include "UserConfig.h"
#include "ZontraTestControl.h"
#include "tst_boardroom.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace LS;
using Zontra::Test::Participant;

namespace {

const uint32_t kStudent = 20001;
const short kBoard = 1;
const uint32_t kObjectSpace = 0x64000000;

// What the classroom does for a board, in one place: object-id blocks (with their tag in
// the store) and z-order grants go to the board registry, the room's key operations and
// snapshot to the board of their courseware id. Z-order grants can be held back.
class ClassroomStandIn
{
public:
    ClassroomStandIn(Test::RoomFixture &room, BoardView *view) : m_room(room), m_view(view)
    {
        ZoneFrameWrapper *bridge = room.bridge();
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_atomic_id_notify, &m_context,
                         [this](uint type, uint first, uint count) { grant(type, first, count); });
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, &m_context,
                         [this](uint operation, uint key, const QByteArray &data) {
                             if (operation == Zontra::KV_SET)
                                 apply(data, true);
                             else if ((key & 0xFF000000) == kObjectSpace && m_view)
                                 m_view->handleBoardSyncEvent(BoardSyncDelete, key & 0xFFFFFF,
                                                              nullptr);
                         });
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_kv_sync_notify, &m_context,
                         [this](const QMap<uint, QByteArray> &snapshot) {
                             BoardEventHandler::setSynchronizationFinished(false);
                             for (const QByteArray &data : snapshot)
                                 apply(data, false);
                             BoardEventHandler::setSynchronizationFinished(true);
                         });
    }

    // Asks the room for a block of object ids and waits until the board may use it.
    bool takeIdBlock()
    {
        const int before = blocks.size();
        m_room.bridge()->RequestBoardObjectIdBlock();
        return m_room.waitFor([&] { return blocks.size() > before; });
    }

    void releaseGrants()
    {
        holdGrants = false;
        for (int z : qAsConst(heldGrants))
            BoardGlobalData::getInstance()->updatePendingZObject(z);
        heldGrants.clear();
    }

    bool holdGrants = false;
    QList<int> heldGrants;
    // Granted blocks as (first, last).
    QList<QPair<uint, uint>> blocks;
    // Records applied as live changes and from the snapshot.
    int liveRecords = 0;
    int snapshotRecords = 0;

private:
    void grant(uint type, uint first, uint count)
    {
        if (type != 0) {
            if (holdGrants)
                heldGrants.append(int(first));
            else
                BoardGlobalData::getInstance()->updatePendingZObject(int(first));
            return;
        }
        const uint last = first + count - 1;
        BoardTagSyncEvent tag;
        tag.object_id = qint16(first);
        tag.base = qint32(first);
        tag.limit = qint32(last);
        tag.creator_id = qint32(m_room.uid());
        m_room.bridge()->KVSet(kObjectSpace | first, &tag);
        BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(int(first), int(last));
        blocks.append({first, last});
    }

    void apply(const QByteArray &data, bool live)
    {
        const std::shared_ptr<BaseCmd> command = ConvertJsonToSyncCmd(data);
        auto *event = dynamic_cast<BoardSyncEvent *>(command.get());
        if (!event || !m_view || event->cw_id != m_view->getId())
            return;
        event->live_change = live;
        ++(live ? liveRecords : snapshotRecords);
        m_view->handleBoardSyncEvent(BoardSyncUpdate, 0, event);
    }

    Test::RoomFixture &m_room;
    QPointer<BoardView> m_view;
    QObject m_context;
};

// Presses at the first point, moves through the others and releases at the last one, with
// what is to happen while the button is still held.
void drag(QWidget *view, const QVector<QPoint> &points, const std::function<void()> &held = {})
{
    QWindow *window = view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(window, points.at(i));
    if (held)
        held();
    QTest::mouseRelease(window, Qt::LeftButton, {}, points.last());
}

// Types text as an input method commits it, one character at a time.
void type(QWidget *view, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(view, &release);
    }
}

// A text typed with the text tool at a point of the view and confirmed.
BoardTextObject *typeText(BoardView *view, const QPoint &at, const QString &value)
{
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    view->setAction(BoardActionText);
    drag(view, {at});
    if (added.isEmpty())
        return nullptr;
    auto *text =
        qobject_cast<BoardTextObject *>(added.last().first().value<BoardStandardObject *>());
    type(view, value);
    view->getScene()->setFocusItem(nullptr);
    return text;
}

std::string json(const BaseCmd &command)
{
    return ConvertSyncCmdToJson(&command).toStdString();
}

// The key operations of one key a participant saw, in order: the record of a set, null
// for a deletion.
QList<std::shared_ptr<BaseCmd>> operationsOn(const Participant &participant, uint32_t key)
{
    QList<std::shared_ptr<BaseCmd>> operations;
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        if (event.b != key)
            continue;
        operations.append(event.a == Zontra::KV_SET
                              ? ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data))
                              : nullptr);
    }
    return operations;
}

template<typename Record>
std::shared_ptr<Record> lastRecord(const Participant &participant, uint32_t key)
{
    const auto operations = operationsOn(participant, key);
    return operations.isEmpty() ? nullptr : std::dynamic_pointer_cast<Record>(operations.last());
}

// Waits for a record of the key that the condition accepts.
template<typename Record>
std::shared_ptr<Record> awaitRecord(Test::RoomFixture &room,
                                    const Participant &participant,
                                    uint32_t key,
                                    const std::function<bool(const Record &)> &accept)
{
    std::shared_ptr<Record> found;
    room.waitFor([&] {
        found = lastRecord<Record>(participant, key);
        return found && accept(*found);
    });
    return found && accept(*found) ? found : nullptr;
}

int deletionsOf(const Participant &participant, uint32_t key)
{
    const auto operations = operationsOn(participant, key);
    return int(std::count(operations.begin(), operations.end(), nullptr));
}

BoardStickerObject *addSticker(BoardView *view, BoardStickerObject::StickerType type, QPointF at)
{
    BoardScene *scene = view->getScene();
    BoardGlobalData *data = BoardGlobalData::getInstance();
    auto *sticker =
        new BoardStickerObject(type, castToColor(BoardColorPurple), scene->getObjectLayer());
    sticker->setObjectId(data->newObjectId());
    sticker->setCreatorId(quint32(data->getUserId()));
    sticker->setPosition(at);
    sticker->setSize(QSizeF(100, 100));
    scene->addStickerElement(sticker);
    return sticker;
}

// Puts a rectangle, a sticker or a text on the board, waits for its record to reach
// `student` and selects it; `grip` gets a point of it away from its frame's handles.
BoardStandardObject *placeAndSelect(Test::RoomFixture &room,
                                    const Participant &student,
                                    BoardView *view,
                                    const QString &kind,
                                    QPoint &grip)
{
    BoardStandardObject *object = nullptr;
    if (kind == QLatin1String("rectangle")) {
        QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
        BoardShapeFactory::setCurrentShape(BoardShapeRectangle);
        view->setAction(BoardActionShape);
        drag(view, {QPoint(100, 100), QPoint(200, 150), QPoint(300, 200)});
        grip = QPoint(150, 100);
        if (!added.isEmpty())
            object = added.last().first().value<BoardStandardObject *>();
    } else if (kind == QLatin1String("sticker")) {
        grip = QPoint(225, 325);
        object = addSticker(view, BoardStickerObject::Heart, {400, 600});
    } else {
        object = typeText(view, QPoint(400, 300), QStringLiteral("你好"));
        if (object)
            grip = object->transformFromScaled(object->pos() + object->rect().center()).toPoint();
    }
    if (!object)
        return nullptr;
    const uint32_t key = kObjectSpace | object->getObjectId();
    if (!room.waitFor([&] { return !operationsOn(student, key).isEmpty(); }))
        return nullptr;
    view->setAction(BoardActionSelect);
    drag(view, {grip});
    room.settle();
    return object->isSelected() ? object : nullptr;
}

BoardShapeSyncEvent shapeRecord(quint16 id, int kind, const QList<BoardShapePoint> &points)
{
    BoardShapeSyncEvent shape;
    if (kind > BoardShapeDiamond)
        shape.object_type = BoardShapeSyncEvent::kPolylineObjectType;
    shape.cw_id = kBoard;
    shape.object_id = qint16(id);
    shape.creator_id = kStudent;
    shape.z = 5;
    shape.type = kind;
    shape.width = 2;
    shape.style = 2;
    shape.color = BoardColorGreen;
    shape.points = points;
    return shape;
}

BoardTextSyncEvent textRecord(quint16 id, const QString &value, qint32 x, qint32 y)
{
    BoardTextSyncEvent text;
    text.cw_id = kBoard;
    text.object_id = qint16(id);
    text.creator_id = kStudent;
    text.z = 7;
    text.pos_x = x;
    text.pos_y = y;
    text.value = value;
    text.color = BoardColorRed;
    text.font_size = 40;
    return text;
}

BoardStickerSyncEvent stickerRecord(quint16 id, int color, qint32 x, qint32 y, qint16 side)
{
    BoardStickerSyncEvent sticker;
    sticker.cw_id = kBoard;
    sticker.object_id = qint16(id);
    sticker.creator_id = kStudent;
    sticker.z = 9;
    sticker.type = BoardStickerObject::Heart;
    sticker.color = qint8(color);
    sticker.pos_x = x;
    sticker.pos_y = y;
    sticker.width = side;
    sticker.height = side;
    return sticker;
}

bool near(const QPointF &a, const QPointF &b, qreal tolerance = 0.5)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

} // namespace

// A picture record only says where another participant put a picture: it is neither placed
// again nor written back here. The owner of a cloud picture announces it once its size is
// known, so no other client has to guess it.
void tst_BoardRoom::pictureRecordsCarryTheirSize()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    const QString url = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");

    BoardPictureSyncEvent sizeless;
    sizeless.cw_id = kBoard;
    sizeless.object_id = 30401;
    sizeless.creator_id = kStudent;
    sizeless.z = 4;
    sizeless.pos_x = 2000;
    sizeless.pos_y = 1000;
    sizeless.path = url + QStringLiteral("?from=student");
    student.kvSet(kObjectSpace | 30401, json(sizeless));
    BoardEventHandler *handler = view->getEventHandler();
    QVERIFY(m_room.waitFor(
        [&] {
            auto *picture = qobject_cast<BoardPictureObject *>(handler->getObject(30401));
            return picture && picture->isOk();
        },
        10000));
    auto *received = qobject_cast<BoardPictureObject *>(handler->getObject(30401));
    m_room.settle();
    QVERIFY(near(received->pos(), QPointF(200, 100)));
    QVERIFY(!received->isSelected());
    QCOMPARE(operationsOn(student, kObjectSpace | 30401).size(), 1);

    // A cloud picture of the local user, slow to come: not in the room before its size is
    // known.
    QFile served(m_room.service()->contentFile(QStringLiteral("drive/欢迎.png")));
    QVERIFY(served.open(QIODevice::ReadOnly));
    Test::ScriptedReply slow;
    slow.body = served.readAll();
    slow.setHeader("Content-Type", "image/png");
    slow.delayMs = 1500;
    const QString path = QStringLiteral("/pictures/slow.png");
    m_room.service()->addRoute(QStringLiteral("GET"), path, slow);
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    view->addPicture(m_room.baseUrl() + path.mid(1));
    auto *own =
        qobject_cast<BoardPictureObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(own);
    const uint32_t key = kObjectSpace | own->getObjectId();
    QVERIFY(awaitRecord<BoardPictureSyncEvent>(m_room, student, key,
                                               [](const BoardPictureSyncEvent &) { return true; }));
    QVERIFY(own->isOk());
    for (const auto &operation : operationsOn(student, key)) {
        auto record = std::dynamic_pointer_cast<BoardPictureSyncEvent>(operation);
        QVERIFY(record && record->width > 0 && record->height > 0);
    }
    m_room.service()->removeRoute(QStringLiteral("GET"), path);
}

// Objects made, changed and removed on the local board reach the room as their records
// (960 view pixels show 1920 layer units and 19200 standard units).
void tst_BoardRoom::localObjectsReachTheRoom()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardScene *scene = view->getScene();
    const qint32 self = qint32(m_room.uid());
    QSignalSpy added(scene, &BoardScene::elementAdded);
    const auto lastAdded = [&] { return added.last().first().value<BoardStandardObject *>(); };

    // A rectangle dragged out from (100, 100) to (300, 200) on the view.
    BoardShapeFactory::setCurrentShape(BoardShapeRectangle);
    BoardShapeFactory::width = 4;
    BoardShapeFactory::style = 1;
    BoardShapeFactory::color = castToColor(BoardColorGreen);
    view->setAction(BoardActionShape);
    drag(view.get(), {QPoint(100, 100), QPoint(200, 150), QPoint(300, 200)});
    auto *rectangle = qobject_cast<BoardRectangleShapeObject *>(lastAdded());
    QVERIFY(rectangle);
    const uint32_t rectangleKey = kObjectSpace | rectangle->getObjectId();
    const auto shape = awaitRecord<BoardShapeSyncEvent>(
        m_room, student, rectangleKey, [](const BoardShapeSyncEvent &) { return true; });
    QVERIFY(shape);
    QCOMPARE(int(shape->object_type), 3);
    QCOMPARE(shape->cw_id, qint32(kBoard));
    QCOMPARE(shape->creator_id, self);
    QCOMPARE(quint16(shape->object_id), rectangle->getObjectId());
    QVERIFY(shape->z > 0);
    QCOMPARE(shape->z, rectangle->getZ());
    QCOMPARE(shape->type, int(BoardShapeRectangle));
    QCOMPARE(shape->width, 2); // the code of 4 pixels
    QCOMPARE(shape->style, 1);
    QCOMPARE(shape->color, int(BoardColorGreen));
    QCOMPARE(shape->page, qint16(0));
    QCOMPARE(shape->points.size(), 2);
    QCOMPARE(shape->points.at(0).x, 2000);
    QCOMPARE(shape->points.at(0).y, 2000);
    QCOMPARE(shape->points.at(1).x, 6000);
    QCOMPARE(shape->points.at(1).y, 4000);
    // The store holds what the participant was told.
    const auto stored = m_room.store();
    QVERIFY(stored.count(rectangleKey));
    QCOMPARE(QByteArray::fromStdString(stored.at(rectangleKey)), ConvertSyncCmdToJson(shape.get()));

    // Selected at its border and resized by its bottom-right point: the first corner
    // stays, the shape keeps its proportions.
    m_room.settle();
    view->setAction(BoardActionSelect);
    drag(view.get(), {QPoint(100, 150)});
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(rectangle->getBoundingBox());
    QVERIFY(box && box->isAdjustable());
    const QPoint handle =
        rectangle->transformFromScaled(rectangle->pos() + box->getRect().bottomRight()).toPoint();
    drag(view.get(), {handle, handle + QPoint(50, 20), handle + QPoint(100, 60)});
    const auto resized = awaitRecord<BoardShapeSyncEvent>(
        m_room, student, rectangleKey,
        [](const BoardShapeSyncEvent &record) { return record.points.at(1).y > 4500; });
    QVERIFY(resized);
    QVERIFY(qAbs(resized->points.at(0).x - 2000) <= 20 &&
            qAbs(resized->points.at(0).y - 2000) <= 20);
    const qreal ratio = qreal(resized->points.at(1).x - resized->points.at(0).x) /
                        (resized->points.at(1).y - resized->points.at(0).y);
    QVERIFY2(qAbs(ratio - 2.0) < 0.1, qPrintable(QString::number(ratio)));

    // A text typed and confirmed, then edited.
    view->setAction(BoardActionText);
    drag(view.get(), {QPoint(400, 300)});
    auto *text = qobject_cast<BoardTextObject *>(lastAdded());
    QVERIFY(text);
    type(view.get(), QStringLiteral("你好"));
    drag(view.get(), {QPoint(900, 500)}); // only ends the editing
    const uint32_t textKey = kObjectSpace | text->getObjectId();
    auto textRecord = awaitRecord<BoardTextSyncEvent>(
        m_room, student, textKey, [](const BoardTextSyncEvent &) { return true; });
    QVERIFY(textRecord);
    QCOMPARE(textRecord->value, QStringLiteral("你好"));
    QCOMPARE(int(textRecord->color), int(castFromColor(text->getColor())));
    QCOMPARE(int(textRecord->font_size), 50);
    QCOMPARE(textRecord->width, qint16(0));
    const QPointF textAt = text->transformFromScaled(text->getPosition()) * 20;
    QVERIFY(near(QPointF(textRecord->pos_x, textRecord->pos_y), textAt, 1));
    m_room.settle(); // the record's own return has been applied
    text->setEditing(true);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    type(view.get(), QStringLiteral("们"));
    scene->setFocusItem(nullptr);
    QVERIFY(awaitRecord<BoardTextSyncEvent>(
        m_room, student, textKey,
        [](const BoardTextSyncEvent &record) { return record.value == QStringLiteral("你们"); }));

    // A sticker, moved with the selection tool and then deleted.
    view->setAction(BoardActionSelect);
    BoardStickerObject *sticker = addSticker(view.get(), BoardStickerObject::Star, {400, 600});
    const uint32_t stickerKey = kObjectSpace | sticker->getObjectId();
    QVERIFY(awaitRecord<BoardStickerSyncEvent>(
        m_room, student, stickerKey, [](const BoardStickerSyncEvent &record) {
            // A star keeps its picture's 100:95 shape.
            return record.pos_x == 4000 && record.pos_y == 6000 && record.width == 2100 &&
                   record.height == 2000 && record.type == BoardStickerObject::Star &&
                   record.color == BoardColorPurple;
        }));
    drag(view.get(), {QPoint(250, 350), QPoint(300, 380), QPoint(350, 400)});
    QVERIFY(awaitRecord<BoardStickerSyncEvent>(
        m_room, student, stickerKey, [](const BoardStickerSyncEvent &record) {
            return record.pos_x == 6000 && record.pos_y == 7000;
        }));
    m_room.settle();
    QVERIFY(sticker->isSelected());
    QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(scene, &del);
    QVERIFY(m_room.waitFor([&] { return deletionsOf(student, stickerKey) == 1; }));
    QVERIFY(!m_room.store().count(stickerKey));

    // A picture from the drive: announced at once, sized once it is loaded, then turned.
    const QString url = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");
    QCOMPARE(view->addPicture(url), 0);
    auto *picture = qobject_cast<BoardPictureObject *>(lastAdded());
    QVERIFY(picture);
    const uint32_t pictureKey = kObjectSpace | picture->getObjectId();
    const auto sized = awaitRecord<BoardPictureSyncEvent>(
        m_room, student, pictureKey,
        [](const BoardPictureSyncEvent &record) { return record.width > 0; });
    QVERIFY(sized);
    QCOMPARE(sized->path, url);
    QVERIFY(qAbs(sized->width - picture->getSize().width() * 20) <= 20);
    QCOMPARE(sized->angle, 0);
    m_room.settle();
    picture->rotateClockwise();
    QVERIFY(awaitRecord<BoardPictureSyncEvent>(
        m_room, student, pictureKey, [&](const BoardPictureSyncEvent &record) {
            return record.angle == 90 && record.width == sized->height;
        }));

    // Every key the board wrote is one of its objects' or the block's tag.
    const std::set<uint32_t> expected = {rectangleKey, textKey, pictureKey,
                                         kObjectSpace | classroom.blocks.first().first};
    std::set<uint32_t> objectKeys;
    for (const auto &entry : m_room.store()) {
        if ((entry.first & 0xFF000000) == kObjectSpace)
            objectKeys.insert(entry.first);
    }
    QCOMPARE(objectKeys, expected);
}

// Records a participant writes become local objects; later records change them, a
// deletion removes them without being sent back.
void tst_BoardRoom::participantsObjectsAppearLocally()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardEventHandler *handler = view->getEventHandler();
    BoardScene *scene = view->getScene();

    BoardPictureSyncEvent pictureRecord;
    pictureRecord.cw_id = kBoard;
    pictureRecord.object_id = 30005;
    pictureRecord.creator_id = kStudent;
    pictureRecord.pos_x = 9600;
    pictureRecord.pos_y = 5400;
    pictureRecord.width = 4000;
    pictureRecord.height = 2000;
    pictureRecord.angle = 90;
    pictureRecord.path = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");
    BoardTagSyncEvent tag;
    tag.cw_id = kBoard;
    tag.object_id = 30007;
    student.kvSet(kObjectSpace | 30001,
                  json(textRecord(30001, QStringLiteral("早上好"), 4000, 2000)));
    student.kvSet(kObjectSpace | 30002, json(shapeRecord(30002, BoardShapeRectangle,
                                                         {{0, 2000, 2000}, {0, 6000, 4000}})));
    student.kvSet(kObjectSpace | 30003,
                  json(shapeRecord(30003, BoardShapeOpenPolyline,
                                   {{0, 1000, 1000}, {0, 3000, 2000}, {1, 2000, 500}})));
    student.kvSet(kObjectSpace | 30004,
                  json(stickerRecord(30004, BoardColorPurple, 1000, 1000, 2000)));
    student.kvSet(kObjectSpace | 30005, json(pictureRecord));
    student.kvSet(kObjectSpace | 30006, json(shapeRecord(30006, 9, {{0, 0, 0}, {0, 10, 10}})));
    student.kvSet(kObjectSpace | 30007, json(tag));
    QVERIFY(m_room.waitFor([&] { return classroom.liveRecords == 7; }));
    QCOMPARE(handler->getObjectCount(), 5); // no unknown shape, no tag

    auto *text = qobject_cast<BoardTextObject *>(handler->getObject(30001));
    QVERIFY(text && text->scene() == scene);
    QCOMPARE(text->getText(), QStringLiteral("早上好"));
    QCOMPARE(text->getColor(), castToColor(BoardColorRed));
    QCOMPARE(text->getFontSize(), 40);
    QCOMPARE(text->getZ(), 7);
    QCOMPARE(text->getCreatorId(), kStudent);
    QVERIFY(near(text->getPosition(), QPointF(400, 200)));
    auto *rectangle = qobject_cast<BoardRectangleShapeObject *>(handler->getObject(30002));
    QVERIFY(rectangle);
    QCOMPARE(rectangle->getPoints(), (QVector<QPointF>{QPointF(200, 200), QPointF(600, 400)}));
    QCOMPARE(rectangle->getBorderWidth(), 4);
    QCOMPARE(rectangle->getBorderStyle(), 2);
    QCOMPARE(rectangle->getBorderColor(), castToColor(BoardColorGreen));
    auto *polyline = qobject_cast<BoardPolylineShapeObject *>(handler->getObject(30003));
    QVERIFY(polyline && !polyline->isClosed());
    // The last point lies on the second page, 540 pixels further down.
    QCOMPARE(polyline->getPoints(),
             (QVector<QPointF>{QPointF(100, 100), QPointF(300, 200), QPointF(200, 1080 + 50)}));
    auto *sticker = qobject_cast<BoardStickerObject *>(handler->getObject(30004));
    QVERIFY(sticker && sticker->hasPicture());
    QCOMPARE(sticker->getType(), int(BoardStickerObject::Heart));
    QCOMPARE(sticker->getColor(), castToColor(BoardColorPurple));
    QVERIFY(near(sticker->pos(), QPointF(100, 100)));
    QCOMPARE(sticker->getSize(), QSizeF(120, 100)); // a heart is 6:5
    auto *picture = qobject_cast<BoardPictureObject *>(handler->getObject(30005));
    QVERIFY(picture && picture->isVisible());
    QCOMPARE(picture->getCloudPath(), pictureRecord.path);
    QCOMPARE(picture->getAngle(), 90);
    QCOMPARE(picture->getSize(), QSizeF(200, 100));
    QVERIFY(near(picture->pos(), QPointF(960, 540)));
    QTRY_VERIFY_WITH_TIMEOUT(picture->isOk(), 10000);

    // A later sticker record with another colour moves and sizes it, its colour stays.
    student.kvSet(kObjectSpace | 30004,
                  json(stickerRecord(30004, BoardColorRed, 4000, 2000, 4000)));
    QVERIFY(m_room.waitFor([&] { return near(sticker->pos(), QPointF(400, 200)); }));
    QCOMPARE(handler->getObject(30004), sticker);
    QCOMPARE(sticker->getColor(), castToColor(BoardColorPurple));
    QCOMPARE(sticker->getSize(), QSizeF(240, 200));

    const QImage image = view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-synced-objects.png")));

    // The participant deletes the text: it leaves the board, and its key is not deleted
    // a second time.
    QPointer<BoardTextObject> gone = text;
    student.kvDelete(kObjectSpace | 30001);
    QVERIFY(m_room.waitFor([&] { return !handler->getObject(30001); }));
    QVERIFY(!gone || !gone->scene());
    m_room.settle();
    QCOMPARE(deletionsOf(student, kObjectSpace | 30001), 1);
    // A deletion of an id the board does not know changes nothing.
    student.kvDelete(kObjectSpace | 31000);
    m_room.settle();
    QCOMPARE(handler->getObjectCount(), 4);
    QCOMPARE(deletionsOf(student, kObjectSpace | 31000), 1);
    QVERIFY(m_room.store().count(kObjectSpace | 30002));
}

// Object ids are 16 bits wide; an id of another object's class replaces that object.
void tst_BoardRoom::objectIdsAndReplacedObjects()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardEventHandler *handler = view->getEventHandler();
    QCOMPARE(BoardEventSender::makeObjectKey(40000), 0x64009C40u);

    // A record under id 40000 finds its object again.
    student.kvSet(0x64009C40, json(stickerRecord(40000, BoardColorRed, 1000, 1000, 2000)));
    QVERIFY(m_room.waitFor([&] { return handler->getObject(40000) != nullptr; }));
    BoardStandardObject *sticker = handler->getObject(40000);
    QCOMPARE(sticker->getObjectId(), quint16(40000));
    student.kvSet(0x64009C40, json(stickerRecord(40000, BoardColorRed, 2000, 1000, 2000)));
    QVERIFY(m_room.waitFor([&] { return near(sticker->pos(), QPointF(200, 100)); }));
    QCOMPARE(handler->getObject(40000), sticker);
    QCOMPARE(handler->getObjectCount(), 1);
    // The teacher moves it: the record goes under the same key.
    sticker->setPosition(QPointF(600, 400));
    emit sticker->modified();
    QVERIFY(awaitRecord<BoardStickerSyncEvent>(
        m_room, student, 0x64009C40, [](const BoardStickerSyncEvent &record) {
            return quint16(record.object_id) == 40000 && record.pos_x == 6000 &&
                   record.creator_id == qint32(kStudent);
        }));

    // A text under the sticker's id takes its place; the sticker leaves the board.
    QPointer<BoardStandardObject> old = sticker;
    student.kvSet(0x64009C40, json(textRecord(40000, QStringLiteral("换了"), 2000, 2000)));
    QVERIFY(
        m_room.waitFor([&] { return qobject_cast<BoardTextObject *>(handler->getObject(40000)); }));
    QVERIFY(!old || !old->scene());
    QCOMPARE(handler->getObjectCount(), 1);
    // So does a shape of another kind.
    student.kvSet(0x64009C40,
                  json(shapeRecord(40000, BoardShapeLine, {{0, 1000, 1000}, {0, 3000, 1000}})));
    QVERIFY(m_room.waitFor(
        [&] { return qobject_cast<BoardShapeObject *>(handler->getObject(40000)); }));
    old = handler->getObject(40000);
    student.kvSet(0x64009C40,
                  json(shapeRecord(40000, BoardShapeCircle, {{0, 1000, 1000}, {0, 3000, 3000}})));
    QVERIFY(m_room.waitFor([&] {
        auto *shape = qobject_cast<BoardShapeObject *>(handler->getObject(40000));
        return shape && shape->getType() == BoardShapeCircle;
    }));
    QVERIFY(!old || !old->scene());
    QCOMPARE(handler->getObjectCount(), 1);
    QCOMPARE(deletionsOf(student, 0x64009C40), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
}

// Z-order values are handed out in the order they were asked for; a text waits for its
// value before anything of it is sent.
void tst_BoardRoom::zOrderGrantsInRequestOrder()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    classroom.holdGrants = true;
    Zontra::Test::setNextAtomicId(m_room.roomId(), 1, 500);

    view->setAction(BoardActionText);
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    drag(view.get(), {QPoint(400, 300)});
    auto *text =
        qobject_cast<BoardTextObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(text);
    type(view.get(), QStringLiteral("甲"));
    view->getScene()->setFocusItem(nullptr);
    BoardStickerObject *dropped = addSticker(view.get(), BoardStickerObject::Star, {100, 100});
    BoardStickerObject *kept = addSticker(view.get(), BoardStickerObject::Cloud, {500, 100});
    QVERIFY(m_room.waitFor([&] { return classroom.heldGrants.size() == 3; }));
    QCOMPARE(classroom.heldGrants, (QList<int>{500, 501, 502}));

    // Nothing of the text went out, not even after a change.
    text->setEditing(true);
    type(view.get(), QStringLiteral("乙"));
    view->getScene()->setFocusItem(nullptr);
    m_room.settle();
    const uint32_t textKey = kObjectSpace | text->getObjectId();
    QVERIFY(operationsOn(student, textKey).isEmpty());

    // The second object is deleted before its value comes: the next one waiting gets it.
    const uint32_t keptKey = kObjectSpace | kept->getObjectId();
    const uint32_t droppedKey = kObjectSpace | dropped->getObjectId();
    dropped->processRemoving();
    classroom.releaseGrants();
    QCOMPARE(text->getZ(), 500);
    QCOMPARE(kept->getZ(), 501);
    const auto textRecord = awaitRecord<BoardTextSyncEvent>(
        m_room, student, textKey, [](const BoardTextSyncEvent &record) { return record.z == 500; });
    QVERIFY(textRecord);
    QCOMPARE(textRecord->value, QStringLiteral("甲乙"));
    QVERIFY(awaitRecord<BoardStickerSyncEvent>(
        m_room, student, keptKey,
        [](const BoardStickerSyncEvent &record) { return record.z == 501; }));
    m_room.settle();
    QCOMPARE(operationsOn(student, textKey).size(), 1);
    // The deleted sticker never had a record; only its key's deletion went out.
    QCOMPARE(operationsOn(student, droppedKey).size(), 1);
    QCOMPARE(deletionsOf(student, droppedKey), 1);

    // A value that comes after its board is gone finds nobody waiting.
    classroom.holdGrants = true;
    addSticker(view.get(), BoardStickerObject::Heart, {700, 100});
    QVERIFY(m_room.waitFor([&] { return classroom.heldGrants.size() == 1; }));
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    classroom.releaseGrants();
}

void tst_BoardRoom::textRemovedWhileEdited_data()
{
    QTest::addColumn<bool>("cleared"); // else a participant deletes it
    QTest::newRow("deleted by a participant") << false;
    QTest::newRow("board cleared") << true;
}

// A text being edited here that the room takes away goes without its edit being confirmed:
// its key is not written again.
void tst_BoardRoom::textRemovedWhileEdited()
{
    QFETCH(bool, cleared);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QPointer<BoardTextObject> text = typeText(view.get(), QPoint(400, 300), QStringLiteral("你好"));
    QVERIFY(text);
    const uint32_t key = kObjectSpace | text->getObjectId();
    QVERIFY(awaitRecord<BoardTextSyncEvent>(m_room, student, key,
                                            [](const BoardTextSyncEvent &) { return true; }));
    m_room.settle();
    text->setEditing(true);
    type(view.get(), QStringLiteral("们"));

    if (cleared) {
        view->handleBoardSyncEvent(BoardSyncClear, 0, nullptr);
        // A click elsewhere before the deletions return confirms nothing either.
        view->getScene()->setFocusItem(nullptr);
    } else {
        student.kvDelete(key);
    }
    QVERIFY(m_room.waitFor([&] { return !text || !text->scene(); }));
    m_room.settle();
    QVERIFY(!m_room.store().count(key));
    const auto operations = operationsOn(student, key);
    QCOMPARE(operations.size(), 2);
    QVERIFY(!operations.last());
}

// The room's return of a text's first record comes while the text is edited again: what
// is typed stays, and its confirmation sends it.
void tst_BoardRoom::ownTextEchoDuringAnEdit()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    classroom.holdGrants = true;
    BoardTextObject *text = typeText(view.get(), QPoint(400, 300), QStringLiteral("你好"));
    QVERIFY(text);
    QVERIFY(m_room.waitFor([&] { return classroom.heldGrants.size() == 1; }));

    // The grant sends the first record; the edit starts before its return arrives.
    classroom.releaseGrants();
    text->setEditing(true);
    type(view.get(), QStringLiteral("们"));
    QVERIFY(m_room.waitFor([&] { return classroom.liveRecords == 1; }));
    QVERIFY(text->isEditing());
    QCOMPARE(text->getText(), QStringLiteral("你好们"));

    view->getScene()->setFocusItem(nullptr);
    const uint32_t key = kObjectSpace | text->getObjectId();
    QVERIFY(
        awaitRecord<BoardTextSyncEvent>(m_room, student, key, [](const BoardTextSyncEvent &record) {
            return record.value == QStringLiteral("你好们");
        }));
    QCOMPARE(text->getText(), QStringLiteral("你好们"));
}

// A click inside a text being edited only moves its caret: what is typed reaches the room
// when it is confirmed, and not at all when the edit is cancelled.
void tst_BoardRoom::clickInATextBeingEdited()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardTextObject *text = typeText(view.get(), QPoint(400, 300), QStringLiteral("你好"));
    QVERIFY(text);
    const uint32_t key = kObjectSpace | text->getObjectId();
    QVERIFY(
        awaitRecord<BoardTextSyncEvent>(m_room, student, key, [](const BoardTextSyncEvent &record) {
            return record.value == QStringLiteral("你好");
        }));
    m_room.settle();
    const std::string confirmed = m_room.store().at(key);

    view->setAction(BoardActionSelect);
    const QPoint inside = text->transformFromScaled(text->pos() + text->rect().center()).toPoint();
    QTest::mouseDClick(view->windowHandle(), Qt::LeftButton, {}, inside);
    QVERIFY(text->isEditing());
    type(view.get(), QStringLiteral("们"));
    drag(view.get(), {inside});
    QVERIFY(text->isEditing());
    m_room.settle();
    QCOMPARE(m_room.store().at(key), confirmed);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &escape);
    QVERIFY(!text->isEditing());
    QCOMPARE(text->getText(), QStringLiteral("你好"));
    m_room.settle();
    QCOMPARE(m_room.store().at(key), confirmed);
}

// A left drag inside a text being edited selects its characters and moves nothing: another
// participant's move of the text arriving meanwhile shows here, and the edit's confirmation
// writes the typed words at that new place.
void tst_BoardRoom::recordWhileSelectingCharacters()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardTextObject *text = typeText(view.get(), QPoint(400, 300), QStringLiteral("你好"));
    QVERIFY(text);
    const uint32_t key = kObjectSpace | text->getObjectId();
    QVERIFY(awaitRecord<BoardTextSyncEvent>(m_room, student, key,
                                            [](const BoardTextSyncEvent &) { return true; }));
    m_room.settle();
    auto moved = std::dynamic_pointer_cast<BoardTextSyncEvent>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key))));
    QVERIFY(moved);
    moved->pos_x += 1000;
    moved->pos_y += 500;

    view->setAction(BoardActionSelect);
    const QRectF area = text->rect();
    const auto at = [text, &area](qreal x) {
        return text->transformFromScaled(text->pos() + QPointF(x, area.center().y())).toPoint();
    };
    QTest::mouseDClick(view->windowHandle(), Qt::LeftButton, {}, at(area.center().x()));
    QVERIFY(text->isEditing());
    type(view.get(), QStringLiteral("们"));
    const QPointF before = text->getPosition();
    const int applied = classroom.liveRecords;
    drag(view.get(), {at(area.left() + 14), at(area.center().x()), at(area.right() - 14)}, [&] {
        student.kvSet(key, json(*moved));
        QVERIFY(m_room.waitFor([&] { return classroom.liveRecords > applied; }));
    });
    QVERIFY(text->isEditing());
    // The move may reach the item on a later turn of the event loop than the one that
    // counted the record (seen once in an instrumented run).
    QVERIFY(m_room.waitFor([&] {
        return text->getPosition().x() > before.x() && text->getPosition().y() > before.y();
    }));

    view->getScene()->setFocusItem(nullptr);
    const auto written =
        awaitRecord<BoardTextSyncEvent>(m_room, student, key, [](const BoardTextSyncEvent &record) {
            return record.value == QStringLiteral("你好们");
        });
    QVERIFY(written);
    QVERIFY2(qAbs(written->pos_x - moved->pos_x) <= 2 && qAbs(written->pos_y - moved->pos_y) <= 2,
             json(*written).c_str());
}

// A text's place in the room granted while it is being edited again sends the text as it
// was confirmed; what is typed since goes out only when that edit is confirmed.
void tst_BoardRoom::placeGrantedDuringAnEdit()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    classroom.holdGrants = true;
    BoardTextObject *text = typeText(view.get(), QPoint(400, 300), QStringLiteral("你好"));
    QVERIFY(text);
    QVERIFY(m_room.waitFor([&] { return classroom.heldGrants.size() == 1; }));
    const uint32_t key = kObjectSpace | text->getObjectId();

    text->setEditing(true);
    type(view.get(), QStringLiteral("们"));
    classroom.releaseGrants();
    QVERIFY(awaitRecord<BoardTextSyncEvent>(m_room, student, key,
                                            [](const BoardTextSyncEvent &) { return true; }));
    m_room.settle();
    QCOMPARE(lastRecord<BoardTextSyncEvent>(student, key)->value, QStringLiteral("你好"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &escape);
    QVERIFY(!text->isEditing());
    m_room.settle();
    QCOMPARE(lastRecord<BoardTextSyncEvent>(student, key)->value, QStringLiteral("你好"));
    QCOMPARE(text->getText(), QStringLiteral("你好"));
}

void tst_BoardRoom::recordDuringADrag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byCorner");
    QTest::newRow("rectangle resized by its corner") << QStringLiteral("rectangle") << true;
    QTest::newRow("rectangle moved by its border") << QStringLiteral("rectangle") << false;
    QTest::newRow("sticker moved") << QStringLiteral("sticker") << false;
    QTest::newRow("text moved") << QStringLiteral("text") << false;
}

// A record of an object that arrives while the user still holds it (the return of the
// selecting click's record, late on a busy machine, or another participant's) does not
// undo the drag: the release writes where the user left it.
void tst_BoardRoom::recordDuringADrag()
{
    QFETCH(QString, kind);
    QFETCH(bool, byCorner);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QPoint grip;
    BoardStandardObject *object = placeAndSelect(m_room, student, view.get(), kind, grip);
    QVERIFY(object);
    const uint32_t key = kObjectSpace | object->getObjectId();
    const std::string before = m_room.store().at(key);
    QPoint from = grip;
    if (byCorner) {
        auto *box = qobject_cast<BoardRectangularBoundingBox *>(object->getBoundingBox());
        QVERIFY(box);
        from = object->transformFromScaled(object->pos() + box->getRect().bottomRight()).toPoint();
    }
    const int applied = classroom.liveRecords;
    drag(view.get(), {from, from + QPoint(50, 20), from + QPoint(100, 60)}, [&] {
        student.kvSet(key, before);
        QVERIFY(m_room.waitFor([&] { return classroom.liveRecords > applied; }));
    });
    QVERIFY(m_room.waitFor([&] {
        const auto last = operationsOn(student, key).last();
        return last && ConvertSyncCmdToJson(last.get()).toStdString() != before;
    }));
    m_room.settle();
    QVERIFY(m_room.store().at(key) != before);
}

void tst_BoardRoom::recordWhileHeldStill_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
    QTest::newRow("left") << int(Qt::LeftButton);
}

// A button held on a selected object without moving changes nothing of it, so a record
// arriving meanwhile shows here and stays in the room: a button other than the left one
// writes nothing at its release, the left one writes the object as the record left it.
void tst_BoardRoom::recordWhileHeldStill()
{
    QFETCH(int, button);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardStickerObject *sticker = addSticker(view.get(), BoardStickerObject::Heart, {400, 600});
    const uint32_t key = kObjectSpace | sticker->getObjectId();
    QVERIFY(m_room.waitFor([&] { return !operationsOn(student, key).isEmpty(); }));

    const QPoint grip(225, 325);
    view->setAction(BoardActionSelect);
    drag(view.get(), {grip});
    m_room.settle();
    QVERIFY(sticker->isSelected());
    auto moved = std::dynamic_pointer_cast<BoardStickerSyncEvent>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key))));
    QVERIFY(moved);
    moved->pos_x += 1000;
    const QPointF before = sticker->getPosition();

    QWindow *window = view->windowHandle();
    const int applied = classroom.liveRecords;
    QTest::mousePress(window, Qt::MouseButton(button), {}, grip);
    student.kvSet(key, json(*moved));
    QVERIFY(m_room.waitFor([&] { return classroom.liveRecords > applied; }));
    QTest::mouseRelease(window, Qt::MouseButton(button), {}, grip);
    m_room.settle();
    const auto stored = std::dynamic_pointer_cast<BoardStickerSyncEvent>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key))));
    QVERIFY(stored);
    QVERIFY2(qAbs(stored->pos_x - moved->pos_x) <= 2, m_room.store().at(key).c_str());
    QCOMPARE(stored->pos_y, moved->pos_y);
    QVERIFY(sticker->getPosition().x() > before.x());
    QCOMPARE(sticker->getPosition().y(), before.y());
}

void tst_BoardRoom::otherChangesDuringADrag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text's words") << QStringLiteral("text");
    QTest::newRow("rectangle's colour") << QStringLiteral("rectangle");
}

// What another participant changes of an object while the user drags it, other than its
// place and size, stays: the release writes the user's place with the others' change.
void tst_BoardRoom::otherChangesDuringADrag()
{
    QFETCH(QString, kind);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QPoint grip;
    BoardStandardObject *object = placeAndSelect(m_room, student, view.get(), kind, grip);
    QVERIFY(object);
    const uint32_t key = kObjectSpace | object->getObjectId();

    const std::string before = m_room.store().at(key);
    const std::shared_ptr<BaseCmd> changed =
        ConvertJsonToSyncCmd(QByteArray::fromStdString(before));
    auto *text = dynamic_cast<BoardTextSyncEvent *>(changed.get());
    auto *shape = dynamic_cast<BoardShapeSyncEvent *>(changed.get());
    QVERIFY(text || shape);
    if (text)
        text->value = QStringLiteral("再见");
    else
        shape->color = shape->color == BoardColorGreen ? BoardColorRed : BoardColorGreen;
    const std::string theirs = json(*changed);
    const int applied = classroom.liveRecords;
    drag(view.get(), {grip, grip + QPoint(50, 20), grip + QPoint(100, 60)}, [&] {
        student.kvSet(key, theirs);
        QVERIFY(m_room.waitFor([&] { return classroom.liveRecords > applied; }));
    });
    QVERIFY(m_room.waitFor([&] {
        const auto last = operationsOn(student, key).last();
        const std::string written = last ? json(*last) : std::string();
        return !written.empty() && written != before && written != theirs;
    }));
    m_room.settle();
    const auto written = ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key)));
    if (text) {
        auto *record = dynamic_cast<BoardTextSyncEvent *>(written.get());
        QVERIFY(record);
        QCOMPARE(record->value, text->value);
        QVERIFY(record->pos_x != text->pos_x);
    } else {
        auto *record = dynamic_cast<BoardShapeSyncEvent *>(written.get());
        QVERIFY(record);
        QCOMPARE(record->color, shape->color);
        QVERIFY(record->points.value(0).x != shape->points.value(0).x);
    }
}

// A client that enters a room whose store holds objects rebuilds all of them from the
// snapshot.
void tst_BoardRoom::lateJoinerRebuildsObjects()
{
    m_room.frame()->leave_room();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    student.kvSet(kObjectSpace | 30001,
                  json(textRecord(30001, QStringLiteral("在吗"), 4000, 2000)));
    student.kvSet(kObjectSpace | 30002,
                  json(shapeRecord(30002, BoardShapeArrow, {{0, 2000, 2000}, {0, 6000, 4000}})));
    student.kvSet(kObjectSpace | 30003,
                  json(stickerRecord(30003, BoardColorBlue, 1000, 1000, 2000)));
    // Another board's object, and one the participant removed again.
    BoardTextSyncEvent elsewhere = textRecord(30004, QStringLiteral("别处"), 0, 0);
    elsewhere.cw_id = 2;
    student.kvSet(kObjectSpace | 30004, json(elsewhere));
    student.kvSet(kObjectSpace | 30005, json(stickerRecord(30005, BoardColorRed, 0, 0, 1000)));
    student.kvDelete(kObjectSpace | 30005);
    m_room.settle();

    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(m_room.enter(9));
    QCOMPARE(classroom.snapshotRecords, 3);
    QVERIFY(BoardEventHandler::isSynchronizationFinished());
    BoardEventHandler *handler = view->getEventHandler();
    QCOMPARE(handler->getObjectCount(), 3);
    auto *text = qobject_cast<BoardTextObject *>(handler->getObject(30001));
    QVERIFY(text);
    QCOMPARE(text->getText(), QStringLiteral("在吗"));
    auto *arrow = qobject_cast<BoardShapeObject *>(handler->getObject(30002));
    QVERIFY(arrow && arrow->getType() == BoardShapeArrow);
    QCOMPARE(arrow->getPoints(), (QVector<QPointF>{QPointF(200, 200), QPointF(600, 400)}));
    auto *sticker = qobject_cast<BoardStickerObject *>(handler->getObject(30003));
    QVERIFY(sticker && sticker->getColor() == castToColor(BoardColorBlue));
    // Rebuilding wrote nothing.
    m_room.settle();
    for (const Participant::Event &event : student.eventsOf("kv_op_notify"))
        QVERIFY(event.b >= (kObjectSpace | 30001) && event.b <= (kObjectSpace | 30005));
}

// Clearing a board deletes the keys of its objects and of nothing else; the deletions
// coming back take the objects off the board.
void tst_BoardRoom::clearDeletesTheBoardsKeys()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardEventHandler *handler = view->getEventHandler();
    student.kvSet(kObjectSpace | 30001, json(textRecord(30001, QStringLiteral("一"), 4000, 2000)));
    student.kvSet(kObjectSpace | 30002, json(stickerRecord(30002, BoardColorRed, 0, 0, 1000)));
    BoardTextSyncEvent elsewhere = textRecord(30003, QStringLiteral("别处"), 0, 0);
    elsewhere.cw_id = 2;
    student.kvSet(kObjectSpace | 30003, json(elsewhere));
    BoardStickerObject *local = addSticker(view.get(), BoardStickerObject::Star, {400, 400});
    const uint32_t localKey = kObjectSpace | local->getObjectId();
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(localKey) == 1; }));
    QCOMPARE(handler->getObjectCount(), 3);
    const auto deletions = [&] {
        int count = 0;
        for (const Participant::Event &event : student.eventsOf("kv_op_notify"))
            count += event.a == Zontra::KV_DELETE ? 1 : 0;
        return count;
    };

    view->handleBoardSyncEvent(BoardSyncClear, 0, nullptr);
    QVERIFY(m_room.waitFor([&] { return handler->getObjectCount() == 0; }));
    m_room.settle();
    QCOMPARE(deletions(), 3);
    for (uint32_t key : {kObjectSpace | 30001, kObjectSpace | 30002, localKey})
        QCOMPARE(deletionsOf(student, key), 1);
    const auto stored = m_room.store();
    QVERIFY(stored.count(kObjectSpace | 30003));
    QVERIFY(stored.count(kObjectSpace | classroom.blocks.first().first));
    QVERIFY(!stored.count(localKey));
}

// Objects made across the end of an id block go under keys of the next block, and no
// key already in the store is written over.
void tst_BoardRoom::objectsAcrossTheEndOfAnIdBlock()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    // The participant's own objects near the bottom of the id space.
    for (quint16 id = 1; id <= 20; ++id)
        student.kvSet(kObjectSpace | id, json(stickerRecord(id, BoardColorRed, 0, 0, 1000)));
    m_room.settle();
    const auto before = m_room.store();

    // The client's block ends at the last id there is; most of it is used up.
    Zontra::Test::setNextAtomicId(m_room.roomId(), 0, 65535 - 5000 + 1);
    QVERIFY(classroom.takeIdBlock());
    QCOMPARE(classroom.blocks.first(), qMakePair(60536u, 65535u));
    BoardGlobalData *data = BoardGlobalData::getInstance();
    for (int i = 0; i < 4990; ++i)
        QVERIFY(data->newObjectId() != 0);

    view->setAction(BoardActionShape);
    BoardShapeFactory::setCurrentShape(BoardShapeCircle);
    QList<quint16> ids;
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    for (int i = 0; i < 12; ++i) {
        const int x = 40 + (i % 6) * 150;
        const int y = 60 + (i / 6) * 200;
        drag(view.get(), {QPoint(x, y), QPoint(x + 60, y + 60), QPoint(x + 100, y + 100)});
        ids.append(added.last().first().value<BoardStandardObject *>()->getObjectId());
        m_room.settle();
    }
    QCOMPARE(classroom.blocks.size(), 2);
    const auto next = classroom.blocks.last();
    QVERIFY(m_room.waitFor([&] {
        for (quint16 id : qAsConst(ids)) {
            if (!lastRecord<BoardShapeSyncEvent>(student, kObjectSpace | id))
                return false;
        }
        return true;
    }));
    std::set<quint16> distinct(ids.begin(), ids.end());
    QCOMPARE(int(distinct.size()), ids.size());
    int inNext = 0;
    for (quint16 id : qAsConst(ids)) {
        const bool inFirst = id > 60536;
        const bool inSecond = id > next.first && id <= next.second;
        QVERIFY2(inFirst || inSecond, qPrintable(QString::number(id)));
        QVERIFY2(!before.count(kObjectSpace | id), qPrintable(QString::number(id)));
        inNext += inSecond ? 1 : 0;
    }
    QVERIFY(inNext > 0);
    QCOMPARE(ids.first(), quint16(65527));
    // The participant's objects are as it wrote them.
    const auto after = m_room.store();
    for (quint16 id = 1; id <= 20; ++id)
        QCOMPARE(after.at(kObjectSpace | id), before.at(kObjectSpace | id));
}

namespace {

// The players the board makes in a media test are scripted, in the order made.
QList<QPointer<Test::ScriptedMediaPlayer>> g_mediaPlayers;

struct ScriptedPlayers
{
    ScriptedPlayers()
    {
        // The test entered the room before its board existed: the snapshot is over.
        BoardEventHandler::setSynchronizationFinished(true);
        g_mediaPlayers.clear();
        MediaPlayer::setMaker([](QObject *parent) {
            auto *player = new Test::ScriptedMediaPlayer(parent);
            g_mediaPlayers.append(player);
            return player;
        });
    }
    ~ScriptedPlayers() { MediaPlayer::setMaker({}); }
};

Test::ScriptedMediaPlayer *playerOf(BoardPlayerEngine *engine)
{
    return engine ? static_cast<Test::ScriptedMediaPlayer *>(engine->getPlayer()) : nullptr;
}

template<typename Record>
Record mediaRecord(quint16 id, qint32 key, qint32 pos, bool play, const QString &url)
{
    Record record;
    record.cw_id = kBoard;
    record.object_id = qint16(id);
    record.creator_id = kStudent;
    record.z = 11;
    record.pos_x = 2000;
    record.pos_y = 1000;
    record.key = key;
    record.pos = pos;
    record.time = 180;
    record.play = play;
    record.name = QStringLiteral("听力");
    record.url = url;
    return record;
}

} // namespace

// The local user's audio: inserted, played, moved by the slider and paused, each change
// a record of the room with its reason; the player's position reports go out as plain
// modifications.
void tst_BoardRoom::localMediaReachesTheRoom()
{
    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    const QString url = m_room.baseUrl() + QStringLiteral("media/reading.mp3");
    view->addMultimedia(BoardMultimediaAudio, url, QStringLiteral("课文朗读"));
    QCOMPARE(added.count(), 1);
    auto *audio =
        qobject_cast<BoardAudioMediaObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(audio);
    QVERIFY(audio->isSelected());
    const uint32_t key = kObjectSpace | audio->getObjectId();
    const auto first = awaitRecord<BoardAudioSyncEvent>(
        m_room, student, key, [](const BoardAudioSyncEvent &) { return true; });
    QVERIFY(first);
    QCOMPARE(int(first->object_type), 5);
    QCOMPARE(first->key, 0);
    QCOMPARE(first->url, url);
    QCOMPARE(first->name, QStringLiteral("课文朗读"));
    QVERIFY(!first->play);
    QCOMPARE(first->z, audio->getZ());

    emit audio->getWidget()->playButtonClicked();
    QVERIFY(awaitRecord<BoardAudioSyncEvent>(
        m_room, student, key, [](const BoardAudioSyncEvent &r) { return r.key == 2 && r.play; }));
    Test::ScriptedMediaPlayer *player =
        playerOf(view->getScene()->getMultimediaLayer()->getCurrentEngine());
    QVERIFY(player);
    player->scriptLoaded(180000);
    player->scriptPosition(4000);
    QVERIFY(
        awaitRecord<BoardAudioSyncEvent>(m_room, student, key, [](const BoardAudioSyncEvent &r) {
            return r.key == 0 && r.pos == 4 && r.time == 180 && r.play;
        }));
    emit audio->getWidget()->progressSliderDragged(30);
    QVERIFY(
        awaitRecord<BoardAudioSyncEvent>(m_room, student, key, [](const BoardAudioSyncEvent &r) {
            return r.key == 1 && r.pos == 30;
        }));
    QVERIFY(player->calls.contains(QStringLiteral("seek:30000")));
    emit audio->getWidget()->pauseButtonClicked();
    QVERIFY(awaitRecord<BoardAudioSyncEvent>(
        m_room, student, key, [](const BoardAudioSyncEvent &r) { return r.key == 2 && !r.play; }));
    QCOMPARE(player->state(), MediaPlayer::PausedState);
}

// The engine streams an audio while it downloads it into the media cache, then goes on
// from the cached file at the same second without telling anyone the medium ended.
void tst_BoardRoom::audioDownloadSwapsIn()
{
    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    const QString path = QStringLiteral("/media/Lesson.MP3");
    Test::ScriptedReply reply = Test::ScriptedReply::text(QByteArray(4096, 'a'));
    reply.delayMs = 300;
    m_room.service()->addRoute(QStringLiteral("GET"), path, reply);
    const QString url = m_room.baseUrl() + path.mid(1);
    QFile::remove(BoardPlayerEngine::cacheFileFor(url));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    // Inserted, then started.
    student.kvSet(kObjectSpace | 30101,
                  json(mediaRecord<BoardAudioSyncEvent>(30101, 0, 0, false, url)));
    student.kvSet(kObjectSpace | 30101,
                  json(mediaRecord<BoardAudioSyncEvent>(30101, 2, 0, true, url)));
    BoardMultimediaLayer *layer = view->getScene()->getMultimediaLayer();
    QVERIFY(m_room.waitFor([&] { return layer->getCurrentEngine() != nullptr; }));
    BoardPlayerEngine *engine = layer->getCurrentEngine();
    Test::ScriptedMediaPlayer *player = playerOf(engine);
    QCOMPARE(player->source(), url);
    QVERIFY(engine->isPlaying());
    QSignalSpy finished(engine, &BoardPlayerEngine::finished);
    player->scriptPosition(2000);
    QVERIFY(m_room.waitFor([&] { return player->source() == engine->getCachePath(); }));
    QCOMPARE(QFileInfo(engine->getCachePath()).size(), qint64(4096));
    QVERIFY(engine->isPlaying());
    QCOMPARE(engine->getPos(), 2);
    QCOMPARE(finished.count(), 0);
    auto *audio = qobject_cast<BoardAudioMediaObject *>(view->getEventHandler()->getObject(30101));
    QVERIFY(audio && audio->isPlaying());
    // A second engine of the same address plays the cached file.
    BoardPlayerEngine second(nullptr);
    second.setFile(url);
    QCOMPARE(playerOf(&second)->source(), engine->getCachePath());
    m_room.service()->removeRoute(QStringLiteral("GET"), path);
}

// The participant's records drive the local engine: a live seek moves it, a live
// modification keeps its position and play state, a play-state change pauses it, and the
// room's snapshot applies both position and play state.
void tst_BoardRoom::participantsMediaDrivesTheEngine()
{
    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    const QString url = m_room.baseUrl() + QStringLiteral("media/listen.mp3");
    const uint32_t key = kObjectSpace | 30201;
    const auto write = [&](qint32 mediaKey, qint32 pos, bool play) {
        const int before = classroom.liveRecords;
        student.kvSet(key, json(mediaRecord<BoardAudioSyncEvent>(30201, mediaKey, pos, play, url)));
        return m_room.waitFor([&] { return classroom.liveRecords > before; });
    };
    QVERIFY(write(0, 0, false));
    QVERIFY(write(2, 12, true));
    auto *audio = qobject_cast<BoardAudioMediaObject *>(view->getEventHandler()->getObject(30201));
    QVERIFY(audio);
    QVERIFY(audio->isVisible());
    QCOMPARE(audio->getName(), QStringLiteral("听力"));
    QCOMPARE(audio->getTime(), 180);
    // A live play-state change keeps the position.
    QCOMPARE(audio->getPos(), 0);
    BoardMultimediaLayer *layer = view->getScene()->getMultimediaLayer();
    BoardPlayerEngine *engine = layer->getCurrentEngine();
    QVERIFY(engine && engine->isPlaying());
    Test::ScriptedMediaPlayer *player = playerOf(engine);

    QVERIFY(write(1, 30, true));
    QCOMPARE(audio->getPos(), 30);
    QVERIFY(player->calls.contains(QStringLiteral("seek:30000")));
    // The player's later report of the old place does not undo the seek's record.
    player->scriptPosition(31000);
    QCOMPARE(audio->getPos(), 31);

    player->calls.clear();
    QVERIFY(write(0, 99, false));
    QCOMPARE(audio->getPos(), 31);
    QVERIFY(audio->isPlaying());
    QVERIFY(engine->isPlaying());
    QVERIFY(player->calls.isEmpty());

    QVERIFY(write(2, 77, false));
    QCOMPARE(audio->getPos(), 31);
    QVERIFY(!audio->isPlaying());
    QCOMPARE(player->state(), MediaPlayer::PausedState);

    // A client entering later takes both from the snapshot, and sends nothing meanwhile,
    // not even for its own medium whose position the snapshot sets.
    QVERIFY(write(0, 50, true));
    QVERIFY(classroom.takeIdBlock());
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    view->addMultimedia(BoardMultimediaAudio, url, QStringLiteral("自己的"));
    auto *own =
        qobject_cast<BoardAudioMediaObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(own);
    const quint16 ownId = own->getObjectId();
    own->setPos(20);
    QVERIFY(
        awaitRecord<BoardAudioSyncEvent>(m_room, student, kObjectSpace | ownId,
                                         [](const BoardAudioSyncEvent &r) { return r.pos == 20; }));
    view.reset();
    m_room.frame()->leave_room();
    m_room.settle();
    const int recordsBefore = int(student.eventsOf("kv_op_notify").size());
    auto late = Test::shownBoard(kBoard);
    QVERIFY(late);
    ClassroomStandIn again(m_room, late.get());
    QVERIFY(m_room.enter(9));
    auto *rebuilt =
        qobject_cast<BoardAudioMediaObject *>(late->getEventHandler()->getObject(30201));
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->getPos(), 50);
    QVERIFY(rebuilt->isPlaying());
    // The classroom activates the board once the snapshot is applied; a second later the
    // medium that was playing starts.
    late->activate();
    BoardMultimediaLayer *lateLayer = late->getScene()->getMultimediaLayer();
    QVERIFY(m_room.waitFor([&] { return lateLayer->getCurrentEngine() != nullptr; }, 3000));
    BoardPlayerEngine *lateEngine = lateLayer->getCurrentEngine();
    QVERIFY(lateEngine->isPlaying());
    QCOMPARE(lateEngine->getPos(), 50);
    auto *ownAgain =
        qobject_cast<BoardAudioMediaObject *>(late->getEventHandler()->getObject(ownId));
    QVERIFY(ownAgain && ownAgain->isMine());
    QCOMPARE(ownAgain->getPos(), 20);
    m_room.settle();
    QCOMPARE(int(student.eventsOf("kv_op_notify").size()), recordsBefore);
}

// Only the owner of a video opens its player window, which reaches the others as a
// record; a window that arrives as a record shows the engine of its video.
void tst_BoardRoom::playerWindowOnlyOnTheOwnersSide()
{
    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    view->addMultimedia(BoardMultimediaVideo, m_room.baseUrl() + QStringLiteral("media/lab.mp4"),
                        QStringLiteral("实验"));
    auto *video =
        qobject_cast<BoardVideoMediaObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(video);
    QVERIFY(awaitRecord<BoardVideoSyncEvent>(m_room, student, kObjectSpace | video->getObjectId(),
                                             [](const BoardVideoSyncEvent &) { return true; }));
    emit video->getWidget()->playButtonClicked();
    BoardMultimediaLayer *layer = view->getScene()->getMultimediaLayer();
    BoardPlayerMediaObject *window = layer->getPlayerObject();
    QVERIFY(window);
    const auto record =
        awaitRecord<BoardPlayerSyncEvent>(m_room, student, kObjectSpace | window->getObjectId(),
                                          [](const BoardPlayerSyncEvent &) { return true; });
    QVERIFY(record);
    QCOMPARE(int(record->object_type), 7);
    QCOMPARE(record->key, 2);
    QCOMPARE(record->mid, qint32(video->getObjectId()));
    QVERIFY(record->play);
    QCOMPARE(record->width, qint16(16320));
    QCOMPARE(record->height, qint16(9180));
    QCOMPARE(record->url, video->getPath());

    // The participant's own video, started: its window is the participant's.
    const QString theirs = m_room.baseUrl() + QStringLiteral("media/their.mp4");
    student.kvSet(kObjectSpace | 30301,
                  json(mediaRecord<BoardVideoSyncEvent>(30301, 0, 0, false, theirs)));
    student.kvSet(kObjectSpace | 30301,
                  json(mediaRecord<BoardVideoSyncEvent>(30301, 2, 0, true, theirs)));
    QVERIFY(m_room.waitFor(
        [&] { return layer->getCurrentEngine() && layer->getCurrentEngine()->getId() == 30301; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!layer->getPlayerObject());
    // Ours closed: the room hears of it, and the room handing back our earlier records
    // brings nothing back.
    const uint32_t windowKey = kObjectSpace | quint16(record->object_id);
    QVERIFY(m_room.waitFor([&] { return deletionsOf(student, windowKey) == 1; }));
    m_room.settle();
    QVERIFY(!layer->getPlayerObject());
    QVERIFY(!view->getEventHandler()->getObject(quint16(record->object_id)));
    QCOMPARE(int(m_room.store().count(windowKey)), 0);

    BoardPlayerSyncEvent theirWindow = mediaRecord<BoardPlayerSyncEvent>(30302, 2, 0, true, theirs);
    theirWindow.mid = 30301;
    theirWindow.width = 16320;
    theirWindow.height = 9180;
    student.kvSet(kObjectSpace | 30302, json(theirWindow));
    QVERIFY(m_room.waitFor([&] { return layer->getPlayerObject() != nullptr; }));
    BoardPlayerMediaObject *shown = layer->getPlayerObject();
    QCOMPARE(shown->getMediaId(), quint16(30301));
    QCOMPARE(shown->getCreatorId(), kStudent);
    QCOMPARE(playerOf(layer->getCurrentEngine())->frameSink(),
             shown->getRenderer()->getRenderer()->frameSink());
}

// The owner's video gets its snapshot from the first picture: saved in the temporary
// folder, handed to the board's owner for upload, and shared as the icon address once
// the upload is done.
void tst_BoardRoom::videoSnapshotIsUploadedAndShared()
{
    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    QVERIFY(classroom.takeIdBlock());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    QSignalSpy uploads(view.get(), &BoardView::snapshotToBeUploaded);
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    view->addMultimedia(BoardMultimediaVideo, m_room.baseUrl() + QStringLiteral("media/lab.mp4"),
                        QStringLiteral("实验"));
    auto *video =
        qobject_cast<BoardVideoMediaObject *>(added.last().first().value<BoardStandardObject *>());
    QVERIFY(video);
    QVERIFY(m_room.waitFor(
        [] { return !g_mediaPlayers.isEmpty() && g_mediaPlayers.last()->frameSink(); }));
    QPointer<Test::ScriptedMediaPlayer> snapshotPlayer = g_mediaPlayers.last();
    QVERIFY(snapshotPlayer->isMuted());
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(QColor(40, 160, 90));
    snapshotPlayer->frameSink()->presentFrame(frame);
    QVERIFY(m_room.waitFor([&] { return uploads.count() == 1; }));
    const int id = uploads.first().at(0).toInt();
    const QString file = uploads.first().at(1).toString();
    QVERIFY(file.startsWith(UserConfig::Get()->GetTempDataSaveDir()));
    QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("VideoSnapshot_")));
    QCOMPARE(QImage(file).size(), QSize(512, 288));
    QCOMPARE(video->getSnapshotPath(), file);
    // Later pictures change nothing, and the snapshot engine is gone.
    QVERIFY(m_room.waitFor([&] { return snapshotPlayer.isNull(); }));

    const QString icon = m_room.baseUrl() + QStringLiteral("files/snapshot-1.png");
    view->updateLocalPicture(id, icon);
    QCOMPARE(video->getIcon(), icon);
    QVERIFY(QFileInfo::exists(video->getCacheIconPath()));
    QVERIFY(awaitRecord<BoardVideoSyncEvent>(
        m_room, student, kObjectSpace | video->getObjectId(),
        [&](const BoardVideoSyncEvent &r) { return r.icon == icon; }));
}

void tst_BoardRoom::mediaAddressRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    const QString service = m_room.baseUrl();
    // Nothing here may reach beyond the loopback: the web addresses are the local
    // service's, or a closed port.
    QTest::newRow("http, the local service") << service + "media/a.mp3" << true;
    QTest::newRow("https, capitals") << "HTTPS://127.0.0.1:9/v.mp4" << true;
    QTest::newRow("courseware cache") << UserConfig::Get()->GetCWSaveDir() + "abc.png" << true;
    QTest::newRow("media cache") << GlobalConfig::GetInstance()->GetMediaCacheDir() + "//0123.media"
                                 << true;
    QTest::newRow("out of the cache by ..")
        << UserConfig::Get()->GetCWSaveDir() + "../../../../etc/passwd" << false;
    QTest::newRow("other path") << "/etc/passwd" << false;
    QTest::newRow("relative path") << "a.mp3" << false;
    QTest::newRow("file url") << "file:///etc/passwd" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1:9/a.mp3" << false;
    QTest::newRow("empty") << "" << false;
}

// Addresses in the participants' media records are opened only when they are web
// addresses or files in this client's own caches.
void tst_BoardRoom::mediaAddressRule()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(BoardEventHandler::isAcceptedMediaAddress(address), accepted);
    if (address.isEmpty())
        return;

    ScriptedPlayers players;
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    ClassroomStandIn classroom(m_room, view.get());
    Participant &student = m_room.participant(kStudent, 6, "小明");
    BoardVideoSyncEvent record = mediaRecord<BoardVideoSyncEvent>(30401, 2, 0, true, address);
    record.icon = address;
    student.kvSet(kObjectSpace | 30401, json(record));
    QVERIFY(m_room.waitFor([&] { return classroom.liveRecords == 1; }));
    auto *video = qobject_cast<BoardVideoMediaObject *>(view->getEventHandler()->getObject(30401));
    QVERIFY(video);
    QCOMPARE(video->getPath(), accepted ? address : QString());
    const bool iconTaken = !video->getIcon().isEmpty() || !video->getSnapshotPath().isEmpty();
    QCOMPARE(iconTaken, accepted);
    for (const auto &player : qAsConst(g_mediaPlayers)) {
        if (player)
            QCOMPARE(player->source() == address, accepted);
    }
}

void tst_BoardRoom::videoIconCacheNames_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tail");
    QTest::newRow("suffix") << "http://127.0.0.1:9/pic/a.b/snap.png"
                            << ".png";
    QTest::newRow("no dot: the whole name") << "http://127.0.0.1:9/pic/snapshot"
                                            << "snapshot";
    QTest::newRow("scheme in capitals") << "HTTPS://127.0.0.1:9/pic/snap.jpeg"
                                        << ".jpeg";
}

// A video's icon address is kept in the courseware folder under the MD5 of the address.
void tst_BoardRoom::videoIconCacheNames()
{
    QFETCH(QString, icon);
    QFETCH(QString, tail);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    auto *video = new BoardVideoMediaObject(view->getScene()->getMultimediaLayer());
    video->setCreatorId(kStudent);
    QSignalSpy snapshotted(video, &BoardVideoMediaObject::snapshotted);
    video->setIcon(icon);
    QCOMPARE(video->getIcon(), icon);
    QCOMPARE(snapshotted.count(), 0);
    const QByteArray text = QUrl(icon).toString().toUtf8();
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
    QCOMPARE(video->getCacheIconPath(), UserConfig::Get()->GetCWSaveDir() + md5 + tail);
}
