/*
 * Checks the selection window, the receivers' view and the exchange of widgets with the classroom
 * window. The table-driven tests build a window or a view on its own and compare its geometry with
 * worked-out numbers; the room tests go through openClassroom and, for the sharer,
 * openSelectWindow, then watch the canvas, the simulated participants' events and the recorded
 * capture. Results that depend on notices or deferred deletion are polled, and immediate ones are
 * compared directly. The coordinates assume a 1920 x 1080 primary screen, and cleanup takes the
 * objects down in a fixed order after each row.
 */
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/VideoHideBtn.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/CustomChatBtn.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/ScreenShare/ScreenShareView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/ToastWidget.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "RoomFixture.h"
#include "ShareCanvas.h"
#include "VideoTestFrame.h"
#include "ZontraTestControl.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <thread>

using namespace LS;
using LS::Test::RoomFixture;
using LS::Test::ShareCanvas;
using Zontra::Test::Participant;
using ShareRect = ScreenShareSelectWnd::ShareRect;

Q_DECLARE_METATYPE(Qt::CursorShape)

// Found by QCOMPARE through the type's namespace.
namespace LS {

bool operator==(const ShareRect &a, const ShareRect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// QCOMPARE calls this for its failure message and frees the returned array.
char *toString(const ShareRect &rect)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3 x %4)")
                               .arg(rect.x)
                               .arg(rect.y)
                               .arg(rect.width)
                               .arg(rect.height));
}

} // namespace LS

namespace {

constexpr uint32_t kStudent = 20001;
constexpr uint32_t kTeacher = 30001;
const QSize kScreen(1920, 1080);
// The region a new select window starts with on a 1920 x 1080 screen.
const QRect kStartRegion(660, 340, 600, 400);

// Delivers the event straight to the target and returns once it is handled. The real pointer does
// not move, the window need not be shown, and positions may lie outside it.
void mouse(QWidget *target,
           QEvent::Type type,
           const QPoint &pos,
           Qt::MouseButton button,
           Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left-button drag from `from` to `to` in a few steps, in the window's coordinates.
void drag(QWidget *target, const QPoint &from, const QPoint &to)
{
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int steps = 4;
    // The last step, i = 4, lands exactly on `to`. A move names no changed button and carries the
    // left one as held, as Qt reports a drag.
    for (int i = 1; i <= steps; ++i)
        mouse(target, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton,
              Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Looks through the whole subtree and gives null for a name that does not occur.
template<class T = QPushButton> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The two labels share their name; the share time is the wide one.
QLabel *label(QWidget *window, int width)
{
    // The width is the only key, 260 for the state label and 130 for the tip, so changing either
    // width in the window makes the lookup return null.
    for (QLabel *found : window->findChildren<QLabel *>(QStringLiteral("ScreenShareTipLabel"))) {
        if (found->width() == width)
            return found;
    }
    return nullptr;
}

QLabel *stateLabel(QWidget *window)
{
    return label(window, 260);
}

QLabel *tipLabel(QWidget *window)
{
    return label(window, 130);
}

QStringList toasts(QWidget *window)
{
    QStringList texts;
    for (ToastWidget *toast : window->findChildren<ToastWidget *>()) {
        // A toast that has been hidden but not yet deleted does not count. Each visible one adds
        // an entry, so comparing with a one-element list also rules out a second toast.
        if (toast->isVisible())
            texts << toast->findChild<QLabel *>()->text();
    }
    return texts;
}

// Estimates the U and V of a picture from its middle half, sampling every third pixel in both
// directions. The median ignores a minority of differing pixels. U and V are sorted separately, so
// the resulting pair need not come from a single pixel.
QPoint medianChroma(const QImage &image)
{
    QVector<int> us, vs;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 3) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 3) {
            const QColor c = image.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            // A channel at either end of its range may have been clipped in the conversion to RGB,
            // and the chroma worked back from it would be off.
            if (qMin(qMin(r, g), b) <= 2 || qMax(qMax(r, g), b) >= 253)
                continue;
            // The weights of each line add up to 0, so grey gives the neutral value: (100, 100,
            // 100) becomes U = 128 and V = 128.
            us << qRound(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
            vs << qRound(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
        }
    }
    // With every sample skipped there is no median; (-1, -1) lies outside the range of real
    // chroma.
    if (us.isEmpty())
        return QPoint(-1, -1);
    std::sort(us.begin(), us.end());
    std::sort(vs.begin(), vs.end());
    return QPoint(us.at(us.size() / 2), vs.at(vs.size() / 2));
}

} // namespace

// Qt Test runs the slots in the order declared here, calls a test once per row of its _data slot
// and runs cleanup after each row. The canvas is a child of m_window, so the plain pointer is
// valid only as long as that window.
class tst_ScreenShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void shareRect_data();
    void shareRect();
    void selectionGeometry_data();
    void selectionGeometry();
    void controlRows_data();
    void controlRows();
    void shareTime_data();
    void shareTime();
    void keysAndInputWhileSharing();

    void fitting_data();
    void fitting();
    void oneRefitPerSize();

    void sharerStartsAndStops();
    void clickThroughFollowsPointer();
    void refusedStart_data();
    void refusedStart();
    void viewerShowsFrames();
    void stopWhileFramesArrive();
    void withoutCompositor();

    void grabWindows();

private:
    void openClassroom(uint32_t hostUid);
    ScreenShareSelectWnd *openSelectWindow();

    RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_window;
    ShareCanvas *m_canvas = nullptr;
};

void tst_ScreenShare::initTestCase()
{
    QVERIFY(m_room.start());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    // The expected positions below are absolute numbers for this size. A failure here keeps the
    // test functions from running at all.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
}

void tst_ScreenShare::cleanup()
{
    // Closed while the canvas is still alive, so that onClosed gives the strip and the chat back
    // to the classroom window before anything is deleted.
    if (m_canvas && m_canvas->selectWnd())
        m_canvas->selectWnd()->close();
    QTest::qWait(50); // the closed window's deferred deletion
    // Deleting the child first takes it out of the window's child list, so the reset below does
    // not delete it again.
    delete m_canvas;
    m_canvas = nullptr;
    m_window.reset();
    // A check that fails returns from its test at once and can leave a window behind. Such a
    // window would disturb later tests, for example the search through the top-level widgets in
    // refusedStart.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ScreenShareSelectWnd *>(top))
            delete top;
    }
    // Last, after the widgets that listen to the room are gone.
    m_room.leave();
}

void tst_ScreenShare::cleanupTestCase()
{
    m_room.stop();
}

// The sharer's tests pass the room's own uid as host, the watching tests the teacher's.
void tst_ScreenShare::openClassroom(uint32_t hostUid)
{
    m_room.settle();
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = hostUid;
    m_window->UpdateCourseInfo(course);
    m_window->createCameraView();
    m_canvas = new ShareCanvas(m_window.get(), m_room.frame());
    // The cast relies on the classroom window having a QBoxLayout. Stretch 1 lets the canvas take
    // the spare space, so resizing the window also resizes the canvas.
    static_cast<QBoxLayout *>(m_window->layout())->addWidget(m_canvas, 1);
    m_window->resize(1280, 860);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Asks for the screen's picture channel and waits for the selection window it brings.
ScreenShareSelectWnd *tst_ScreenShare::openSelectWindow()
{
    if (!m_canvas->StartScreenShare())
        return nullptr;
    // The window is made in the handler of the record notice, not in StartScreenShare. Null tells
    // the caller of a refusal, a missing notice or a window that was never exposed.
    if (!m_room.waitFor([this] { return m_canvas->selectWnd() != nullptr; }))
        return nullptr;
    ScreenShareSelectWnd *window = m_canvas->selectWnd();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

void tst_ScreenShare::shareRect_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    // The expected y is the distance from the region's last row to the screen's last row. The
    // start region ends at 340 + 400 - 1 = 739, and 1079 - 739 = 340.
    const QRect screen(QPoint(0, 0), kScreen);
    QTest::newRow("window covers the screen") << kStartRegion << screen << screen << 660 << 340;
    // This region ends at row 1078, one above the last, hence y = 1.
    QTest::newRow("region at the bottom edge")
        << QRect(0, 679, 600, 400) << screen << screen << 0 << 1;
    // A window shorter than its screen: y still counts from the screen's bottom.
    QTest::newRow("window 40 px short")
        << kStartRegion << QRect(0, 0, 1920, 1040) << screen << 660 << 340;
    // The region is relative to its window, so its last row is 40 + 739 = 779 on the screen, and
    // 1079 - 779 = 300.
    QTest::newRow("window 40 px down")
        << kStartRegion << QRect(0, 40, 1920, 1040) << screen << 660 << 300;
    // x counts from the left of the window's own screen and stays 660. The lower screen changes y:
    // 1023 - 739 = 284.
    QTest::newRow("second screen to the right")
        << kStartRegion << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 1024) << 660 << 284;
}

void tst_ScreenShare::shareRect()
{
    QFETCH(QRect, region);
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(int, x);
    QFETCH(int, y);
    // The size is expected unrounded; the multiple of 4 is applied later, by ShareCanvas.
    const ShareRect expected{x, y, region.width(), region.height()};
    QCOMPARE(ScreenShareSelectWnd::ShareRectOf(region, window, screen), expected);
}

void tst_ScreenShare::selectionGeometry_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QRect>("region");

    // Builds a rectangle from inclusive edges, so the expected right and bottom values can be read
    // directly.
    const auto span = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    // The start region spans (660, 340) to (1259, 739).
    const QPoint tl(664, 344), tr(1254, 344), bl(664, 734), br(1254, 734);
    // Each grip point lies 4 or 5 px inside the start region's edge, near enough to take hold of
    // it: 664 - 660 = 4 and 1259 - 1254 = 5.
    const QPoint top(960, 344), left(664, 540), right(1254, 540), bottom(960, 734);
    const QPoint inside(960, 540);
    const int fdiag = Qt::SizeFDiagCursor, bdiag = Qt::SizeBDiagCursor;

    // Outwards: a left or top edge lands one pixel past the pointer, a right or bottom
    // edge one pixel before it.
    QTest::newRow("top-left out") << tl << QPoint(100, 50) << fdiag << span(101, 51, 1259, 739);
    // The edge follows the pointer itself, not the distance dragged. From 1254 to 1800 is 546 px,
    // which would put the right edge at 1805, but 1799 is expected.
    QTest::newRow("top-right out") << tr << QPoint(1800, 50) << bdiag << span(660, 51, 1799, 739);
    QTest::newRow("bottom-left out")
        << bl << QPoint(100, 1000) << bdiag << span(101, 340, 1259, 999);
    QTest::newRow("bottom-right out")
        << br << QPoint(1800, 1000) << fdiag << span(660, 340, 1799, 999);
    // A single edge ignores the other axis: the pointer goes to x = 0 and the left edge stays at
    // 660.
    QTest::newRow("top out") << top << QPoint(0, 50) << int(Qt::SizeVerCursor)
                             << span(660, 51, 1259, 739);
    QTest::newRow("left out") << left << QPoint(100, 0) << int(Qt::SizeHorCursor)
                              << span(101, 340, 1259, 739);
    QTest::newRow("right out") << right << QPoint(1800, 0) << int(Qt::SizeHorCursor)
                               << span(660, 340, 1799, 739);
    QTest::newRow("bottom out") << bottom << QPoint(0, 1000) << int(Qt::SizeVerCursor)
                                << span(660, 340, 1259, 999);

    // Inwards, past the opposite edge: never below 600 x 400, the far edges stay.
    QTest::newRow("top-left in") << tl << QPoint(1500, 900) << fdiag << kStartRegion;
    // The start region already has the smallest size, 600 x 400, so each inward drag must leave it
    // exactly as it was.
    QTest::newRow("top-right in") << tr << QPoint(100, 900) << bdiag << kStartRegion;
    QTest::newRow("bottom-left in") << bl << QPoint(1500, 100) << bdiag << kStartRegion;
    QTest::newRow("bottom-right in") << br << QPoint(100, 100) << fdiag << kStartRegion;
    QTest::newRow("top in") << top << QPoint(960, 1000) << int(Qt::SizeVerCursor) << kStartRegion;
    QTest::newRow("left past the right edge")
        << left << QPoint(1500, 540) << int(Qt::SizeHorCursor) << kStartRegion;
    QTest::newRow("right in") << right << QPoint(100, 540) << int(Qt::SizeHorCursor)
                              << kStartRegion;
    QTest::newRow("bottom in") << bottom << QPoint(960, 10) << int(Qt::SizeVerCursor)
                               << kStartRegion;

    // Past the screen's edges.
    QTest::newRow("left beyond the screen")
        << left << QPoint(-50, 540) << int(Qt::SizeHorCursor) << span(1, 340, 1259, 739);
    // The numbers follow the one-pixel rule with the pointer held to the screen: 0 + 1 = 1 here,
    // and 1920 - 1 = 1919 and 1080 - 1 = 1079 in the next row.
    QTest::newRow("top-left beyond the screen")
        << tl << QPoint(-50, -50) << fdiag << span(1, 1, 1259, 739);
    QTest::newRow("bottom-right beyond the screen")
        << br << QPoint(5000, 5000) << fdiag << span(660, 340, 1919, 1079);

    // Moving stops at left 0, top 0, right W - 2 and bottom H - 2.
    const int all = Qt::SizeAllCursor;
    QTest::newRow("move") << inside << QPoint(860, 500) << all
                          << kStartRegion.translated(-100, -40);
    QTest::newRow("move to the top-left")
        << inside << QPoint(-500, -500) << all << QRect(0, 0, 600, 400);
    // A move keeps the size, so the far corner decides the near one: 1918 - 600 + 1 = 1319 and
    // 1078 - 400 + 1 = 679.
    QTest::newRow("move to the bottom-right")
        << inside << QPoint(5000, 5000) << all << span(1319, 679, 1918, 1078);
    // A press that misses the region takes hold of nothing, so the drag after it changes nothing.
    QTest::newRow("press outside")
        << QPoint(100, 100) << QPoint(400, 400) << int(Qt::ArrowCursor) << kStartRegion;
}

void tst_ScreenShare::selectionGeometry()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, to);
    QFETCH(int, cursor);
    QFETCH(QRect, region);

    QPointer<ScreenShareSelectWnd> window = new ScreenShareSelectWnd(nullptr);
    QCOMPARE(window->geometry(), QRect(QPoint(0, 0), kScreen));
    QCOMPARE(window->shareRegion(), kStartRegion);
    // A move with no button held only picks the cursor; the drag below then starts from the same
    // point.
    mouse(window, QEvent::MouseMove, press, Qt::NoButton, Qt::NoButton);
    QCOMPARE(int(window->cursor().shape()), cursor);
    drag(window, press, to);
    QCOMPARE(window->shareRegion(), region);
    // The start and cancel buttons follow the region's right edge.
    QCOMPARE(child(window, "ScreenShareCancelBtn")->x(), region.right() - 110);
    // The two buttons stay 120 px apart: with the right edge at 1259 they start at 1029 and 1149.
    QCOMPARE(child(window, "ScreenShareStartBtn")->x(), region.right() - 230);
    delete window;
}

void tst_ScreenShare::controlRows_data()
{
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<int>("rowY");
    QTest::addColumn<int>("tipY");

    // The start region's top is 340 and its bottom 739; the screen is 1080 high.
    QTest::newRow("middle") << QPoint(0, 0) << 300 << 744;
    // The button row stands 40 px above the region as long as that leaves more than 5 px: 46 - 40
    // = 6. The tip goes 5 px below the bottom edge, 445 + 5 = 450.
    QTest::newRow("top at 46") << QPoint(0, 46 - 340) << 6 << 450;
    // One pixel higher the row no longer fits above and moves inside, 5 px below the top edge: 45
    // + 5 = 50.
    QTest::newRow("top at 45") << QPoint(0, 45 - 340) << 50 << 449;
    QTest::newRow("top at 0") << QPoint(0, -340) << 5 << 404;
    // The lowest place with the tip still underneath: 1034 + 5 = 1039.
    QTest::newRow("bottom at 1034") << QPoint(0, 1034 - 739) << 595 << 1039;
    // One pixel lower the tip moves inside, 40 px above the bottom edge: 1035 - 40 = 995. The row
    // is unaffected: 636 - 40 = 596.
    QTest::newRow("bottom at 1035") << QPoint(0, 1035 - 739) << 596 << 995;
    // A move stops with the bottom at 1078, not 1079, so the tip is at 1078 - 40 = 1038 and the
    // row at 679 - 40 = 639.
    QTest::newRow("bottom at the edge") << QPoint(0, 5000) << 639 << 1038;
}

void tst_ScreenShare::controlRows()
{
    QFETCH(QPoint, moveBy);
    QFETCH(int, rowY);
    QFETCH(int, tipY);

    std::unique_ptr<ScreenShareSelectWnd> window(new ScreenShareSelectWnd(nullptr));
    const QPoint inside(960, 540);
    // Pressing in the middle moves the region without resizing it. The checks below use the region
    // actually reached, because the last row asks for more than the screen allows.
    drag(window.get(), inside, inside + moveBy);
    const QRect region = window->shareRegion();
    QCOMPARE(child(window.get(), "ScreenShareStartBtn")->pos(), QPoint(region.right() - 230, rowY));
    QCOMPARE(child(window.get(), "ScreenShareCancelBtn")->pos(),
             QPoint(region.right() - 110, rowY));
    QCOMPARE(stateLabel(window.get())->pos(), QPoint(region.left(), rowY));
    // The state label is 260 wide, so 270 leaves a gap of 10 px after it.
    QCOMPARE(child(window.get(), "ScreenShareUserBtn")->pos(), QPoint(region.left() + 270, rowY));
    QCOMPARE(window->findChild<CustomChatBtn *>()->pos(),
             QPoint(region.left() + 270 + 110 + 10, rowY - 10));
    QCOMPARE(tipLabel(window.get())->pos(), QPoint(region.right() - 130, tipY));
}

void tst_ScreenShare::shareTime_data()
{
    QTest::addColumn<qulonglong>("secs");
    QTest::addColumn<QString>("time");
    QTest::newRow("start") << 0ull << QStringLiteral("00:00:00");
    QTest::newRow("59 s") << 59ull << QStringLiteral("00:00:59");
    // 3725 = 1 x 3600 + 2 x 60 + 5.
    QTest::newRow("3725 s") << 3725ull << QStringLiteral("01:02:05");
    // The hours do not wrap at 24, and the field grows to three digits.
    QTest::newRow("100 h") << 360000ull << QStringLiteral("100:00:00");
}

void tst_ScreenShare::shareTime()
{
    QFETCH(qulonglong, secs);
    QFETCH(QString, time);
    std::unique_ptr<ScreenShareSelectWnd> window(new ScreenShareSelectWnd(nullptr));
    window->SetShareStateText(secs);
    QCOMPARE(stateLabel(window.get())->text(),
             QStringLiteral("正在共享屏幕     共享时间: ") + time);
}

void tst_ScreenShare::keysAndInputWhileSharing()
{
    QPointer<ScreenShareSelectWnd> window = new ScreenShareSelectWnd(nullptr);
    QSignalSpy closed(window.data(), &ScreenShareSelectWnd::signal_closed);
    QSignalSpy started(window.data(), &ScreenShareSelectWnd::signal_startShare);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Keys go to the window itself even with a button focused.
    child(window, "ScreenShareStartBtn")->setFocus();
    // Escape must not cancel and Return or Enter must not press the focused start button, whether
    // the key goes to the window or to the button.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window, Qt::Key(key));
        QTest::keyClick(child(window, "ScreenShareStartBtn"), Qt::Key(key));
    }
    // Gives a queued close or deletion time to take effect, so the checks below would notice it.
    QTest::qWait(50);
    QVERIFY(window && window->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(started.count(), 0);
    QVERIFY(!window->isSharing());

    // No canvas is connected in this test: the window changes its own state and only announces the
    // start, and no capture is involved.
    QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
    QVERIFY(window->isSharing());
    QCOMPARE(started.count(), 1);
    QVERIFY(!child(window, "ScreenShareStartBtn")->isVisible());
    QVERIFY(!tipLabel(window)->isVisible());
    QVERIFY(stateLabel(window)->isVisible());
    QVERIFY(child(window, "ScreenShareUserBtn")->isVisible());
    QVERIFY(window->findChild<CustomChatBtn *>()->isVisible());
    auto *hide = window->findChild<VideoHideBtn *>();
    QVERIFY(hide && hide->isVisible());
    // The button ends at y = 100, the height at which a lent camera strip begins.
    QCOMPARE(hide->pos(), QPoint(kScreen.width() - hide->width() - 5, 100 - hide->height()));

    // Presses, drags and cursor changes are over.
    const QPoint inside(960, 540);
    // The same point gave a resize cursor while selecting.
    mouse(window, QEvent::MouseMove, QPoint(664, 344), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    drag(window, inside, QPoint(100, 100));
    drag(window, QPoint(664, 344), QPoint(100, 100));
    QCOMPARE(window->shareRegion(), kStartRegion);

    // The share time counts.
    QTRY_COMPARE_WITH_TIMEOUT(stateLabel(window)->text().right(8), QStringLiteral("00:00:01"),
                              2000);

    // Both signals are counted right after the click, so they are emitted during it. The deletion
    // comes later through the event loop, which is why the pointer is polled.
    QSignalSpy stopped(window.data(), &ScreenShareSelectWnd::signal_stopShare);
    QTest::mouseClick(child(window, "ScreenShareCancelBtn"), Qt::LeftButton);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(window.isNull());
}

void tst_ScreenShare::fitting_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QRect>("geometry");

    // A 1280 x 700 canvas: the display rectangle leaves 50 px on either side.
    const QRect display(QPoint(50, 0), QPoint(1229, 699));
    // The width binds: 1080 x 1180 / 1920 = 663.75, cut to 663, and (700 - 663) / 2 = 18 centres
    // it.
    QTest::newRow("1920x1080 fits the width")
        << QSize(1920, 1080) << display << QRect(50, 18, 1180, 663);
    // Smaller pictures are centred and not enlarged: 50 + (1180 - 640) / 2 = 320 and (700 - 480) /
    // 2 = 110.
    QTest::newRow("640x480 stays") << QSize(640, 480) << display << QRect(320, 110, 640, 480);
    QTest::newRow("too high") << QSize(600, 1400) << display << QRect(490, 0, 300, 700);
    // 500 x 1180 / 2400 = 245.8, cut to 245; the remaining 455 rows put the top at 227.
    QTest::newRow("too wide") << QSize(2400, 500) << display << QRect(50, 227, 1180, 245);
    // Both sides are too long, and the smaller factor wins: 700 / 1400 = 0.5 against 1180 / 1500 =
    // 0.79, so the width becomes 750.
    QTest::newRow("both, height binds") << QSize(1500, 1400) << display << QRect(265, 0, 750, 700);
    QTest::newRow("exactly the rectangle") << QSize(1180, 700) << display << display;
    // An empty rectangle means the whole parent, which fitting() makes 1280 x 740: the picture
    // becomes 1280 x 720 with 10 px above it.
    QTest::newRow("no rectangle: the parent")
        << QSize(1920, 1080) << QRect() << QRect(0, 10, 1280, 720);
}

void tst_ScreenShare::fitting()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, display);
    QFETCH(QRect, geometry);

    QWidget canvas;
    canvas.resize(1280, 740);
    auto *view = new ScreenShareView(&canvas);
    view->SetDisplayRect(display);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // Nothing to fit before the first frame.
    const QRect before = view->geometry();
    view->AdjustSizeAndPos();
    QCOMPARE(view->frameSize(), QSize(0, 0));
    QCOMPARE(view->geometry(), before);

    VideoTestFrame picture(frame.width(), frame.height(), {{81, 90, 240}});
    view->OnScreenShareData(picture.planes(), picture.strides(), picture.width(), picture.height());
    // Polled because the refit is carried out by the event loop, not inside the call that delivers
    // the frame.
    QTRY_COMPARE(view->geometry(), geometry);
    QCOMPARE(view->frameSize(), frame);
    auto *caption = view->findChild<QLabel *>(QStringLiteral("ScreenShareViewTipLabel"));
    QCOMPARE(caption->geometry(), QRect(3, 3, 88, 28));
    QCOMPARE(caption->text(), QStringLiteral("正在共享屏幕"));
}

void tst_ScreenShare::oneRefitPerSize()
{
    QWidget canvas;
    canvas.resize(1280, 700);
    auto *view = new ScreenShareView(&canvas);
    view->SetDisplayRect(QRect(QPoint(50, 0), QPoint(1229, 699)));
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // The spy records in the thread that emits, so its count is final once feed() has joined the
    // video thread, before the GUI thread has done the refit.
    QSignalSpy refits(view, &ScreenShareView::signal_adjustPos);

    // Frames come on a video thread; the refit runs on the GUI thread.
    const auto feed = [view](const QSize &size, int count) {
        std::thread video([=] {
            VideoTestFrame picture(size.width(), size.height(), {{81, 90, 240}});
            for (int i = 0; i < count; ++i)
                view->OnScreenShareData(picture.planes(), picture.strides(), picture.width(),
                                        picture.height());
        });
        video.join();
    };
    feed(QSize(1920, 1080), 5);
    QCOMPARE(refits.count(), 1);
    QTRY_COMPARE(view->size(), QSize(1180, 663));
    // The size is the one already fitted, so five more frames must not ask for another refit.
    feed(QSize(1920, 1080), 5);
    QCOMPARE(refits.count(), 1);
    feed(QSize(640, 480), 3);
    QCOMPARE(refits.count(), 2);
    QTRY_COMPARE(view->geometry(), QRect(320, 110, 640, 480));
    // A change of height alone is a new size too.
    feed(QSize(640, 360), 3);
    QCOMPARE(refits.count(), 3);
    QTRY_COMPARE(view->size(), QSize(640, 360));
}

void tst_ScreenShare::sharerStartsAndStops()
{
    QVERIFY(m_room.enter(9));
    Participant &student =
        m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());
    CameraView *strip = m_window->findChild<CameraView *>();
    QVERIFY(strip);

    ScreenShareSelectWnd *window = openSelectWindow();
    QVERIFY(window);
    // The raw pointer cannot show that the window has been deleted; this one turns null.
    QPointer<ScreenShareSelectWnd> watched(window);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_room.waitFor([&] { return !student.eventsOf("vch_start_play").empty(); }));
    QCOMPARE(student.eventsOf("vch_start_play").front().a, 1u);
    QCOMPARE(student.eventsOf("vch_start_play").front().b, m_room.uid());
    int32_t capture[4] = {};
    // The picture channel is already open and the student has been told, but nothing is captured
    // until a region is confirmed.
    QVERIFY(!Zontra::Test::screenCapture(capture));

    // A window shorter than its screen, with an odd-sized region: the capture counts y
    // from the screen's bottom and rounds the size up to multiples of 4.
    window->setGeometry(0, 0, kScreen.width(), 1000);
    // Polled because the window system may apply the new height late, and the drag below needs it.
    QTRY_COMPARE(window->height(), 1000);
    drag(window, QPoint(1254, 734), QPoint(1261, 741)); // right 1260, bottom 740
    const QRect region = window->shareRegion();
    QCOMPARE(region, QRect(QPoint(660, 340), QPoint(1260, 740)));
    QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
    QVERIFY(Zontra::Test::screenCapture(capture));
    // The region is 601 x 401, so the capture is 604 x 404. Its y is 1079 - 740 = 339: the
    // screen's last row counts, not that of the window, which is only 1000 high.
    QCOMPARE(QRect(capture[0], capture[1], capture[2], capture[3]),
             QRect(660, 1079 - 740, 604, 404));

    // The strip, the chat and the user list are lent to the window.
    QCOMPARE(strip->parentWidget(), window);
    QCOMPARE(strip->direction(), CameraView::Vertical);
    QCOMPARE(window->GetCameraView(), strip);
    QCOMPARE(strip->pos(), QPoint(window->width() - strip->GetViewWidth(), 100));
    QVERIFY(strip->isVisible());
    // With the strip lent out, the classroom window reports an invalid size for it.
    QCOMPARE(m_window->getCameraViewSize(), QSize(-1, -1));
    PublicChatView *chat = m_canvas->chat();
    QVERIFY(!chat->isVisible());
    QCOMPARE(chat->pos(), QPoint((window->width() - chat->width()) / 2,
                                 (window->height() - chat->height()) / 2));

    // The hide button hides and shows the lent strip.
    auto *hide = window->findChild<VideoHideBtn *>();
    // The hide control is a widget with two buttons inside, one to hide and one to show, so the
    // search starts from it.
    QTest::mouseClick(child(hide, "VideoHideBtn"), Qt::LeftButton);
    QVERIFY(!strip->isVisible());
    QTest::mouseClick(child(hide, "VideoShowBtn"), Qt::LeftButton);
    QVERIFY(strip->isVisible());

    // The user-list button toggles the list; the chat button the chat panel.
    UserListView *users = m_canvas->userList();
    QTest::mouseClick(child(window, "ScreenShareUserBtn"), Qt::LeftButton);
    QVERIFY(users->isVisible());
    QTest::mouseClick(child(window, "ScreenShareUserBtn"), Qt::LeftButton);
    QVERIFY(!users->isVisible());
    auto *chatButton = window->findChild<CustomChatBtn *>();
    QSignalSpy chatClicks(chatButton, &CustomChatBtn::signal_clicked);
    // Emitting the button's signal stands for a click and tests what the window has connected to
    // it.
    emit chatButton->signal_clicked();
    QVERIFY(chat->isVisible());
    emit chatButton->signal_clicked();
    QVERIFY(!chat->isVisible());
    QCOMPARE(chatClicks.count(), 2);

    // Stop: the capture ends, the window goes, everything returns.
    QTest::mouseClick(child(window, "ScreenShareCancelBtn"), Qt::LeftButton);
    // The capture has to be over as soon as the click returns; the window's deletion and the
    // student's notice may follow later.
    QVERIFY(!Zontra::Test::screenCapture(capture));
    QTRY_VERIFY(watched.isNull());
    QVERIFY(m_room.waitFor([&] { return !student.eventsOf("vch_stop_play").empty(); }));
    QCOMPARE(student.eventsOf("vch_stop_play").front().a, 1u);
    QCOMPARE(strip->parentWidget(), m_window.get());
    QCOMPARE(strip->direction(), CameraView::Horizontal);
    QCOMPARE(m_window->getCameraViewSize(), strip->size());
    QCOMPARE(chat->parentWidget(), m_window.get());
    QVERIFY(!users->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_canvas->selectWnd(), nullptr);
}

void tst_ScreenShare::clickThroughFollowsPointer()
{
    QVERIFY(m_room.enter(9));
    openClassroom(m_room.uid());
    ScreenShareSelectWnd *window = openSelectWindow();
    QVERIFY(window);
    // Asks the native window for its flag. The checks also compare isClickThrough(), so the
    // window's own view and the real state have to agree.
    const auto transparent = [window] {
        return window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
    };
    QPushButton *cancel = child(window, "ScreenShareCancelBtn");

    // Not while selecting.
    QCursor::setPos(window->mapToGlobal(QPoint(100, 100)));
    // Longer than the 350 ms allowed for a switch below, so a wrong switch would have happened by
    // now.
    QTest::qWait(450);
    QVERIFY(!transparent());
    QVERIFY(!window->isClickThrough());

    QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
    QElapsedTimer clock;
    // The second round shows that the switch still works after it has gone there and back.
    for (int round = 0; round < 2; ++round) {
        clock.start();
        QCursor::setPos(window->mapToGlobal(QPoint(100, 100)));
        QTRY_VERIFY_WITH_TIMEOUT(transparent(), 1000);
        // The poll above allows 1000 ms, so a slow switch fails here with its measured time
        // instead of as a plain timeout.
        QVERIFY2(clock.elapsed() <= 350, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(window->isClickThrough());

        clock.start();
        QCursor::setPos(cancel->mapToGlobal(cancel->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(!transparent(), 1000);
        QVERIFY2(clock.elapsed() <= 350, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!window->isClickThrough());
    }
    // A lent seat strip is a control of the window too.
    CameraView *strip = window->GetCameraView();
    QVERIFY(strip);
    QCursor::setPos(strip->mapToGlobal(strip->rect().center()));
    QTest::qWait(450);
    QVERIFY(!transparent());
}

void tst_ScreenShare::refusedStart_data()
{
    // The numbers select the cases in refusedStart, one for each point at which a start can fail.
    QTest::addColumn<int>("refusal");
    QTest::newRow("start_video_record") << 0;
    QTest::newRow("record notice after the window opened") << 1;
    QTest::newRow("start_screen_capture") << 2;
}

void tst_ScreenShare::refusedStart()
{
    QFETCH(int, refusal);
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    openClassroom(m_room.uid());
    CameraView *strip = m_window->findChild<CameraView *>();
    QPointer<ScreenShareSelectWnd> window;

    switch (refusal) {
    case 0:
        // No window opens in this case. The waits let the record notice that repeats the refusal
        // arrive, so a second toast would be caught by the comparison below.
        Zontra::Test::failNext(Zontra::Test::StartVideoRecord, 12);
        QVERIFY(!m_canvas->StartScreenShare());
        m_room.settle();
        QTest::qWait(100);
        break;
    case 1:
        window = openSelectWindow();
        QVERIFY(window);
        QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
        QCOMPARE(strip->parentWidget(), window.data());
        // The notice arrives after the share has begun and the strip is lent, so closing has to
        // undo a complete start.
        QVERIFY(Zontra::Test::fireRoomEvent(
            [](Zontra::IWBZoneEvent &sink) { sink.on_vch_start_record(1, 7); }));
        break;
    case 2:
        // Set before the window opens but used up only when the start button asks for the capture.
        Zontra::Test::failNext(Zontra::Test::StartScreenCapture, 13);
        window = openSelectWindow();
        QVERIFY(window);
        QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
        break;
    }

    QTRY_VERIFY(window.isNull());
    QCOMPARE(m_canvas->selectWnd(), nullptr);
    // The canvas forgets the window as soon as it closes, so its null pointer alone does not prove
    // that no window is left.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ScreenShareSelectWnd *>(top));
    QVERIFY(m_window->isVisible());
    QCOMPARE(strip->parentWidget(), m_window.get());
    QCOMPARE(strip->direction(), CameraView::Horizontal);
    int32_t capture[4] = {};
    QVERIFY(!Zontra::Test::screenCapture(capture));
    QTRY_COMPARE(toasts(m_window.get()), QStringList{QStringLiteral("视频错误")});
    // Lets the remaining notices reach the student before the starts and stops are compared.
    m_room.settle();
    // Whatever started is stopped again.
    QCOMPARE(student.eventsOf("vch_start_play").size(), student.eventsOf("vch_stop_play").size());
}

void tst_ScreenShare::viewerShowsFrames()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kTeacher, 9, "王老师");
    openClassroom(kTeacher);
    // Narrow enough that the picture's width binds.
    m_window->resize(1200, m_window->height());
    QTRY_COMPARE(m_window->width(), 1200);
    teacher.publish(1, true, 1920, 1080);

    QTRY_VERIFY(m_canvas->view() && m_canvas->view()->isVisible());
    ScreenShareView *view = m_canvas->view();
    QTRY_VERIFY(m_canvas->framesShown() >= 5);
    // Fitted into the canvas less 50 px on either side, never enlarged.
    const QRect display = m_canvas->displayRectForCanvas();
    const int width = display.width();
    // Whole-number arithmetic as in the view: a display 1100 wide would give 618, not 618.75.
    const int height = 1080 * width / 1920;
    // Makes sure the width is really what binds; otherwise the geometry expected below would not
    // apply.
    QVERIFY(height <= display.height());
    QTRY_COMPARE(
        view->geometry(),
        QRect(display.left(), display.top() + (display.height() - height) / 2, width, height));

    // What the display shows is the sharer's picture.
    QTest::qWait(200);
    const QImage picture = view->displayWidget()->findChild<QOpenGLWidget *>()->grabFramebuffer();
    const QPoint sent = m_canvas->lastChroma();
    const QPoint shown = medianChroma(picture);
    // The distance adds the U and V differences, and 16 leaves room for rounding in the colour
    // conversions.
    QVERIFY2((shown - sent).manhattanLength() <= 16,
             qPrintable(QStringLiteral("shown %1,%2, sent %3,%4")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(sent.x())
                            .arg(sent.y())));

    // A canvas resize refits.
    m_window->resize(1000, m_window->height());
    QTRY_COMPARE(view->width(), m_canvas->displayRectForCanvas().width());

    teacher.publish(1, false);
    QTRY_VERIFY(!m_canvas->view());
}

void tst_ScreenShare::stopWhileFramesArrive()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kTeacher, 9, "王老师");
    openClassroom(kTeacher);
    for (int round = 0; round < 8; ++round) {
        // Small pictures arrive quickly; sizes change so refits are queued at the stop.
        teacher.publish(1, true, 320 + 16 * round, 240);
        QTRY_VERIFY(m_canvas->view());
        QPointer<ScreenShareView> view(m_canvas->view());
        const int shown = m_canvas->framesShown();
        // Makes sure the stream is really running before it is changed and stopped.
        QTRY_VERIFY(m_canvas->framesShown() > shown);
        teacher.publish(1, true, 480, 270 + round * 2); // a new size mid-stream
        teacher.publish(1, false);
        // The guarded pointer shows that the view itself is gone, not merely that the canvas
        // dropped it.
        QTRY_VERIFY(view.isNull());
        QVERIFY(!m_canvas->view());
    }
    // Frames after the stop reach nobody.
    const int shown = m_canvas->framesShown();
    // Long enough for a late frame to be counted if the filter were still registered.
    QTest::qWait(200);
    QCOMPARE(m_canvas->framesShown(), shown);
}

// This virtual display runs no compositing manager, under which a translucent layer shows
// black. While selecting, the layer shows a picture of the screen, dimmed around the region,
// and keeps its mouse handling; while sharing, only its frame and controls remain and the
// screen shows through.
void tst_ScreenShare::withoutCompositor()
{
    QVERIFY(m_room.enter(9));
    openClassroom(m_room.uid());
    const QColor paper(0xf4, 0xf1, 0xe8);
    // A plain window of a known colour under the layer, so single screen pixels can be judged.
    QWidget desk;
    desk.setStyleSheet(QStringLiteral("background: #f4f1e8;"));
    desk.setGeometry(QRect(QPoint(0, 0), kScreen));
    desk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk));
    m_window->raise();
    QTest::qWait(100);
    // Reads one pixel from the screen itself, so it sees what is displayed and not what a widget
    // would paint.
    const auto shown = [](const QPoint &at) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    };
    const auto save = [](const QString &name) {
        QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
        return QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral(LS_GRAB_DIR "/") + name);
    };

    ScreenShareSelectWnd *window = openSelectWindow();
    QVERIFY(window);
    // Where the classroom window was, the desk it no longer covers.
    const QPoint outside(m_window->geometry().center().x(), 60);
    const auto dimmed = [&] {
        // The paper's lightness is about 238, so dimmed means above 60 and below 198: darker than
        // the bare desk but not black.
        const int lightness = shown(outside).lightness();
        return lightness < paper.lightness() - 40 && lightness > 60;
    };
    QTRY_VERIFY(dimmed());
    QVERIFY(colourNear(shown(kStartRegion.center()), paper));
    QVERIFY(save(QStringLiteral("screenshare-no-compositor-selecting.png")));
    // The layer is only a picture here, so the drag proves that it still takes the mouse.
    drag(window, kStartRegion.center(), kStartRegion.center() + QPoint(100, 50));
    QCOMPARE(window->shareRegion(), kStartRegion.translated(100, 50));

    QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
    // The same point that was dimmed while selecting must show the bare desk again.
    QTRY_VERIFY(colourNear(shown(outside), paper));
    QVERIFY(colourNear(shown(window->shareRegion().center()), paper));
    QPushButton *cancel = child(window, "ScreenShareCancelBtn");
    // The controls have to remain even though the rest of the layer is gone.
    QVERIFY(!colourNear(shown(cancel->geometry().center()), paper));
    QVERIFY(save(QStringLiteral("screenshare-no-compositor-sharing.png")));
}

void tst_ScreenShare::grabWindows()
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    openClassroom(m_room.uid());

    // Under the layer: a window with some text, standing for the shared applications.
    QWidget desk;
    desk.setStyleSheet(QStringLiteral("background: #f4f1e8; color: #303030; font-size: 28px;"));
    auto *text =
        new QLabel(QStringLiteral("第三章 函数与图像\n\n  y = x² − 2x + 1\n  顶点 (1, 0)"), &desk);
    text->move(720, 420);
    text->adjustSize();
    desk.setGeometry(QRect(QPoint(0, 0), kScreen));
    desk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&desk));

    ScreenShareSelectWnd *window = openSelectWindow();
    QVERIFY(window);
    QTest::qWait(300);
    // The desk is rendered on its own: without a compositor the X server would show the
    // layer's clear pixels as black.
    const QPixmap picture = desk.grab();
    // The base is taken by value, so the desk's picture stays clean for the second composite. The
    // painter ends before the pixmap is returned.
    const auto composite = [&](QPixmap base) {
        QPainter painter(&base);
        painter.drawPixmap(0, 0, window->grab());
        painter.end();
        return base;
    };
    const QPixmap selecting = composite(picture);
    QVERIFY(selecting.save(QStringLiteral(LS_GRAB_DIR "/screenshare-selecting.png")));
    // The region is clear, the rest dimmed.
    const QImage image = selecting.toImage();
    // (100, 100) lies outside the start region and (700, 380) inside it, above and to the left of
    // the label at (720, 420), so no text is hit.
    QVERIFY(image.pixelColor(100, 100).lightness() < QColor(0xf4, 0xf1, 0xe8).lightness() - 40);
    QVERIFY(colourNear(image.pixelColor(700, 380), QColor(0xf4, 0xf1, 0xe8)));
    // The controls lie inside the screen and clear of each other.
    const QRect start = child(window, "ScreenShareStartBtn")->geometry();
    const QRect cancel = child(window, "ScreenShareCancelBtn")->geometry();
    QVERIFY(!start.intersects(cancel));
    QVERIFY(QRect(QPoint(0, 0), kScreen).contains(tipLabel(window)->geometry()));

    QTest::mouseClick(child(window, "ScreenShareStartBtn"), Qt::LeftButton);
    QTest::qWait(300);
    // Uses the same desk picture as before, so the two saved images differ only in the layer.
    const QPixmap sharing = composite(picture);
    QVERIFY(sharing.save(QStringLiteral(LS_GRAB_DIR "/screenshare-sharing.png")));
    QTest::mouseClick(child(window, "ScreenShareCancelBtn"), Qt::LeftButton);
    desk.hide();

    // The receivers' view with a synthetic frame over a canvas.
    QWidget canvas;
    canvas.setObjectName(QStringLiteral("canvas"));
    canvas.setStyleSheet(QStringLiteral("QWidget#canvas { background: #2B3A53; }"));
    canvas.resize(1280, 700);
    auto *view = new ScreenShareView(&canvas);
    view->SetDisplayRect(QRect(QPoint(50, 0), QPoint(1229, 699)));
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // Four colours in bands of equal height; the colour check at the end relies on their order.
    VideoTestFrame frame(1920, 1080,
                         {{235, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}});
    view->OnScreenShareData(frame.planes(), frame.strides(), frame.width(), frame.height());
    QTRY_COMPARE(view->size(), QSize(1180, 663));
    // The size is settled before the picture is necessarily painted, and the grab needs the
    // painted one.
    QTest::qWait(300);
    const QPixmap shown = QGuiApplication::primaryScreen()->grabWindow(canvas.winId());
    QVERIFY(shown.save(QStringLiteral(LS_GRAB_DIR "/screenshare-view.png")));
    const QImage shownImage = shown.toImage();
    // The blue border around the picture, and the second band's red inside.
    QVERIFY(colourNear(shownImage.pixelColor(51, 300), QColor(0x33, 0x81, 0xff), 20));
    // The second of four bands has its middle at 3/8 of the height: 18 + 663 x 3 / 8 = 266 in the
    // canvas.
    QVERIFY(colourNear(shownImage.pixelColor(640, 18 + 663 * 3 / 8), QColor(255, 0, 0), 40));
}

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(tst_ScreenShare)
#include "tst_screenshare.moc"
