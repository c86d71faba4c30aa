/*
 * Puts one whiteboard into a running test room and checks the results on the board's scene, with a
 * second participant, and in the file store and the local picture cache. Each test first hands out
 * a block of object ids, shows the board and then works it with the mouse, the keyboard or
 * addPicture. Two signals mark an object's progress: elementAdded when it appears on the scene,
 * and created once it can be announced to the room. Recognised strokes and pictures with an
 * address get there at once, while a local picture waits until updateLocalPicture reports where
 * its upload ended up.
 */
#include "Base/InstallSettings.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardLineShapeObject.h"
#include "ClassroomWindow/Board/BoardRectangleShapeObject.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureLoader.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Recognizer/RecognizerPlugin.h"
#include "ClassroomWindow/Canvas/Recognizer/RecognizerResult.h"
#include "Common/FileSystemUploader.h"
#include "FileStore.h"
#include "GraphEventBytes.h"
#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "ShownBoard.h"
#include "UserConfig.h"
#include "ZontraTestControl.h"
#include "tst_boardroom.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace LS;
using GraphBytes::get;
using Zontra::Test::Participant;

namespace {

// User id of the second participant. It also serves as the creator of the received picture, which
// makes that picture somebody else's.
const uint32_t kStudent = 20001;
const short kBoard = 1;

// Draws with the mouse and rests before letting go, as a person does who wants a shape.
void drawAndRest(QWidget *view, BoardWritingLayer *layer, const QVector<QPoint> &points)
{
    // The events go to the native window, so they take Qt's usual route through the view to the
    // scene.
    QWindow *window = view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, points.first());
    // Starts at 1 because the press has already used the first point.
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(window, points.at(i));
    // The release has to wait until the scheduled recognition has run, or the stroke would end
    // without the rest. On a timeout the macro returns from this helper alone: the release is
    // skipped and the caller goes on to its own checks.
    QTRY_VERIFY_WITH_TIMEOUT(!layer->isRecognitionScheduled(), 3000);
    QTest::mouseRelease(window, Qt::LeftButton, {}, points.last());
}

// The erasures of the board's strokes that a participant received, as stroke ids.
QList<quint64> erasuresOf(const Participant &participant)
{
    QList<quint64> erased;
    for (const Participant::Event &event : participant.eventsOf("graph_data")) {
        const QByteArray bytes(event.data.data(), int(event.data.size()));
        // A first byte of 12 picks out the erasures. The stroke id is eight bytes at offset 4, so
        // a message needs 4 + 8 = 12 bytes before it may be read.
        if (bytes.size() >= 12 && get<quint8>(bytes, 0) == 12)
            erased.append(get<quint64>(bytes, 4));
    }
    return erased;
}

// Pointer positions every `step` pixels along the corners, the last one a pixel past the
// end: a smooth stroke runs through the middles of its moves, so it then ends on the
// last corner.
QVector<QPoint> along(const QVector<QPoint> &corners, int step = 20)
{
    // Needs at least two corners, since the last leg gives the direction of the extra point. (100,
    // 300) to (300, 300) is 200 long and gives ten steps: 120, 140 and so on up to 300, then the
    // extra point at 301.
    QVector<QPoint> points{corners.first()};
    for (int i = 1; i < corners.size(); ++i) {
        const QPoint from = corners.at(i - 1);
        const QPoint to = corners.at(i);
        // A leg shorter than `step` would come out as 0 steps and lose its corner; with at least 1
        // the corner itself is still added.
        const int steps = qMax(1, int(QLineF(from, to).length()) / step);
        for (int k = 1; k <= steps; ++k)
            points.append(from + (to - from) * k / steps);
    }
    const QPoint last = corners.last() - corners.at(corners.size() - 2);
    // One pixel further in the sign of the last leg, per axis. A box closed by going up from (100,
    // 200) to (100, 100) ends on (100, 99).
    points.append(corners.last() + QPoint(last.x() > 0   ? 1
                                          : last.x() < 0 ? -1
                                                         : 0,
                                          last.y() > 0   ? 1
                                          : last.y() < 0 ? -1
                                                         : 0));
    return points;
}

// Compares each axis by itself, so the tolerance describes a square around the point, its edge
// included.
bool near(const QPointF &a, const QPointF &b, qreal tolerance)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// Encodes in memory, so that the test holds the very bytes it needs for the file, its size, its
// MD5 sum and the later comparisons.
QByteArray pngBytes(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// True only if the whole content was accepted; a short write counts as a failure. The file is
// closed when the function returns.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, which fails a comparison with real content just as
// wrong bytes would.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the object out of the latest elementAdded signal. Null if there was no signal, or if the
// last object is not a picture, so callers check before use.
BoardPictureObject *lastPicture(const QSignalSpy &added)
{
    return added.isEmpty() ? nullptr
                           : qobject_cast<BoardPictureObject *>(
                                 added.last().first().value<BoardStandardObject *>());
}

} // namespace

// Stroke ids are predictable here: the writer's strokes count from 1 in the upper 32 bits and the
// writer's id fills the lower 32. The three strokes that become objects are therefore 1, 2 and 3.
void tst_BoardRoom::recognisedStrokesBecomeObjects()
{
    routeGraphEvents();
    // With the test model the recogniser also knows rectangles.
    const QString modelFolder = RecognizerPlugin::modelFolder();
    QVERIFY(QDir().mkpath(modelFolder));
    // QFile::copy refuses to overwrite, so a copy left from an earlier run has to go first. The
    // result is not checked, as there may be nothing to remove.
    QFile::remove(modelFolder + "shape.tflite");
    QVERIFY(QFile::copy(QStringLiteral(LS_RECOGNIZER_MODEL_DIR "/class1/shape.tflite"),
                        modelFolder + "shape.tflite"));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    // The first object made from this block gets id 1001, as checked on the line below.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(1000, 2000);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = scene->getWritingLayer();
    QVERIFY(layer->hasRecognizer());
    QList<BoardStandardObject *> announced;
    // The scene and its objects may outlive this function; `announced` does not.
    QObject scope;
    // elementAdded is where each new object can be hooked; the list itself grows on created, so it
    // holds just those that were announced. `object` is captured by value, as the parameter is
    // gone by then.
    connect(scene, &BoardScene::elementAdded, &scope, [&](BoardStandardObject *object) {
        connect(object, &BoardStandardObject::created, &scope,
                [&announced, object] { announced.append(object); });
    });
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    const quint64 self = m_room.uid();

    // A straight stroke held still becomes a line; the stroke is erased for everyone.
    drawAndRest(view.get(), layer, along({{100, 300}, {300, 300}}));
    QCOMPARE(announced.size(), 1);
    auto *line = dynamic_cast<BoardLineShapeObject *>(announced.first());
    QVERIFY(line);
    QCOMPARE(line->getType(), int(BoardShapeLine));
    QCOMPARE(line->getObjectId(), quint16(1001));
    QCOMPARE(line->getCreatorId(), quint32(self));
    QCOMPARE(line->getBorderWidth(), 4);
    QCOMPARE(line->getBorderColor(), BoardGlobalData::getInstance()->getWritingColor());
    // 960 pixels show 1920 layer units.
    const QVector<QPointF> ends = line->getPoints();
    // Pixels double into layer units: (100, 300) becomes (200, 600) and (300, 300) becomes (600,
    // 600). The tolerance of 4 units is two pixels on the screen.
    QVERIFY(near(ends.first(), QPointF(200, 600), 4) && near(ends.last(), QPointF(600, 600), 4));
    const quint64 lineStroke = quint64(1) << 32 | self;
    // The stroke leaves the own layer at once, while its erasure has to travel through the room
    // and is waited for.
    QVERIFY(!layer->getUnit(lineStroke));
    QVERIFY(m_room.waitFor([&] { return erasuresOf(student).contains(lineStroke); }));

    // A closed box becomes a rectangle.
    drawAndRest(view.get(), layer,
                along({{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}}));
    QCOMPARE(announced.size(), 2);
    auto *rectangle = dynamic_cast<BoardRectangleShapeObject *>(announced.last());
    QVERIFY(rectangle);
    const QVector<QPointF> corners = rectangle->getPoints();
    // A rectangle is described by two opposite corners, top-left first. The fit to a hand-drawn
    // box is looser than for a line, hence 12 units, or six pixels.
    QVERIFY(near(corners.first(), QPointF(200, 200), 12) &&
            near(corners.last(), QPointF(600, 400), 12));
    const quint64 boxStroke = quint64(2) << 32 | self;
    QVERIFY(m_room.waitFor([&] { return erasuresOf(student).contains(boxStroke); }));

    // An answer with a sticker code: a heart in the stroke's colour where the stroke was.
    BoardGlobalData::getInstance()->setWritingColor(castToColor(BoardColorRed));
    QWindow *window = view->windowHandle();
    // From here the recogniser is left out: the answer is handed over by the test while the button
    // is still down, because replaceActiveStroke works on the stroke being drawn.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(500, 300));
    QTest::mouseMove(window, QPoint(560, 340));
    QTest::mouseMove(window, QPoint(620, 300));
    RecognizerResult heart;
    heart.type = 102;
    QVERIFY(layer->replaceActiveStroke(heart));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(620, 300));
    QCOMPARE(announced.size(), 3);
    auto *sticker = qobject_cast<BoardStickerObject *>(announced.last());
    QVERIFY(sticker);
    QCOMPARE(sticker->getType(), int(BoardStickerObject::Heart));
    QCOMPARE(sticker->getColor(), castToColor(BoardColorRed));
    // The stroke spans x 500 to 620 and y 300 to 340 in pixels, so its top-left corner (500, 300)
    // is (1000, 600) in layer units.
    QVERIFY(near(sticker->pos(), QPointF(1000, 600), 2));
    const quint64 heartStroke = quint64(3) << 32 | self;
    QVERIFY(m_room.waitFor([&] { return erasuresOf(student).contains(heartStroke); }));
    // The three strokes have been replaced, and the release after the replacement has not brought
    // the last one back.
    QCOMPARE(layer->getUnitCount(), 0);

    // A code of no known kind leaves the stroke as it is; so does a lack of object ids.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 450));
    QTest::mouseMove(window, QPoint(200, 450));
    RecognizerResult unknown;
    unknown.type = 104;
    QVERIFY(!layer->replaceActiveStroke(unknown));
    // Takes the block of ids away, so that the next answer fails for that reason alone: its type
    // and its two vertices are in order.
    BoardGlobalData::getInstance()->reset();
    RecognizerResult lineAnswer;
    lineAnswer.type = BoardShapeLine;
    lineAnswer.vertices = {QPointF(200, 900), QPointF(400, 900)};
    QVERIFY(!layer->replaceActiveStroke(lineAnswer));
    // After both refusals the release ends the stroke in the usual way, and it stays as the one
    // unit on the layer.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(200, 450));
    QCOMPARE(layer->getUnitCount(), 1);
    QCOMPARE(announced.size(), 3);

    view.reset();
    // The model was put there by this test; without the removal, later tests would find a
    // recogniser that knows rectangles.
    QFile::remove(modelFolder + "shape.tflite");
}

// A local picture is visible from its file right away but stays unannounced, since others could
// not fetch it. The id from addPicture ties it to its upload, and updateLocalPicture with that id
// supplies the address, fills the cache and sends created once.
void tst_BoardRoom::localPictureIsAnnouncedAfterItsUpload()
{
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(1000, 2000);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    QTemporaryDir dir;
    // A name outside ASCII takes the upload, the store's key and the address through their
    // encodings.
    const QString local = dir.filePath(QStringLiteral("黑板图.png"));
    const QByteArray content = pngBytes(QSize(200, 100), QColor(QStringLiteral("#48BD32")));
    QVERIFY(writeFile(local, content));
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);
    const int id = view->addPicture(local);
    QVERIFY(id > 0);
    BoardPictureObject *picture = lastPicture(added);
    QVERIFY(picture && picture->isOk());
    QSignalSpy created(picture, &BoardStandardObject::created);
    QVERIFY(!picture->isPrepared());

    // The owner of the board uploads the file into the drive ...
    UploadFileInfoItem item(local, QStringLiteral("/board/黑板图.png"), content.size());
    // The sum is given as lower-case hex over the same bytes that were written to the file.
    item.setMd5(
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    QVERIFY(uploader);
    int percent = 0;
    // Context of the connection below. The uploader outlives this function, and the lambda writes
    // to a local variable; the connection ends with this object, which is destroyed before
    // `percent`.
    QObject receiver;
    connect(uploader, &FileSystemUploader::signal_fileUploadProgress, &receiver,
            [&](const QString &path, int ratio) {
                // The uploader is shared, so progress of other files is left aside.
                if (path == local)
                    percent = ratio;
            });
    // The item is passed by address and lives on this stack; the wait for 100 percent keeps it in
    // place while the upload runs.
    QVERIFY(uploader->uploadFile(std::to_string(m_room.uid()), &item));
    QTRY_COMPARE_WITH_TIMEOUT(percent, 100, 30000);
    // The store's key is the remote path with its slashes turned into underscores: /board/ and the
    // name become _board_ and the name.
    const QString key = QStringLiteral("_board_黑板图.png");
    QCOMPARE(readFile(m_room.fileStore()->storedFile(key)), content);
    const QString url = m_room.baseUrl() + QStringLiteral("files/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(key));

    // ... and reports its address: the picture is cached under it and announced.
    QCOMPARE(created.count(), 0);
    view->updateLocalPicture(id, url);
    QCOMPARE(created.count(), 1);
    QVERIFY(picture->isPrepared());
    QCOMPARE(picture->getCloudPath(), url);
    const QString cached = picture->getLoader()->getCacheFilePath();
    QVERIFY(cached.startsWith(UserConfig::Get()->GetCWSaveDir()));
    // Equal to the last byte, so the cache holds the file itself and not a picture encoded again.
    QCOMPARE(readFile(cached), content);
    QVERIFY(!BoardScene::isUploadPending(id));
    // Reporting the same upload twice must not announce the picture twice; the id is no longer
    // pending.
    view->updateLocalPicture(id, url);
    QCOMPARE(created.count(), 1);

    // A receiver of its record finds the file in the cache: shown at once, no download.
    auto *received = new BoardPictureObject(view->getScene()->getObjectLayer());
    received->setCreatorId(kStudent);
    received->setProperties(QPointF(100, 100), QSizeF(100, 50), 90);
    received->show();
    received->setCloudPath(url);
    // Asked without returning to the event loop in between, so the image can only have come from
    // the disk.
    QVERIFY(received->isOk());
    QCOMPARE(received->getImage().getSize(), QSize(100, 200)); // turned by the record's angle
    // Unlike a picture the local user adds, one that arrives from the room does not take the
    // selection.
    QVERIFY(!received->isSelected());

    // The served copy is the same file the service holds.
    auto *fromCloud = new BoardPictureObject(view->getScene()->getObjectLayer());
    // With the cached file gone before the address is set, the picture has to be downloaded, and
    // the download puts the file back under the same path.
    QFile::remove(cached);
    fromCloud->setProperties(QPointF(0, 0), QSizeF(200, 100), 0);
    fromCloud->show();
    fromCloud->setCloudPath(url);
    QTRY_VERIFY_WITH_TIMEOUT(fromCloud->isOk(), 10000);
    QCOMPARE(readFile(cached), content);
}

// An address needs no upload, so addPicture returns 0 instead of an id and the picture is prepared
// at once. Its image follows later, or not at all if the download fails.
void tst_BoardRoom::cloudPicturesAndDownloadErrors()
{
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(1000, 2000);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    QSignalSpy added(view->getScene(), &BoardScene::elementAdded);

    // A picture of the demo drive: announced at once, drawn once downloaded.
    const QString url = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");
    QCOMPARE(view->addPicture(url), 0);
    BoardPictureObject *picture = lastPicture(added);
    QVERIFY(picture);
    QVERIFY(picture->isPrepared());
    QTRY_VERIFY_WITH_TIMEOUT(picture->isOk(), 10000);
    // The cache path depends on the folder and the address alone, so it can be worked out without
    // the loader and compared with what the loader uses.
    const QString cached =
        BoardPictureLoader::cacheFilePath(UserConfig::Get()->GetCWSaveDir(), QUrl(url));
    QCOMPARE(picture->getLoader()->getCacheFilePath(), cached);
    QCOMPARE(QImage(cached).size(), picture->getImage().getSize());
    QVERIFY(picture->getSize().width() > 0);
    QVERIFY(picture->isSelected() && picture->getToolBar());

    // A file the service does not have: an empty picture that keeps its record data.
    const QString missing = m_room.baseUrl() + QStringLiteral("cdn/drive/没有.png");
    // Has to be registered before the download starts. Qt Test also fails the function if the
    // expected message never comes.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^\\[Board\\] Download Picture Error! ")));
    QCOMPARE(view->addPicture(missing), 0);
    BoardPictureObject *empty = lastPicture(added);
    QVERIFY(empty && empty != picture);
    // Attached after addPicture has returned, which is early enough: the error is delivered by the
    // event loop that wait() runs.
    QSignalSpy failed(empty->getLoader(), &BoardPictureLoader::loadedError);
    QVERIFY(failed.wait(10000));
    QVERIFY(!empty->isOk());
    QVERIFY(empty->scene());
    QCOMPARE(empty->getCloudPath(), missing);
    // An answer that is an error leaves no file behind, so a later attempt does not mistake it for
    // a cached picture.
    QVERIFY(!QFile::exists(empty->getLoader()->getCacheFilePath()));
    QVERIFY(empty->rect().isEmpty());
}

// Three ways for a picture to disappear before its upload ends. Each must drop the pending id, and
// the late report must then do nothing.
void tst_BoardRoom::pictureRemovedWhileItsUploadRuns()
{
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(1000, 2000);
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("upload.png"));
    QVERIFY(writeFile(local, pngBytes(QSize(80, 60), Qt::red)));
    const QString url = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");
    QSignalSpy added(scene, &BoardScene::elementAdded);
    QSignalSpy removed(scene, &BoardScene::elementRemoved);

    // Deleted by the user: the upload's end finds nobody.
    const int deleted = view->addPicture(local);
    // A QPointer turns null when the picture is destroyed, so it can be asked about after the
    // removal.
    QPointer<BoardPictureObject> first = lastPicture(added);
    QVERIFY(first && first->isSelected());
    QSignalSpy firstCreated(first.data(), &BoardStandardObject::created);
    // The scene deletes on the release of the key. The event goes straight to the scene, whatever
    // has the keyboard focus.
    QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(scene, &del);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!BoardScene::isUploadPending(deleted));
    view->updateLocalPicture(deleted, url);
    QCOMPARE(firstCreated.count(), 0);

    // Removed by another participant, then gone for good.
    const int remote = view->addPicture(local);
    QPointer<BoardPictureObject> second = lastPicture(added);
    QVERIFY(second);
    // The query makes this a different address with a cache name of its own. The plain one may be
    // cached already by another test, which would spoil the check for a missing file.
    const QString secondCache = BoardPictureLoader::cacheFilePath(
        UserConfig::Get()->GetCWSaveDir(), QUrl(url + QStringLiteral("?second")));
    scene->removeElement(second);
    QVERIFY(!BoardScene::isUploadPending(remote));
    // Objects given to deleteLater die only when the event loop gets to them; this does it now, so
    // that the report below meets a picture that is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    view->updateLocalPicture(remote, url + QStringLiteral("?second"));
    QVERIFY(!QFile::exists(secondCache));

    // The board itself ends before the upload does.
    const int orphan = view->addPicture(local);
    QVERIFY(BoardScene::isUploadPending(orphan));
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!BoardScene::isUploadPending(orphan));
    // The function is static and needs no board. With scene and picture gone, returning without
    // touching either is the whole check.
    BoardScene::updateLocalPicture(orphan, url);
}
