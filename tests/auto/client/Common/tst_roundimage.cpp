/*
 * Checks the round picture label and the scaling task behind it. A picture file goes to a task,
 * which cuts the centred square, scales it and reports an image with its cache key; the label then
 * shows the picture clipped to a circle or rounded rectangle, with an optional border. Three
 * places hold shared state: the pictures written once to a temporary directory, the process-wide
 * pixmap cache, and the set of paths that failed to load. Some cases run a task directly, others
 * let a thread pool run it and turn the event loop until the result arrives.
 */
#include "Common/ImageScalingTask.h"
#include "Common/LoadFailedImageSet.h"
#include "Common/RoundImgLabel.h"

#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace LS;

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// The label as it appears on screen, over a transparent background.
QImage shown(QWidget *label)
{
    // An alpha channel and a transparent start matter here: with DrawChildren as the sole flag,
    // the window background is not drawn, so pixels the label leaves alone keep alpha 0. The clip
    // cases depend on that.
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colour bands across the long side: the centred square lies wholly in the middle band.
QImage banded(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const bool landscape = size.width() > size.height();
    const int longSide = landscape ? size.width() : size.height();
    const int shortSide = landscape ? size.height() : size.width();
    // For 800 x 600 the margin is (800 - 600) / 2 = 100, so the bands start at 0, 100 and 700 and
    // the middle one is 600 wide, exactly the centred square.
    const int margin = (longSide - shortSide) / 2;
    const QColor bands[] = {Qt::red, Qt::green, Qt::blue};
    const int starts[] = {0, margin, margin + shortSide, longSide};
    for (int i = 0; i < 3; ++i) {
        // Taking each length from the next start leaves no gap: the image is never filled
        // beforehand, so the three bands must cover every pixel. With an odd difference the last
        // band takes the extra pixel.
        const int len = starts[i + 1] - starts[i];
        const QRect r = landscape ? QRect(starts[i], 0, len, size.height())
                                  : QRect(0, starts[i], size.width(), len);
        p.fillRect(r, bands[i]);
    }
    return image;
}

} // namespace

// Each private slot is a test case, run in the order declared. A slot ending in _data fills the
// table for the case of the same name, which then runs once per row.
class tst_RoundImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cacheKey_data();
    void cacheKey();
    void taskCutsCentredSquare_data();
    void taskCutsCentredSquare();
    void failedLoadIsRecorded_data();
    void failedLoadIsRecorded();
    void taskEndsOnItsOwnThread_data();
    void taskEndsOnItsOwnThread();
    void labelPreparesTwiceItsSize();
    void clipShape_data();
    void clipShape();
    void lastRequestWins();
    void emptyPathKeepsPicture();
    void cutRoundImage();

private:
    // Builds the path without looking at the disk, so it also serves for names such as missing.png
    // that no case creates.
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Lives as long as the test object and deletes its files with it; the cases read the pictures
    // and do not change them.
    QTemporaryDir m_dir;
};

void tst_RoundImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage blue(64, 64, QImage::Format_RGB32);
    blue.fill(Blue);
    QVERIFY(blue.save(file(QStringLiteral("blue.png"))));
    QVERIFY(banded(QSize(800, 600)).save(file(QStringLiteral("landscape.png"))));
    QVERIFY(banded(QSize(600, 800)).save(file(QStringLiteral("portrait.png"))));
    // Plain text under a picture's name: the file exists and opens, but decoding it must fail. It
    // is flushed and closed when the local QFile goes out of scope.
    QFile text(file(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
}

void tst_RoundImage::init()
{
    // Runs before every data row as well as every case. The cache outlives a label, so without
    // this a picture cached by one case would be found at once by the next and the loading path
    // would go untested.
    QPixmapCache::clear();
}

void tst_RoundImage::cacheKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("key");

    QTest::newRow("round 40 label")
        << QStringLiteral("/p/a.png") << QSize(80, 80) << QStringLiteral("/p/a.png_80_80");
    QTest::newRow("wide label") << QStringLiteral("/p/a b.jpg") << QSize(200, 120)
                                << QStringLiteral("/p/a b.jpg_200_120");
    // A size of zero still gives a well-formed key.
    QTest::newRow("no size yet") << QStringLiteral("x") << QSize(0, 0) << QStringLiteral("x_0_0");
}

void tst_RoundImage::cacheKey()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QTEST(ImageScalingTask::cacheKey(path, size), "key");
}

void tst_RoundImage::taskCutsCentredSquare_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("resultSize");

    // The result is a square on the longer side of the target: 200 x 120 gives 200 x 200. The
    // source's 600 x 600 middle is scaled to that, so the label's shape does not decide the cut.
    QTest::newRow("landscape into a wide label")
        << QStringLiteral("landscape.png") << QSize(200, 120) << QSize(200, 200);
    QTest::newRow("portrait into a tall label")
        << QStringLiteral("portrait.png") << QSize(60, 90) << QSize(90, 90);
    QTest::newRow("landscape into a square")
        << QStringLiteral("landscape.png") << QSize(80, 80) << QSize(80, 80);
}

void tst_RoundImage::taskCutsCentredSquare()
{
    QFETCH(QString, name);
    QFETCH(QSize, target);
    QFETCH(QSize, resultSize);

    ImageScalingTask task(file(name), target);
    // The task is a local variable, so nothing else may delete it.
    task.setAutoDelete(false);
    QSignalSpy finished(&task, &ImageScalingTask::taskFinished);
    // Called directly and not through a pool, so the signal must have reached the spy by the time
    // this returns, with no event loop involved.
    task.run();
    QCOMPARE(finished.count(), 1);

    const QImage result = finished.at(0).at(0).value<QImage>();
    QCOMPARE(finished.at(0).at(1).toString(), ImageScalingTask::cacheKey(file(name), target));
    QCOMPARE(result.size(), resultSize);
    // Only the middle band survives the cut, right up to the edges.
    const int last = resultSize.width() - 1;
    // The four corners and the centre. A cut that sat off centre would bring red or blue in at one
    // edge, and so at two of these corners.
    for (const QPoint &p : {QPoint(0, 0), QPoint(last, last), QPoint(last / 2, last / 2),
                            QPoint(0, last), QPoint(last, 0)})
        QCOMPARE(QColor(result.pixel(p)), QColor(Qt::green));
}

void tst_RoundImage::failedLoadIsRecorded_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.png");
    QTest::newRow("not a picture") << QStringLiteral("notes.png");
}

void tst_RoundImage::failedLoadIsRecorded()
{
    QFETCH(QString, name);

    const QString path = file(name);
    // The set is static and remembers paths across cases, so this needs a path that has not failed
    // before. The threading case uses absent.png, a different name, for its own failure.
    QVERIFY(!LoadFailedImageSet::isLoadFailedImage(path));
    ImageScalingTask task(path, QSize(80, 80));
    task.setAutoDelete(false);
    QSignalSpy finished(&task, &ImageScalingTask::taskFinished);
    QSignalSpy failed(&task, &ImageScalingTask::taskFailed);
    task.run();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(LoadFailedImageSet::isLoadFailedImage(path));
    // Failures are recorded by path: a good file in the same directory stays out of the set.
    QVERIFY(!LoadFailedImageSet::isLoadFailedImage(file(QStringLiteral("blue.png"))));
}

void tst_RoundImage::taskEndsOnItsOwnThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fate"); // what happens between the pool's run and delivery
    QTest::addColumn<QString>("expected");

    QTest::newRow("scaled") << QStringLiteral("blue.png") << QString()
                            << QStringLiteral("finished");
    QTest::newRow("not loaded") << QStringLiteral("absent.png") << QString()
                                << QStringLiteral("failed");
    QTest::newRow("receiver gone first")
        << QStringLiteral("blue.png") << QStringLiteral("receiver") << QString();
    // As when the application ends with the result still queued.
    QTest::newRow("queue dropped first")
        << QStringLiteral("blue.png") << QStringLiteral("queue") << QString();
}

// Receivers on the interface thread come and go while pictures are scaled: the task's signal
// is emitted on that thread, never on the pool's, and the task is freed whatever happens.
void tst_RoundImage::taskEndsOnItsOwnThread()
{
    QFETCH(QString, name);
    QFETCH(QString, fate);
    QFETCH(QString, expected);

    auto *task = new ImageScalingTask(file(name), QSize(16, 16));
    // Turns null when the task is destroyed, which lets the test see the release without touching
    // a dangling pointer.
    QPointer<ImageScalingTask> alive(task);
    // Serves as the context object of the two connections below: they run on its thread and are
    // cut when it is deleted.
    auto *receiver = new QObject;
    QStringList heard;
    QList<QThread *> threads;
    connect(task, &ImageScalingTask::taskFinished, receiver, [&](QImage image, QString) {
        // The 64 x 64 source is already square, so a target of 16 x 16 must come back at just that
        // size.
        heard << (image.size() == QSize(16, 16) ? "finished" : "finished without a picture");
        threads << QThread::currentThread();
    });
    connect(task, &ImageScalingTask::taskFailed, receiver, [&] {
        heard << "failed";
        threads << QThread::currentThread();
    });
    // Every signal from the pool's thread is seen here, whether or not the receiver lives.
    QList<QThread *> emitters;
    // With no context object the function runs on whichever thread emits the signal, so the
    // current thread here is the emitter's.
    connect(task, &ImageScalingTask::taskFinished, [&] { emitters << QThread::currentThread(); });
    connect(task, &ImageScalingTask::taskFailed, [&] { emitters << QThread::currentThread(); });

    QThreadPool::globalInstance()->start(task);
    // Blocks without handling this thread's events. When it returns the pool is done, but anything
    // posted to this thread is still queued, and that is the moment at which the fate is applied.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    if (fate == "receiver")
        delete receiver;
    else if (fate == "queue" && alive)
        QCoreApplication::removePostedEvents(task);

    // Turns the event loop, which delivers what is queued, until the task is gone. The lambdas
    // hold references to locals, so the test must not end while a delivery is still possible.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    // One more pass, so that a late second delivery would still be heard.
    QCoreApplication::processEvents();
    // The join also catches repeats: two deliveries would read "finished,finished". The rows with
    // an empty expectation demand silence.
    QCOMPARE(heard.join(','), expected);
    for (QThread *thread : threads + emitters)
        QCOMPARE(thread, QThread::currentThread());
    // The "receiver" row has already deleted it above.
    if (fate != "receiver")
        delete receiver;
}

void tst_RoundImage::labelPreparesTwiceItsSize()
{
    RoundImgLabel label;
    label.resize(40, 40);
    QCOMPARE(label.objectName(), QStringLiteral("RoundImgLabel"));
    const QString path = file(QStringLiteral("blue.png"));
    label.SetImgPath(path);

    QPixmap cached;
    // Spelled out instead of calling cacheKey, so the test pins the doubled size, 40 to 80, and
    // the key's form independently.
    const QString key = path + QStringLiteral("_80_80");
    QTRY_VERIFY_WITH_TIMEOUT(QPixmapCache::find(key, &cached), 5000);
    QCOMPARE(cached.size(), QSize(80, 80));
    // The pixmap keeps its 80 x 80 pixels in a 40 x 40 label; scaled contents shrink it when
    // painting.
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(80, 80));
    QVERIFY(label.hasScaledContents());

    // A second label of that size paints at once from the cache.
    RoundImgLabel second;
    second.resize(40, 40);
    second.SetImgPath(path);
    // No event is handled since the path was set, so a queued result could not have arrived: the
    // picture can come from the cache alone.
    QVERIFY(!second.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(shown(&second).pixelColor(20, 20), Blue);
}

void tst_RoundImage::clipShape_data()
{
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("ry");
    QTest::addColumn<int>("border");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QColor>("expected"); // invalid: transparent

    // A default QColor is invalid, which the test reads as "must be fully transparent".
    const QColor none;
    QTest::newRow("circle: corner") << -1 << -1 << 0 << QPoint(0, 0) << none;
    // The centre of pixel (3, 3) lies about 23.3 from the label's centre, beyond the radius of 20.
    // With corners of radius 4 the same pixel is inside, so it tells the two shapes apart.
    QTest::newRow("circle: inside the corner square") << -1 << -1 << 0 << QPoint(3, 3) << none;
    QTest::newRow("circle: centre") << -1 << -1 << 0 << QPoint(20, 20) << Blue;
    QTest::newRow("circle: top middle") << -1 << -1 << 0 << QPoint(20, 1) << Blue;
    // One radius of zero is enough for the full circle, whatever the other says.
    QTest::newRow("zero radius is a circle") << 0 << 4 << 0 << QPoint(3, 3) << none;
    QTest::newRow("rounded: corner") << 4 << 4 << 0 << QPoint(0, 0) << none;
    QTest::newRow("rounded: inside the corner square") << 4 << 4 << 0 << QPoint(3, 3) << Blue;
    QTest::newRow("rounded: top middle") << 4 << 4 << 0 << QPoint(20, 0) << Blue;
    QTest::newRow("rounded: border") << 4 << 4 << 4 << QPoint(20, 0) << Red;
    QTest::newRow("rounded: inside the border") << 4 << 4 << 4 << QPoint(20, 2) << Blue;
    // The ring follows the circle, also away from where it touches the label's edges.
    QTest::newRow("circle: border at the top") << -1 << -1 << 12 << QPoint(20, 1) << Red;
    // About 18.4 from the centre, so 1.6 inside the edge and within the ring. The pixel in the
    // next row is about 14.2 from the centre, past the ring's inner side.
    QTest::newRow("circle: border on the diagonal") << -1 << -1 << 12 << QPoint(33, 7) << Red;
    QTest::newRow("circle: inside the border") << -1 << -1 << 12 << QPoint(30, 10) << Blue;
}

void tst_RoundImage::clipShape()
{
    QFETCH(int, rx);
    QFETCH(int, ry);
    QFETCH(int, border);
    QFETCH(QPoint, pos);
    QFETCH(QColor, expected);

    RoundImgLabel label;
    label.resize(40, 40);
    label.setRound(rx, ry);
    // Set before any picture is there: it applies at the first paint.
    label.drawBorder(Red, border);
    label.SetImgPath(file(QStringLiteral("blue.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);

    const QColor actual = shown(&label).pixelColor(pos);
    if (!expected.isValid()) {
        QCOMPARE(actual.alpha(), 0);
        return;
    }
    // Edge pixels may be smoothed, so nearly opaque is enough here, whereas a clear pixel above
    // must have alpha exactly 0.
    QVERIFY2(actual.alpha() > 200, qPrintable(actual.name(QColor::HexArgb)));
    const bool wantRed = expected == Red;
    // One colour must be more than twice the other, so a slightly blended pixel passes but an even
    // mix of red and blue fails either way.
    QVERIFY2(wantRed ? actual.red() > 2 * actual.blue() : actual.blue() > 2 * actual.red(),
             qPrintable(actual.name(QColor::HexArgb)));
}

void tst_RoundImage::lastRequestWins()
{
    RoundImgLabel label;
    label.resize(40, 40);
    const QString slow = file(QStringLiteral("landscape.png"));
    const QString cachedPath = QStringLiteral("/nowhere/red.png");
    QPixmap red(80, 80);
    red.fill(Red);
    // The path names no file, so the picture can come only from this entry. Its key must use twice
    // the label's size or the label would not find it.
    QPixmapCache::insert(ImageScalingTask::cacheKey(cachedPath, QSize(80, 80)), red);

    label.SetImgPath(slow);
    label.SetImgPath(cachedPath);
    // The first task may have finished by now, but its result cannot have been delivered, since no
    // events were handled in between.
    QCOMPARE(shown(&label).pixelColor(20, 20), Red);

    // The older file still finishes and is cached, but is not shown.
    QPixmap ignored;
    QTRY_VERIFY_WITH_TIMEOUT(
        QPixmapCache::find(ImageScalingTask::cacheKey(slow, QSize(80, 80)), &ignored), 5000);
    // The landscape picture is green in the middle, so a late result that was painted would show
    // here.
    QCOMPARE(shown(&label).pixelColor(20, 20), Red);
}

void tst_RoundImage::emptyPathKeepsPicture()
{
    RoundImgLabel label;
    label.resize(40, 40);
    const QString path = file(QStringLiteral("blue.png"));
    label.SetImgPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), 5000);

    label.SetImgPath(QString());
    QCOMPARE(shown(&label).pixelColor(20, 20), Blue);
    // The key is still the file's, so a new border repaints from the cache at once.
    label.drawBorder(Red, 12);
    // The same point as the circle's top border row in clipShape, read without waiting for a task.
    const QColor top = shown(&label).pixelColor(20, 1);
    QVERIFY2(top.red() > 2 * top.blue(), qPrintable(top.name()));
}

void tst_RoundImage::cutRoundImage()
{
    QPixmap source(100, 100);
    source.fill(Blue);
    // The rectangle selects part of the source and sets the result's size; the shape is the
    // ellipse that fills it, 50 wide and 40 high.
    const QImage cut = RoundImgLabel::cutRoundImage(source, QRect(10, 10, 50, 40)).toImage();
    QCOMPARE(cut.size(), QSize(50, 40));
    QCOMPARE(cut.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(cut.pixelColor(49, 39).alpha(), 0);
    // The ellipse touches the middle of the top and left sides, and those pixels must be the plain
    // source colour, not blended.
    QCOMPARE(cut.pixelColor(25, 0), Blue);
    QCOMPARE(cut.pixelColor(0, 20), Blue);
    // An empty rectangle gives a null pixmap.
    QVERIFY(RoundImgLabel::cutRoundImage(source, QRect()).isNull());
}

// Supplies a main with a QApplication, which widgets and pixmaps need before they can be used.
QTEST_MAIN(tst_RoundImage)
#include "tst_roundimage.moc"
