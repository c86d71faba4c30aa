// The OpenGL context that every other one shares with is made by the first user of OpenGL,
// not as the application starts; whichever user comes first, what a window composes through
// OpenGL (a Qt Quick view, a web page, video) reaches the screen. A case needs a process in
// which nothing has made the context yet: the build runs each case in a process of its own.
#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "Common/QmlWidget.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "Common/WebEngineSetup.h"

#include "VideoTestFrame.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using LS::CustomWebEngineView;
using LS::QmlWidget;
using LS::VideoDisplayOpenGLWidget;

namespace {

constexpr int kDrawnMs = 10000;
const QColor kQmlGreen(0x00, 0xc0, 0x00);

QOpenGLContext *shared()
{
    return QOpenGLContext::globalShareContext();
}

// The colour in the middle of a child as the X server holds the window: composed by Qt,
// not read from the child's own buffer.
QColor onScreen(QWidget *child)
{
    QWidget *window = child->window();
    const QPoint centre = child->mapTo(window, child->rect().center());
    const QImage pixel =
        window->screen()->grabWindow(window->winId(), centre.x(), centre.y(), 1, 1).toImage();
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

bool showsOnScreen(QWidget *child, const QColor &colour)
{
    return QTest::qWaitFor(
        [&] {
            const QColor shown = onScreen(child);
            return qAbs(shown.red() - colour.red()) <= 8 &&
                   qAbs(shown.green() - colour.green()) <= 8 &&
                   qAbs(shown.blue() - colour.blue()) <= 8;
        },
        kDrawnMs);
}

QmlWidget *colourView(QWidget *window)
{
    auto *view = new QmlWidget(QStringLiteral("Test/ColourView.qml"), window);
    view->move(window->width() - view->width() - 10, 10);
    view->show();
    return view;
}

void showWindow(QWidget &window)
{
    window.resize(360, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class tst_SharedGLContext : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void qmlViewFirst();
    void webViewFirst();
    void videoFirst();
};

void tst_SharedGLContext::init()
{
    static bool first = true;
    if (!first)
        QSKIP("an earlier case of this process made the context");
    first = false;
    QVERIFY(shared());
    QVERIFY(!shared()->isValid());
}

void tst_SharedGLContext::qmlViewFirst()
{
    QWidget window;
    showWindow(window);
    // Showing a window makes no context.
    QVERIFY(!shared()->isValid());
    QmlWidget *view = colourView(&window);
    QVERIFY(shared()->isValid());
    QVERIFY(showsOnScreen(view, kQmlGreen));
}

void tst_SharedGLContext::webViewFirst()
{
    QWidget window;
    auto *page = new CustomWebEngineView(&window);
    // Before the engine starts, so that it draws through OpenGL as it would have.
    QVERIFY(shared()->isValid());
    page->setGeometry(0, 0, 200, 240);
    QSignalSpy loaded(page, &QWebEngineView::loadFinished);
    page->setHtml(
        QStringLiteral("<html><body style=\"margin:0;background:#2040e0\"></body></html>"));
    showWindow(window);
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(showsOnScreen(page, QColor(0x20, 0x40, 0xe0)));
    // A Qt Quick view composed into the same window beside it.
    QVERIFY(showsOnScreen(colourView(&window), kQmlGreen));
}

void tst_SharedGLContext::videoFirst()
{
    QWidget window;
    auto *video = new VideoDisplayOpenGLWidget(&window);
    QVERIFY(shared()->isValid());
    video->setGeometry(0, 0, 200, 240);
    showWindow(window);
    VideoTestFrame frame(64, 48, {{76, 85, 255}});
    video->DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    QVERIFY(showsOnScreen(video, Qt::red));
    // A Qt Quick view that comes later shares with what the window composes with.
    QVERIFY(showsOnScreen(colourView(&window), kQmlGreen));
}

int main(int argc, char **argv)
{
    // Qt Quick draws through OpenGL here, as in the client.
    qunsetenv("QT_QUICK_BACKEND");
    LS::PrepareWebEngine();
    QApplication app(argc, argv);
    tst_SharedGLContext test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedglcontext.moc"
