// Supervision against the local service and the push channel, logged in as the demo
// supervisor: the pages and their pushes, the subject filter, the grid geometry, frames
// turned into tile pictures, the live tiles fed by the stand-in's peeker, and the window.

#include "SupervisionWindow/Peeker/SupervisionPeekerService.h"
#include "SupervisionWindow/SupervisionCourseManager.h"
#include "SupervisionWindow/SupervisionFilteredData.h"
#include "SupervisionWindow/SupervisionListDelegate.h"
#include "SupervisionWindow/SupervisionListModel.h"
#include "SupervisionWindow/SupervisionListView.h"
#include "SupervisionWindow/SupervisionPageSelector.h"
#include "SupervisionWindow/SupervisionScalingSupport.h"
#include "SupervisionWindow/SupervisionWindow.h"

#include "MainWindow/Schedule/ScheduleViewV2.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/CustomMsgBox.h"
#include "Common/Sync/ForeignText.h"
#include "Common/ToastWidget.h"
#include "Http/Global/JSONValueConverter.h"
#include "UserConfig.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/Locale.h"

#include "../Common/VideoTestFrame.h"
#include "LocalService.h"
#include "PushService.h"
#include "RoomFixture.h"
#include "SupervisionTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <thread>

using namespace LS;
using LS::Test::RoomFixture;
using LS::Test::runningClass;

using Courses = QList<SupervisionCourseInfo>;
Q_DECLARE_METATYPE(Courses)

namespace {

constexpr int kWaitMs = 10000;

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

Courses classes(int from, int to, int subject = 1)
{
    Courses list;
    for (int n = from; n <= to; ++n)
        list << runningClass(n, subject);
    return list;
}

QStringList courseIds(const Courses &courses)
{
    QStringList ids;
    for (const SupervisionCourseInfo &course : courses)
        ids << course.course_id;
    return ids;
}

// The arguments of pageMateUpdated: page on show, page count and that page's classes.
bool isPageMate(const QVariantList &args, int page, int total, const QStringList &ids)
{
    return args.size() == 3 && args.at(0).toInt() == page && args.at(1).toInt() == total &&
           courseIds(args.at(2).value<Courses>()) == ids;
}

QStringList toastTexts(const QWidget *widget)
{
    QStringList texts;
    const auto toasts = widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const ToastWidget *toast : toasts) {
        if (const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

QString plainText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// BT.601 studio range, as the converter reads I420.
QColor rgbOf(int y, int u, int v)
{
    const double c = 1.164 * (y - 16);
    const auto clamp = [](double value) { return qBound(0, int(value + 0.5), 255); };
    return QColor(clamp(c + 1.596 * (v - 128)), clamp(c - 0.391 * (u - 128) - 0.813 * (v - 128)),
                  clamp(c + 2.018 * (u - 128)));
}

// The chroma the stand-in's peeker gives a user's frames.
void peekerChroma(quint32 uid, int *u, int *v)
{
    *u = 64 + int(uid * 37 % 128);
    *v = 64 + int(uid * 91 % 128);
}

// Share of the unclipped pixels of `area` whose colour has the chroma of `uid`'s frames;
// the luma of those frames moves, their chroma does not.
double chromaMatch(const QImage &image, const QRect &area, quint32 uid)
{
    int u = 0, v = 0;
    peekerChroma(uid, &u, &v);
    const int redOverGreen = int(2.409 * (v - 128) + 0.391 * (u - 128));
    const int blueOverGreen = int(2.409 * (u - 128) + 0.813 * (v - 128));
    int considered = 0, matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor actual = image.pixelColor(x, y);
            const int g = actual.green();
            const QColor expected(qBound(0, g + redOverGreen, 255), g,
                                  qBound(0, g + blueOverGreen, 255));
            if (expected.red() < 12 || expected.red() > 243 || expected.blue() < 12 ||
                expected.blue() > 243 || g < 12 || g > 243)
                continue;
            ++considered;
            matching += colourNear(actual, expected, 8);
        }
    }
    return considered < 200 ? 0.0 : double(matching) / considered;
}

} // namespace

class tst_Supervision : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void scalingRules_data();
    void scalingRules();
    void teacherNameFitsATile_data();
    void teacherNameFitsATile();
    void initialPages();
    void pushedClasses();
    void pushesBeforeListAndHost();
    void finishedBeforeList();
    void subjectFilter();
    void frameToTilePicture_data();
    void frameToTilePicture();
    void liveTiles();
    void deletedWhileStreaming();
    void peekerFailure_data();
    void peekerFailure();
    void emptyWindowAndSelector();
    void pagesAndSubjectsInTheWindow();
    void failedRequests_data();
    void failedRequests();
    void tileClick();
    void scheduleButton();

private:
    void push(int id, const SupervisionCourseInfo &info);
    SupervisionWindow *openWindow(const Courses &running);
    template<typename T> T *child(const char *name = nullptr) const;

    RoomFixture m_room;
    std::shared_ptr<Test::SupervisionScript> m_script = std::make_shared<Test::SupervisionScript>();
    Test::Teachers m_teachers;
    QPointer<SupervisionWindow> m_window;
};

void tst_Supervision::initTestCase()
{
    qRegisterMetaType<Courses>();
    QVERIFY(m_room.start(RoomFixture::Push, Test::kDemoSupervisor));
    m_room.refuseClassroomEntry();
    QVERIFY(m_room.connectPushChannel());
    m_script->install(*m_room.service(), m_script);
    SupervisionScalingSupport::caculatePageSize();
    // The offscreen screen holds fewer tiles than the smallest page.
    QCOMPARE(SupervisionPageManager::pageSize(), 24);
}

void tst_Supervision::init()
{
    m_script->reset();
}

void tst_Supervision::cleanup()
{
    delete ClassroomWindow::GetCurrentClassroom();
    SupervisionWindow::closeSupervisionWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), kWaitMs);
    m_teachers.clear();
    SupervisionScalingSupport::caculatePageSize();
}

void tst_Supervision::cleanupTestCase()
{
    m_room.stop();
}

void tst_Supervision::push(int id, const SupervisionCourseInfo &info)
{
    const WebSocketCourseDispatchAgent *agent =
        WebSocketJobDispatcher::getInstance()->courseAgent();
    QSignalSpy arrived(agent, id == 160
                                  ? &WebSocketCourseDispatchAgent::supervisionCourseAddedNotify
                                  : &WebSocketCourseDispatchAgent::supervisionCourseRemovedNotify);
    m_room.push()->sendMessage(quint16(id), 3, QJsonDocument(Test::toJson(info)).toJson());
    QVERIFY(arrived.wait(kWaitMs));
}

SupervisionWindow *tst_Supervision::openWindow(const Courses &running)
{
    m_script->setClasses(running);
    SupervisionWindow::showSupervisionWindow();
    m_window = SupervisionWindow::currentSupervisionWindow();
    if (m_window &&
        !QTest::qWaitFor([&] { return !m_window || !m_window->isInitialLoading(); }, kWaitMs))
        qWarning() << "the supervision window is still loading";
    return m_window;
}

template<typename T> T *tst_Supervision::child(const char *name) const
{
    return m_window ? m_window->findChild<T *>(name ? QLatin1String(name) : QString()) : nullptr;
}

// The list and its pushes carry a teacher's name the service was given: a tile shows it on one
// line, bounded.
void tst_Supervision::teacherNameFitsATile_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("王老师") << QStringLiteral("王老师");
    QTest::newRow("two lines") << QStringLiteral("王\n老师") << QStringLiteral("王 老师");
    QTest::newRow("override") << QStringLiteral("王\u202e老师") << QStringLiteral("王老师");
    QTest::newRow("10,000 characters")
        << QString(10000, QChar(0x738B))
        << QString(ForeignText::kNameLength - 1, QChar(0x738B)) + QChar(0x2026);
}

void tst_Supervision::teacherNameFitsATile()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    const QJsonObject record{{QStringLiteral("course_id"), QStringLiteral("2001001")},
                             {QStringLiteral("nick_name"), given}};
    SupervisionCourseInfo info;
    JSONValueConverter<SupervisionCourseInfo> converter;
    QVERIFY(converter.Convert(QJsonDocument(record).toJson(), &info));
    QCOMPARE(info.nick_name, shown);
}

void tst_Supervision::scalingRules_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("1440x877") << QSize(1440, 877) << 8 << 6 << 48 << QSize(1349, 856)
                              << QPoint(46, 10);
    QTest::newRow("1280x777") << QSize(1280, 777) << 7 << 5 << 35 << QSize(1185, 732)
                              << QPoint(48, 22);
    QTest::newRow("2560x1415 limited")
        << QSize(2560, 1415) << 11 << 9 << 99 << QSize(1841, 1224) << QPoint(360, 95);
    // The window is as tall as the screen: its top goes to -5.
    QTest::newRow("as tall as the screen")
        << QSize(1280, 726) << 7 << 5 << 35 << QSize(1185, 726) << QPoint(48, -5);
    // Fewer than 24 tiles fit: a page still holds 24 classes.
    QTest::newRow("800x600") << QSize(800, 600) << 4 << 4 << 24 << QSize(693, 600)
                             << QPoint(54, -5);
}

void tst_Supervision::scalingRules()
{
    QFETCH(QSize, available);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, pageSize);
    QFETCH(QSize, window);
    QFETCH(QPoint, position);

    const int computed = SupervisionScalingSupport::caculatePageSize(available);
    QCOMPARE(SupervisionScalingSupport::pageColumns(), columns);
    QCOMPARE(SupervisionScalingSupport::pageRows(), rows);
    QCOMPARE(computed, qMin(columns * rows, 99));
    QCOMPARE(SupervisionScalingSupport::pageSize(), pageSize);
    QCOMPARE(SupervisionScalingSupport::windowSize(), window);
    QCOMPARE(SupervisionScalingSupport::centerToScreen(available), position);
    QCOMPARE(SupervisionScalingSupport::listViewWidth(), columns * 164 + 4);
    QCOMPARE(SupervisionScalingSupport::listViewHeight(), rows * 124 + 4);
}

void tst_Supervision::initialPages()
{
    SupervisionCourseManager manager;
    QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
    QSignalSpy page(&manager, &SupervisionPageManager::currentPageUpdated);

    // Nothing running.
    manager.initPageMate({});
    QCOMPARE(mate.count(), 1);
    QVERIFY(isPageMate(mate.takeFirst(), 0, 0, {}));

    // 25 classes in mixed order: sorted by room, 24 on the first page, one on the second.
    Courses running = classes(1, 25);
    std::reverse(running.begin(), running.end());
    std::swap(running[3], running[17]);
    manager.initPageMate(running.toVector());
    QCOMPARE(mate.count(), 1);
    QVERIFY(isPageMate(mate.first(), 0, 2, courseIds(classes(1, 24))));
    QCOMPARE(manager.totalPage(), 2);

    // The names are the other way round: "previous" shows the page after.
    manager.gotoPrevPage();
    QCOMPARE(page.count(), 1);
    QCOMPARE(courseIds(page.takeFirst().first().value<Courses>()), courseIds(classes(25, 25)));
    manager.gotoNextPage();
    QCOMPARE(page.takeFirst().first().value<Courses>().size(), 24);
}

void tst_Supervision::pushedClasses()
{
    SupervisionCourseManager manager;
    manager.initPageMate({});
    QSignalSpy increased(&manager, &SupervisionPageManager::pageCountIncreased);
    QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
    QSignalSpy stayed(&manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance);

    // The first class in an empty list: a page appears and it is the one on show.
    push(160, runningClass(1));
    QCOMPARE(increased.count(), 1);
    QCOMPARE(increased.takeFirst().first().toInt(), 1);
    QCOMPARE(stayed.count(), 1);
    QCOMPARE(courseIds(stayed.takeFirst().first().value<Courses>()), courseIds(classes(1, 1)));

    // A repeated start lists the class once and says nothing.
    push(160, runningClass(1));
    QCOMPARE(manager.courses().size(), 1);
    QVERIFY(increased.isEmpty() && stayed.isEmpty() && mate.isEmpty());

    // Up to 25: the 25th opens page 2, which is not on show.
    for (int n = 2; n <= 25; ++n)
        push(160, runningClass(n));
    QCOMPARE(increased.count(), 1);
    QCOMPARE(increased.first().first().toInt(), 2);
    QCOMPARE(stayed.count(), 23);
    stayed.clear();

    // The last class of the last page finishes while that page is shown.
    manager.gotoPrevPage();
    QCOMPARE(manager.currentPage(), 1);
    push(161, runningClass(25));
    QCOMPARE(mate.count(), 1);
    QVERIFY(isPageMate(mate.takeFirst(), 0, 1, courseIds(classes(1, 24))));

    // A class of an earlier page than the one shown: the count stays and nothing is
    // said, so page 2 keeps showing what it showed.
    push(160, runningClass(25));
    push(160, runningClass(26));
    manager.gotoPrevPage();
    stayed.clear();
    push(161, runningClass(3));
    QVERIFY(stayed.isEmpty() && mate.isEmpty());
    QCOMPARE(manager.currentPage(), 1);
    QCOMPARE(courseIds(manager.getCurrentPageData()), courseIds(classes(26, 26)));

    // A finish for a class that is not listed changes nothing.
    push(161, runningClass(99));
    QVERIFY(stayed.isEmpty() && mate.isEmpty());
    QCOMPARE(manager.courses().size(), 25);

    // The last class of all.
    for (const SupervisionCourseInfo &info : manager.courses())
        push(161, info);
    QCOMPARE(manager.totalPage(), 0);
    QVERIFY(isPageMate(mate.last(), 0, 0, {}));
}

// A class may start before the window has its list and its monitoring host.
void tst_Supervision::pushesBeforeListAndHost()
{
    SupervisionCourseManager manager;
    SupervisionPeekerService service(&manager);
    push(160, runningClass(2));
    QVERIFY(!service.hasPeeker());

    manager.initPageMate(classes(1, 3).toVector());
    QCOMPARE(courseIds(manager.courses()), courseIds(classes(1, 3)));
    QVERIFY(!service.hasPeeker());

    service.initHostInfo(QStringLiteral("127.0.0.1:9700"));
    QVERIFY(service.hasPeeker());

    // Another host: the peeker starts again, and that start is seen failing here.
    Zontra::Test::failNext(Zontra::Test::PeekerStart, 7);
    service.initHostInfo(QStringLiteral("127.0.0.1:9701"));
    QVERIFY(!service.hasPeeker());
    QCOMPARE(service.port(), 9701);
}

// The list may have been made before a class finished whose push came first.
void tst_Supervision::finishedBeforeList()
{
    SupervisionCourseManager manager;
    push(160, runningClass(4));
    push(161, runningClass(4));
    push(161, runningClass(2));

    manager.initPageMate(classes(1, 4).toVector());
    QCOMPARE(courseIds(manager.courses()), courseIds(classes(1, 1) + classes(3, 3)));

    // Once listed, a start is a start again; it joins the end.
    push(160, runningClass(2));
    QCOMPARE(courseIds(manager.courses()),
             courseIds(classes(1, 1) + classes(3, 3) + classes(2, 2)));
}

void tst_Supervision::subjectFilter()
{
    SupervisionCourseManager manager;
    Courses running = classes(1, 3, 1) + classes(4, 5, 2);
    manager.initPageMate(running.toVector());
    QSignalSpy mate(&manager, &SupervisionPageManager::pageMateUpdated);
    QSignalSpy stayed(&manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance);

    manager.setSubjectFilter(2);
    QCOMPARE(mate.count(), 1);
    QVERIFY(isPageMate(mate.takeFirst(), 0, 1, courseIds(classes(4, 5, 2))));
    manager.setSubjectFilter(2);
    QVERIFY(mate.isEmpty());

    // Another subject starts: the full list takes it silently.
    push(160, runningClass(6, 1));
    QVERIFY(stayed.isEmpty() && mate.isEmpty());
    QCOMPARE(manager.courses().size(), 6);
    // The filtered subject starts: the filtered page says so, through the manager.
    push(160, runningClass(7, 2));
    QCOMPARE(stayed.count(), 1);
    QCOMPARE(courseIds(stayed.takeFirst().first().value<Courses>()),
             courseIds(Courses{runningClass(4, 2), runningClass(5, 2), runningClass(7, 2)}));
    // Repeated, it changes neither list.
    push(160, runningClass(7, 2));
    QVERIFY(stayed.isEmpty());
    QCOMPARE(manager.courses().size(), 7);
    QCOMPARE(manager.filteredData()->courses().size(), 3);
    // A finish of the filtered subject.
    push(161, runningClass(4, 2));
    QCOMPARE(stayed.count(), 1);
    QCOMPARE(manager.courses().size(), 6);

    manager.cancelFilter();
    QCOMPARE(mate.count(), 1);
    QVERIFY(
        isPageMate(mate.first(), 0, 1,
                   courseIds(Courses{runningClass(1), runningClass(2), runningClass(3),
                                     runningClass(5, 2), runningClass(6), runningClass(7, 2)})));
    QVERIFY(!manager.filteredData()->isEnabled());
    QVERIFY(manager.filteredData()->courses().isEmpty());

    // Without a filter, a class without a subject joins the full page.
    stayed.clear();
    push(160, runningClass(8, -1));
    QCOMPARE(stayed.count(), 1);
    QCOMPARE(stayed.first().first().value<Courses>().size(), 7);
    QVERIFY(manager.filteredData()->courses().isEmpty());
}

void tst_Supervision::frameToTilePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("tile size, no scaling") << QSize(160, 120);
    QTest::newRow("peeker size") << QSize(320, 240);
    QTest::newRow("odd size with padded lines") << QSize(641, 361);
}

void tst_Supervision::frameToTilePicture()
{
    QFETCH(QSize, size);
    const QVector<VideoTestFrame::Yuv> bands{{81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    VideoTestFrame source(size.width(), size.height(), bands);
    Zontra::VideoFrame frame;
    frame.y = source.planes()[0];
    frame.u = source.planes()[1];
    frame.v = source.planes()[2];
    frame.width = uint32_t(size.width());
    frame.height = uint32_t(size.height());
    frame.y_stride = source.strides()[0];
    frame.u_stride = source.strides()[1];
    frame.v_stride = source.strides()[2];

    const QImage image = SupervisionListView::frameToImage(frame, SupervisionListView::itemSize());
    QCOMPARE(image.size(), QSize(160, 120));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    for (int band = 0; band < bands.size(); ++band) {
        const int y = (2 * band + 1) * 120 / (2 * bands.size());
        const VideoTestFrame::Yuv &yuv = bands.at(band);
        QVERIFY2(colourNear(image.pixelColor(80, y), rgbOf(yuv.y, yuv.u, yuv.v)),
                 qPrintable(QStringLiteral("band %1").arg(band)));
    }

    // A frame without planes or size, or a target without area, gives no picture.
    Zontra::VideoFrame empty;
    QVERIFY(SupervisionListView::frameToImage(empty, QSize(160, 120)).isNull());
    QVERIFY(SupervisionListView::frameToImage(frame, QSize(-1, 120)).isNull());
}

void tst_Supervision::liveTiles()
{
    // Teachers whose frames have clearly different tints.
    const Courses running{runningClass(2, 1, QStringLiteral("王老师")),
                          runningClass(3, 1, QStringLiteral("李老师")),
                          runningClass(5, 2, QStringLiteral("张老师"))};
    m_teachers.add(running);
    QVERIFY(openWindow(running));
    auto *view = child<SupervisionListView>();
    SupervisionListDelegate *delegate = view->listDelegate();
    auto *service = child<SupervisionPeekerService>();
    QVERIFY(service->hasPeeker());
    QCOMPARE(service->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(service->port(), 9700);
    QCOMPARE(view->listModel()->rowCount(), 24);

    const auto pictured = [&](const SupervisionCourseInfo &info) {
        return delegate->hasUserImage(info.host_uid, uint(info.room_id));
    };
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(running.begin(), running.end(), pictured), kWaitMs);
    // Each tile shows its own teacher's picture above the name.
    QImage grid = view->viewport()->grab().toImage();
    for (int row = 0; row < running.size(); ++row) {
        const QRect tile = view->visualRect(view->listModel()->index(row, 0));
        QCOMPARE(tile.size(), QSize(160, 120));
        const QRect picture = tile.adjusted(4, 4, -4, -40);
        QVERIFY2(chromaMatch(grid, picture, running.at(row).host_uid) > 0.9,
                 qPrintable(running.at(row).nick_name));
        QVERIFY(chromaMatch(grid, picture, running.at((row + 1) % 3).host_uid) < 0.5);
    }
    // A padding tile stays empty.
    const QRect padding = view->visualRect(view->listModel()->index(5, 0));
    QVERIFY(chromaMatch(grid, padding, running.at(0).host_uid) < 0.1);

    // A picture of a class not on the page is kept; when its class starts, its tile
    // shows it at once, before the peeker sends anything of it.
    const SupervisionCourseInfo late = runningClass(9);
    VideoTestFrame green(320, 240, {{145, 54, 34}});
    Zontra::VideoFrame frame;
    frame.y = green.planes()[0];
    frame.u = green.planes()[1];
    frame.v = green.planes()[2];
    frame.width = 320;
    frame.height = 240;
    frame.y_stride = green.strides()[0];
    frame.u_stride = green.strides()[1];
    frame.v_stride = green.strides()[2];
    std::thread([view, &late, &frame] {
        view->write(late.host_uid, uint32_t(late.room_id), frame);
    }).join();
    QTRY_VERIFY_WITH_TIMEOUT(pictured(late), kWaitMs);
    m_window->findChild<SupervisionCourseManager *>()->onCourseStarted(late);
    const QRect lateTile = view->visualRect(view->listModel()->index(3, 0));
    QVERIFY(colourNear(
        view->viewport()->grab().toImage().pixelColor(lateTile.topLeft() + QPoint(80, 40)),
        rgbOf(145, 54, 34)));

    // The first teacher stops streaming in that room; the library says so on its thread, after
    // the last frame it sent from that room (a frame from no room comes after it: the
    // stand-in's peeker does not say the stop itself, so it is said here once such a frame
    // has arrived).
    m_teachers.leave(running.at(0).host_uid);
    QTRY_VERIFY_WITH_TIMEOUT(delegate->hasUserImage(running.at(0).host_uid, 0), kWaitMs);
    std::thread([service, &running] {
        static_cast<Zontra::IPeekEvent *>(service)->on_stop_notify(running.at(0).host_uid,
                                                                   uint32_t(running.at(0).room_id));
    }).join();
    QTRY_VERIFY_WITH_TIMEOUT(!pictured(running.at(0)), kWaitMs);
    QTest::qWait(200); // frames keep coming, now from no room
    QVERIFY(!pictured(running.at(0)));
    grid = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(view->listModel()->index(0, 0));
    const QImage noPicture(QStringLiteral(":/Image/Camera/bg_leave_bg.png"));
    for (const QPoint at : {QPoint(20, 20), QPoint(80, 60), QPoint(150, 10)}) {
        QVERIFY(colourNear(grid.pixelColor(first.topLeft() + at),
                           noPicture.pixelColor(at * noPicture.width() / 160), 3));
    }
    QVERIFY(chromaMatch(grid,
                        view->visualRect(view->listModel()->index(1, 0)).adjusted(4, 4, -4, -40),
                        running.at(1).host_uid) > 0.9);

    // A frame of that user and room after the stop shows again.
    std::thread([view, &running, &frame] {
        view->write(running.at(0).host_uid, uint32_t(running.at(0).room_id), frame);
    }).join();
    QTRY_VERIFY_WITH_TIMEOUT(pictured(running.at(0)), kWaitMs);
}

void tst_Supervision::deletedWhileStreaming()
{
    const Courses running = classes(1, 4);
    m_teachers.add(running);
    QVERIFY(openWindow(running));
    auto *view = child<SupervisionListView>();
    QTRY_VERIFY_WITH_TIMEOUT(view->listDelegate()->hasUserImage(20001, 60001), kWaitMs);
    // Gone without a close: the peeker's thread must have ended when the view goes.
    QPointer<SupervisionPeekerService> service = child<SupervisionPeekerService>();
    bool streamingWhenViewWent = true;
    connect(view, &QObject::destroyed, this,
            [&] { streamingWhenViewWent = service && service->hasPeeker(); });
    delete m_window.data();
    QVERIFY(!streamingWhenViewWent);
    QVERIFY(!SupervisionWindow::supervisionWindowExist());
    QTest::qWait(300);
    // A new window starts a peeker of its own.
    QVERIFY(openWindow(running));
    QVERIFY(child<SupervisionPeekerService>()->hasPeeker());
    view = child<SupervisionListView>();
    QTRY_VERIFY_WITH_TIMEOUT(view->listDelegate()->hasUserImage(20001, 60001), kWaitMs);
}

void tst_Supervision::peekerFailure_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("create_peeker") << int(Zontra::Test::CreatePeeker);
    QTest::newRow("start") << int(Zontra::Test::PeekerStart);
}

void tst_Supervision::peekerFailure()
{
    QFETCH(int, operation);
    const Courses running = classes(1, 2);
    m_teachers.add(running);
    m_teachers.add(runningClass(3));
    Zontra::Test::failNext(Zontra::Test::Operation(operation), 7);
    QVERIFY(openWindow(running));
    auto *view = child<SupervisionListView>();
    auto *service = child<SupervisionPeekerService>();
    QVERIFY(!service->hasPeeker());
    QCOMPARE(toastTexts(m_window), QStringList{text("IDS_NET_ERROR")});
    QTest::qWait(300);
    QVERIFY(
        !view->listDelegate()->hasUserImage(running.at(0).host_uid, uint(running.at(0).room_id)));
    QVERIFY(m_window->isVisible());
    QCOMPARE(view->listModel()
                 ->data(view->listModel()->index(1, 0), SupervisionListModel::CourseIdRole)
                 .toString(),
             running.at(1).course_id);

    // The next page change starts the peeker.
    push(160, runningClass(3));
    QVERIFY(service->hasPeeker());
    QTRY_VERIFY_WITH_TIMEOUT(
        view->listDelegate()->hasUserImage(running.at(0).host_uid, uint(running.at(0).room_id)),
        kWaitMs);
    QVERIFY(toastTexts(m_window).size() <= 1); // no second notice
}

void tst_Supervision::emptyWindowAndSelector()
{
    QVERIFY(openWindow({}));
    auto *selector = child<SupervisionPageSelector>();
    auto *label = child<QLabel>("SupervisionPageSelector_number");
    auto *empty = child<QFrame>("SupervisionWindowEmptyWidget");
    auto *mask = child<QFrame>("SupervisionWindowMask");
    auto *view = child<SupervisionListView>();
    QVERIFY(empty && empty->isVisible());
    QVERIFY(mask && !mask->isVisible());
    QVERIFY(!selector->isVisible());
    QCOMPARE(plainText(label), QStringLiteral("0/ 0"));
    QCOMPARE(QRect(empty->pos(), empty->size()),
             QRect(view->mapTo(m_window, QPoint(0, 0)), view->size()));
    // No class, no peeker.
    QVERIFY(!child<SupervisionPeekerService>()->hasPeeker());

    // The first class.
    m_teachers.add(runningClass(1));
    push(160, runningClass(1));
    QVERIFY(!empty->isVisible());
    QVERIFY(selector->isVisible());
    QCOMPARE(plainText(label), QStringLiteral("1/ 1"));
    QVERIFY(!child<QPushButton>("SupervisionPageSelector_prev")->isEnabled());
    QVERIFY(!child<QPushButton>("SupervisionPageSelector_next")->isEnabled());
    QVERIFY(child<SupervisionPeekerService>()->hasPeeker());
    QTRY_VERIFY_WITH_TIMEOUT(view->listDelegate()->hasUserImage(20001, 60001), kWaitMs);

    // It finishes: the empty state again.
    push(161, runningClass(1));
    QVERIFY(empty->isVisible());
    QVERIFY(!selector->isVisible());
    QCOMPARE(plainText(label), QStringLiteral("0/ 0"));
}

void tst_Supervision::pagesAndSubjectsInTheWindow()
{
    QVERIFY(openWindow(classes(1, 20, 1) + classes(21, 25, 2)));
    auto *label = child<QLabel>("SupervisionPageSelector_number");
    auto *prev = child<QPushButton>("SupervisionPageSelector_prev");
    auto *next = child<QPushButton>("SupervisionPageSelector_next");
    auto *model = child<SupervisionListView>()->listModel();
    const auto idAt = [model](int row) {
        return model->data(model->index(row, 0), SupervisionListModel::CourseIdRole).toString();
    };
    QCOMPARE(plainText(label), QStringLiteral("1/ 2"));
    QVERIFY(!prev->isEnabled() && next->isEnabled());

    next->click();
    QCOMPARE(plainText(label), QStringLiteral("2/ 2"));
    QVERIFY(prev->isEnabled() && !next->isEnabled());
    QCOMPARE(idAt(0), runningClass(25).course_id);
    QVERIFY(idAt(1).isEmpty());
    QCOMPARE(model->rowCount(), 24);
    prev->click();
    QCOMPARE(idAt(0), runningClass(1).course_id);

    // Subjects: a chosen one shows its first page and turns the text white.
    auto *chooser = child<QComboBox>();
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isEnabled(), kWaitMs);
    QCOMPARE(chooser->count(), 4);
    QCOMPARE(chooser->itemText(0), text("IDS_CHOICE_SUBJECT"));
    QCOMPARE(chooser->itemText(2), QStringLiteral("语文"));
    chooser->setCurrentIndex(2);
    QCOMPARE(chooser->objectName(), QStringLiteral("SupervisionSubjectBtnV2Mac"));
    QCOMPARE(plainText(label), QStringLiteral("1/ 1"));
    QCOMPARE(idAt(0), runningClass(21).course_id);
    QCOMPARE(idAt(4), runningClass(25).course_id);
    QVERIFY(idAt(5).isEmpty());
    chooser->setCurrentIndex(0);
    QCOMPARE(chooser->objectName(), QStringLiteral("SupervisionSubjectBtnMac"));
    QCOMPARE(chooser->lineEdit()->text(), text("IDS_CHOICE_SUBJECT"));
    QCOMPARE(plainText(label), QStringLiteral("1/ 2"));
    QCOMPARE(idAt(0), runningClass(1).course_id);
}

void tst_Supervision::failedRequests_data()
{
    QTest::addColumn<int>("classesCode");
    QTest::addColumn<int>("monitorCode");
    QTest::addColumn<int>("subjectsCode");
    QTest::newRow("monitoring host") << 0 << 1 << 0;
    QTest::newRow("class list") << 1 << 0 << 0;
    QTest::newRow("subjects") << 0 << 0 << 1;
}

void tst_Supervision::failedRequests()
{
    QFETCH(int, classesCode);
    QFETCH(int, monitorCode);
    QFETCH(int, subjectsCode);
    m_script->setCodes(classesCode, monitorCode, subjectsCode);
    m_script->setClasses(classes(1, 2));
    SupervisionWindow::showSupervisionWindow();
    m_window = SupervisionWindow::currentSupervisionWindow();

    if (subjectsCode) {
        QTRY_COMPARE_WITH_TIMEOUT(toastTexts(m_window),
                                  QStringList{text("IDS_FETCH_SUBJECT_NET_ERROR")}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isInitialLoading(), kWaitMs);
        QVERIFY(!child<QComboBox>()->isEnabled());
        QCOMPARE(child<SupervisionListView>()->listModel()->data(
                     child<SupervisionListView>()->listModel()->index(1, 0),
                     SupervisionListModel::LiveRole),
                 QVariant(true));
        return;
    }
    CustomMsgBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = m_window->findChild<CustomMsgBox *>()) && box->isVisible(),
                             kWaitMs);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"))->text(),
             text("IDS_NET_ERROR"));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("CommonTitleBarLabel"))->text(),
             text("IDS_TIP"));
    const auto buttons = box->findChildren<QPushButton *>();
    const auto confirm = std::find_if(buttons.begin(), buttons.end(), [](QPushButton *button) {
        return button->isVisible() && button->text() == text("IDS_CONFIRM");
    });
    QVERIFY(confirm != buttons.end());
    (*confirm)->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), kWaitMs);
    QVERIFY(!SupervisionWindow::supervisionWindowExist());
}

void tst_Supervision::tileClick()
{
    const Courses running = classes(1, 3);
    QVERIFY(openWindow(running));
    auto *view = child<SupervisionListView>();
    auto *mask = child<QFrame>("SupervisionWindowMask");
    const auto clickRow = [view](int row) {
        const QRect tile = view->visualRect(view->listModel()->index(row, 0));
        QTest::mouseMove(view->viewport(), tile.center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tile.center());
    };

    // A padding tile takes no click and keeps the arrow.
    QSignalSpy selected(view, &SupervisionListView::courseSelected);
    clickRow(10);
    QVERIFY(selected.isEmpty());
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);

    // Another teacher's class is open: showing the page puts the border on its tile, and
    // its tile brings that window forward without the mask.
    auto *classroom = new ClassroomWindow;
    CourseInfo open;
    open.course_id = running.at(1).course_id;
    open.host_uid = running.at(1).host_uid;
    classroom->UpdateCourseInfo(open);
    m_window->findChild<SupervisionCourseManager *>()->cancelFilter();
    QCOMPARE(view->listDelegate()->selectedIndex().row(), 1);
    // A class starting on the page keeps the border where the open class is.
    push(160, runningClass(4));
    QCOMPARE(view->listModel()->rowCount(), 24);
    QCOMPARE(view->listDelegate()->selectedIndex().row(), 1);
    clickRow(1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.takeFirst().first().toString(), open.course_id);
    QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(classroom->isVisible());
    QVERIFY(!mask->isVisible());

    // The user's own class is open: leave it first.
    open.host_uid = UserConfig::Get()->GetUid();
    classroom->UpdateCourseInfo(open);
    clickRow(0);
    QCOMPARE(toastTexts(m_window).count(text("IDS_LEAVE_CLASS_TIP")), 1);
    QVERIFY(!mask->isVisible());
    delete classroom;

    // Another class: the course id goes to the launcher; its refusal (the service has no
    // record of this scripted class) takes the mask down with a toast.
    clickRow(2);
    QCOMPARE(selected.last().first().toString(), running.at(2).course_id);
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(m_window).contains(text("IDS_FETCH_COURSE_INFO_NET_ERROR")),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mask->isVisible(), kWaitMs);

    // While an entry runs the mask stays until the classroom window changes.
    m_window->showWaitEnterRoomMask();
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), m_window->rect());
    emit ClassroomWindowNotifier::getInstance()->currentClassroomWindowChanged(nullptr);
    QVERIFY(!mask->isVisible());
}

void tst_Supervision::scheduleButton()
{
    // Only the upcoming page of monitoring staff offers it.
    QVERIFY(!ScheduleViewV2(ScheduleViewV2::History).supervisionButton());
    UserConfig *user = UserConfig::Get();
    user->SetMonitorRole(0);
    QVERIFY(!ScheduleViewV2(ScheduleViewV2::Future).supervisionButton());
    user->SetMonitorRole(1);
    ScheduleViewV2 page(ScheduleViewV2::Future);
    QPushButton *button = page.supervisionButton();
    QVERIFY(button);
    QCOMPARE(button->toolTip(), text("IDS_COURSE_SUPERVISION"));

    // In their own class, monitoring staff leave it first.
    auto *classroom = new ClassroomWindow;
    CourseInfo own;
    own.course_id = QStringLiteral("2001001");
    own.host_uid = user->GetUid();
    classroom->UpdateCourseInfo(own);
    button->click();
    QCOMPARE(toastTexts(&page), QStringList{text("IDS_LEAVE_CLASS_TIP")});
    QVERIFY(!SupervisionWindow::supervisionWindowExist());
    delete classroom;

    // One window, brought forward by a second click.
    button->click();
    m_window = SupervisionWindow::currentSupervisionWindow();
    QVERIFY(m_window && m_window->isVisible());
    button->click();
    QCOMPARE(SupervisionWindow::currentSupervisionWindow(), m_window.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return dynamic_cast<SupervisionWindow *>(w); }),
             1);
}

QTEST_MAIN(tst_Supervision)
#include "tst_supervision.moc"
