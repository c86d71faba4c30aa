#include "Common/VideoDisplayOpenGLWidget.h"
#include "Common/WebEngineSetup.h"

#include "VideoTestFrame.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

using LS::VideoDisplayOpenGLWidget;

// Full-range BT.601, as the GL display's shader expects it.
static const VideoTestFrame::Yuv kRed = {76, 85, 255};
static const VideoTestFrame::Yuv kBlue = {29, 255, 107};
static const VideoTestFrame::Yuv kGrey = {128, 128, 128};

class tst_VideoDisplayGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsFramesAndClearColour();
    void newContextStartsFromClearColour();
    void frameFromAnotherThread();
};

// As in the client, where every GL context shares with a global one (for the web engine).
class tst_VideoDisplayGLShared : public QObject
{
    Q_OBJECT

private slots:
    void drawsAfterMovingBetweenWindows();
};

namespace {

QOpenGLWidget *surface(VideoDisplayOpenGLWidget &display)
{
    return display.findChild<QOpenGLWidget *>();
}

QImage grabSurface(VideoDisplayOpenGLWidget &display)
{
    return surface(display)->grabFramebuffer();
}

bool showsColour(VideoDisplayOpenGLWidget &display, const QPoint &point, const QColor &colour)
{
    return colourNear(grabSurface(display).pixelColor(point), colour, 8);
}

} // namespace

void tst_VideoDisplayGLShared::drawsAfterMovingBetweenWindows()
{
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    // The canvas and the full-screen window, as a seat's video goes from one to the other
    // and back, and the full-screen window goes.
    QWidget canvas;
    canvas.resize(160, 120);
    auto display = new VideoDisplayOpenGLWidget(&canvas);
    display->resize(160, 120);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    auto fullScreen = std::make_unique<QWidget>();
    fullScreen->resize(320, 240);
    fullScreen->show();
    QVERIFY(QTest::qWaitForWindowExposed(fullScreen.get()));

    const auto showsFrame = [&](QWidget *window, const VideoTestFrame::Yuv &colour,
                                const QColor &shown) {
        if (display->window() != window) {
            display->setParent(window);
            display->resize(window->size());
            display->show();
        }
        if (!QTest::qWaitFor([&] { return surface(*display)->isValid(); }, 5000))
            return false;
        VideoTestFrame frame(64, 48, {colour});
        display->DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
        const QPoint centre(window->width() / 2, window->height() / 2);
        // The window as Qt renders it with its GL child, not only the child's own buffer.
        return QTest::qWaitFor(
            [&] {
                return showsColour(*display, centre, shown) &&
                       colourNear(window->grab().toImage().pixelColor(centre), shown, 8);
            },
            5000);
    };
    QVERIFY(showsFrame(&canvas, kRed, Qt::red));
    QVERIFY(showsFrame(fullScreen.get(), kBlue, Qt::blue));
    QVERIFY(showsFrame(&canvas, kGrey, QColor(128, 128, 128)));
    fullScreen.reset();
    QVERIFY(showsFrame(&canvas, kBlue, Qt::blue));
}

void tst_VideoDisplayGL::initTestCase()
{
    // The client makes every GL context share with a global one, for Qt WebEngine; these
    // cases are about the widget's own context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
}

void tst_VideoDisplayGL::showsFramesAndClearColour()
{
    QWidget window;
    window.resize(200, 150);
    VideoDisplayOpenGLWidget display(&window);
    display.setGeometry(10, 10, 160, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(surface(display)->size(), QSize(160, 120));
    QVERIFY(surface(display)->isValid());

    // Nothing shown yet: the default clear colour, opaque black.
    QVERIFY(showsColour(display, QPoint(80, 60), Qt::black));
    display.SetClearColor(QColor::fromRgba(0xffd8d8d8));
    QVERIFY(showsColour(display, QPoint(80, 60), QColor(0xd8, 0xd8, 0xd8)));

    // An odd-sized frame, red on top and blue below, stretched over the whole widget.
    VideoTestFrame frame(63, 35, {kRed, kBlue});
    display.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(display, QPoint(1, 1), Qt::red), 5000);
    const QImage image = grabSurface(display);
    image.save(QDir::temp().filePath(QStringLiteral("tst_videodisplaygl_frame.png")));
    QVERIFY(colourNear(image.pixelColor(158, 20), Qt::red, 8));
    QVERIFY(colourNear(image.pixelColor(1, 118), Qt::blue, 8));
    QVERIFY(colourNear(image.pixelColor(158, 100), Qt::blue, 8));

    // A frame of another size replaces the picture.
    VideoTestFrame grey(320, 180, {kGrey});
    display.DisplayOneFrame(grey.planes(), grey.strides(), grey.width(), grey.height());
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(display, QPoint(80, 60), QColor(128, 128, 128)), 5000);

    display.Clear();
    QVERIFY(showsColour(display, QPoint(80, 60), QColor(0xd8, 0xd8, 0xd8)));

    // The GL child follows the widget's size.
    display.resize(100, 50);
    QCOMPARE(surface(display)->size(), QSize(100, 50));
}

void tst_VideoDisplayGL::newContextStartsFromClearColour()
{
    QWidget first;
    first.resize(120, 90);
    auto display = new VideoDisplayOpenGLWidget(&first);
    display->resize(120, 90);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    VideoTestFrame frame(64, 48, {kRed});
    display->DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(*display, QPoint(60, 45), Qt::red), 5000);

    // Another top-level window gives the GL child a new context.
    QWidget second;
    second.resize(120, 90);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    display->setParent(&second);
    display->show();
    QTRY_VERIFY_WITH_TIMEOUT(surface(*display)->isValid(), 5000);
    QVERIFY(showsColour(*display, QPoint(60, 45), Qt::black));

    VideoTestFrame blue(64, 48, {kBlue});
    display->DisplayOneFrame(blue.planes(), blue.strides(), blue.width(), blue.height());
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(*display, QPoint(60, 45), Qt::blue), 5000);
}

void tst_VideoDisplayGL::frameFromAnotherThread()
{
    VideoDisplayOpenGLWidget display;
    display.resize(64, 64);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    VideoTestFrame frame(64, 64, {kBlue});
    QThread *thread = QThread::create([&] {
        for (int i = 0; i < 20; ++i)
            display.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    });
    thread->start();
    QVERIFY(thread->wait(5000));
    delete thread;
    QTRY_VERIFY_WITH_TIMEOUT(showsColour(display, QPoint(32, 32), Qt::blue), 5000);
}

int main(int argc, char **argv)
{
    LS::PrepareWebEngine();
    QApplication app(argc, argv);
    tst_VideoDisplayGLShared shared;
    tst_VideoDisplayGL own;
    const int failedShared = QTest::qExec(&shared, argc, argv);
    return failedShared + QTest::qExec(&own, argc, argv);
}
#include "tst_videodisplaygl.moc"
