// Web courseware in the web engine: the fixture web courseware page's commands in a
// class, the address each role loads from a participant's record, the window's state
// records, and the courseware picker with the fixture source pages; web pages for root.

#include "RoomFixture.h"

#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/H5CW/H5CWToolbar.h"
#include "ClassroomWindow/Canvas/H5CW/H5OperableCourseware.h"
#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/CoursewareSource/CoursewareHostConfig.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceTabBar.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceUrlMaker.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceWidget.h"
#include "ClassroomWindow/CoursewareSource/TabWidget.h"
#include "Common/CustomLineEdit.h"
#include "Common/JsLiteral.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/WebEngineSetup.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "LocalService.h"
#include "SkinTestSupport.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIntValidator>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <algorithm>
#include <memory>

#include <unistd.h>

using namespace LS;
using namespace LS::Test;

namespace {

const QString kSourceInfo = QStringLiteral("/api/v1/netdisk/get_source_info");
constexpr uint32_t kMetaKey = 0x01000000;
constexpr uint32_t kCoTeacher = 10003;
// Set for the child of webPagesAsRoot: the page it opens instead of running the tests.
const char kChildPage[] = "LS_TEST_WEB_PAGE_CHILD";
// Set as well when that child quits as soon as the page has run, as a user's quit would.
const char kChildQuits[] = "LS_TEST_WEB_PAGE_CHILD_QUITS";

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning() << "no answer from the page to" << script;
    return result;
}

// The fixture page is up and has found "context".
bool channelReady(QWebEnginePage *page)
{
    return QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("window.channelReady === true")).toBool(); },
        20000);
}

void sendCommand(QWebEnginePage *page, const QString &command, bool asText)
{
    page->runJavaScript(
        QStringLiteral("sendCmd(%1, %2)")
            .arg(command, asText ? QStringLiteral("true") : QStringLiteral("false")));
}

QStringList pageCalls(QWebEnginePage *page)
{
    return evaluate(page, QStringLiteral("calls")).toStringList();
}

QString toastText(QWidget *widget)
{
    QStringList texts;
    for (const ToastWidget *toast : widget->findChildren<ToastWidget *>()) {
        for (const QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts.join(QLatin1Char('|'));
}

int requestsTo(LocalService *service, const QString &path)
{
    const auto requests = service->requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const RecordedRequest &r) { return r.path == path; }));
}

bool grab(QWidget *widget, const QString &name)
{
    QTest::qWait(300);
    return QDir().mkpath(QStringLiteral(LS_GRAB_DIR)) &&
           widget->grab().save(QStringLiteral(LS_GRAB_DIR "/") + name);
}

} // namespace

class tst_WebCourseware : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void metaRecordAddress_data();
    void metaRecordAddress();
    void pageCommandsInAClass();
    void jumpInAReplay();
    void stateRecords();
    void pickerSources();
    void pickerOpensInTheCanvas();
    void pickerWithoutSources();
    void webPagesAsRoot();
    void processEndsCleanlyAfterAWebPage();

private:
    CanvasView *openClass(int role);
    QString lessonUrl(int lesson) const;
    H5CWView *openView(quint16 id, bool operable);

    RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_classroom;
    std::unique_ptr<CanvasBGView> m_frame;
    std::unique_ptr<H5CWView> m_view;
};

void tst_WebCourseware::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::NoExtras, kDemoTeacher));
    applySkin();
}

void tst_WebCourseware::cleanup()
{
    m_view.reset();
    m_frame.reset();
    m_classroom.reset();
    m_room.leave();
}

void tst_WebCourseware::cleanupTestCase()
{
    m_room.stop();
}

QString tst_WebCourseware::lessonUrl(int lesson) const
{
    return m_room.baseUrl() + QStringLiteral("cdn/h5cw/lesson/index.html?lesson=%1").arg(lesson);
}

// A live class of the demo course with its canvas, entered in that role.
CanvasView *tst_WebCourseware::openClass(int role)
{
    if (!m_room.enter(role))
        return nullptr;
    m_classroom.reset(new ClassroomWindow);
    CourseInfo course;
    course.course_id = QString::fromLatin1(kDemoLive.id);
    course.host_uid = kDemoTeacher.uid;
    m_classroom->UpdateCourseInfo(course);
    m_frame.reset(new CanvasBGView(ClassModeLive, nullptr));
    m_frame->resize(1280, 720);
    m_frame->show();
    CanvasView *view = m_frame->GetCanvasView();
    view->SetCourseInfo(course);
    // As the classroom window does once the local user is in the room.
    view->SetOperable(Zontra::USER_CHAT, role == 9);
    return view;
}

void tst_WebCourseware::metaRecordAddress_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("address"); // "{base}": the local service
    QTest::addColumn<QString>("uid");     // expected items; "-": none
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("roleText");
    QTest::addColumn<bool>("loads"); // false: a blank page instead

    QTest::newRow("teacher: unchanged") << 9 << "{base}cdn/h5cw/lesson/index.html?lesson=1&uid=7"
                                        << "7"
                                        << "-"
                                        << "-" << true;
    QTest::newRow("student: listed host") << 6 << "{base}cdn/h5cw/lesson/index.html?lesson=1"
                                          << "{uid}"
                                          << "{token}"
                                          << "0" << true;
    QTest::newRow("student: another host gets no token")
        << 6 << "http://127.0.0.1:1/lesson/index.html?lesson=2&token=old&role=1"
        << "{uid}"
        << "-"
        << "0" << true;
    // Only web pages load: a record naming a local file or the package scheme shows nothing.
    QTest::newRow("teacher: local file") << 9 << "file:///etc/hostname"
                                         << "-"
                                         << "-"
                                         << "-" << false;
    QTest::newRow("student: local file") << 6 << "file:///etc/hostname"
                                         << "-"
                                         << "-"
                                         << "-" << false;
    QTest::newRow("teacher: package scheme") << 9 << "lspackage://deck/index.html"
                                             << "-"
                                             << "-"
                                             << "-" << false;
}

// A participant opens a web courseware; each client loads it with its own identity.
void tst_WebCourseware::metaRecordAddress()
{
    QFETCH(int, role);
    QFETCH(QString, address);
    QFETCH(QString, uid);
    QFETCH(QString, token);
    QFETCH(QString, roleText);
    QFETCH(bool, loads);
    const auto expand = [&](QString text) {
        text.replace(QStringLiteral("{base}"), m_room.baseUrl());
        text.replace(QStringLiteral("{uid}"), QString::number(UserConfig::Get()->GetUid()));
        text.replace(QStringLiteral("{token}"), UserConfig::Get()->GetToken());
        return text;
    };
    address = expand(address);

    CanvasView *view = openClass(role);
    QVERIFY(view);
    // Records reach the canvas as the classroom window hands them on.
    QObject feed;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, &feed,
            [view](uint operation, uint, const QByteArray &data) {
                const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                if (operation == Zontra::KV_SET && record && record->type == CWMetaSyncCmd::kType)
                    view->HandleCWCmd(record);
            });
    const bool listKnown = CoursewareSourceUrlMaker::hasListedSources();
    m_room.service()->clearRequests();

    Zontra::Test::Participant &other = m_room.participant(kCoTeacher, 9, "李老师");
    CWMetaSyncCmd meta;
    meta.cw_id = 11;
    meta.cw_zorder = 5;
    meta.cw_type = CW_H5;
    meta.uid = qint32(kCoTeacher);
    meta.cw_name = QStringLiteral("分数游戏");
    meta.cw_ori_url = address;
    QCOMPARE(other.kvSet(kMetaKey + 11, ConvertSyncCmdToJson(&meta).toStdString()), 0);
    QVERIFY(m_room.waitFor([&] { return view->GetCWWidget(11); }));
    auto *web = qobject_cast<H5OperableCourseware *>(view->GetCWWidget(11));
    QVERIFY(web);
    QVERIFY(m_room.waitFor([&] { return !web->webView()->url().isEmpty(); }, 8000));

    const QUrl loaded = web->webView()->url();
    if (!loads) {
        QCOMPARE(loaded, QUrl(QStringLiteral("about:blank")));
    } else if (role == 9) {
        QCOMPARE(loaded, QUrl(address));
    } else {
        const QUrlQuery query(loaded.query());
        const auto item = [&](const char *key) {
            const QStringList values = query.allQueryItemValues(QLatin1String(key));
            return values.isEmpty() ? QStringLiteral("-") : values.join(QLatin1Char(','));
        };
        QCOMPARE(item("uid"), expand(uid));
        QCOMPARE(item("token"), expand(token));
        QCOMPARE(item("role"), expand(roleText));
        QCOMPARE(loaded.host(), QUrl(address).host());
        QCOMPARE(loaded.path(), QUrl(address).path());
    }
    // A non-teacher with no list yet asks for it once; the teacher never needs it.
    QCOMPARE(requestsTo(m_room.service(), kSourceInfo), role != 9 && !listKnown ? 1 : 0);
}

void tst_WebCourseware::pageCommandsInAClass()
{
    CanvasView *view = openClass(9);
    QVERIFY(view);
    view->OpenH5CW(lessonUrl(1), QStringLiteral("分数游戏"));
    auto *web = qobject_cast<H5OperableCourseware *>(view->GetCWWidget(11));
    QVERIFY(web);
    QTRY_COMPARE_WITH_TIMEOUT(web->webView()->url(), QUrl(lessonUrl(1)), 8000);
    QVERIFY(web->toolbar()->isHidden());
    QVERIFY(web->inputOverlay()->isHidden()); // the teacher works in the page itself
    QWebEnginePage *page = web->webView()->page();
    QVERIFY(channelReady(page));
    QTRY_VERIFY_WITH_TIMEOUT(web->board()->isHidden(), 5000);
    QVERIFY(web->toolBarShouldFaded());

    // "jump" shows the board on its page and restores the canvas's toolbar.
    QSignalSpy faded(web, &CoursewareBaseWidget::changeToolBarFaded);
    sendCommand(page, QStringLiteral("{command: 'jump', current: 2, total: 5}"), true);
    QTRY_COMPARE_WITH_TIMEOUT(faded.size(), 1, 5000);
    QCOMPARE(faded.last().at(0).toBool(), false);
    QVERIFY(web->board()->isVisible());
    QCOMPARE(web->board()->pages(), 5);
    QCOMPARE(web->board()->page(), 2);
    QVERIFY(!web->toolBarShouldFaded());
    QVERIFY(grab(m_frame.get(), QStringLiteral("h5cw_jump_board.png")));

    // The first count stays; a jump without a total only logs; the pages still turn.
    sendCommand(page, QStringLiteral("{command: 'jump', current: 7, total: 10}"), false);
    QTest::ignoreMessage(
        QtInfoMsg, "[Banned In Mac: ]H5OperableCourseware::processJumpToBoard wrong jump cmd");
    sendCommand(page, QStringLiteral("{command: 'jump', current: 1}"), true);
    sendCommand(page, QStringLiteral("{command: 'jump', current: 3, total: 5}"), true);
    QTRY_COMPARE_WITH_TIMEOUT(faded.size(), 3, 5000);
    QCOMPARE(web->board()->pages(), 5);
    QCOMPARE(web->board()->page(), 3);

    // "endjump" hides it and fades the toolbar.
    sendCommand(page, QStringLiteral("{command: 'endjump'}"), true);
    QTRY_COMPARE_WITH_TIMEOUT(faded.size(), 4, 5000);
    QCOMPARE(faded.last().at(0).toBool(), true);
    QVERIFY(web->board()->isHidden());
    QVERIFY(web->toolBarShouldFaded());

    // A page load hides a board that a jump showed.
    sendCommand(page, QStringLiteral("{command: 'jump', current: 0, total: 5}"), true);
    QTRY_VERIFY_WITH_TIMEOUT(web->isBoardShown(), 5000);
    web->webView()->reload();
    QTRY_VERIFY_WITH_TIMEOUT(web->board()->isHidden() && web->toolBarShouldFaded(), 20000);

    // In the background the page is muted.
    web->OnBringToBackground();
    QVERIFY(page->isAudioMuted());
    web->OnBringToFront();
    QVERIFY(!page->isAudioMuted());

    // "close" as a JSON value ends in the canvas closing the tab.
    QVERIFY(channelReady(page));
    sendCommand(page, QStringLiteral("{command: 'close'}"), false);
    QTRY_VERIFY_WITH_TIMEOUT(!view->GetCWIds().contains(11), 5000);

    // Another one: its first count is capped; "close" as text ends it too.
    view->OpenH5CW(lessonUrl(2), QStringLiteral("认识钟表"));
    web = qobject_cast<H5OperableCourseware *>(view->GetCWWidget(12));
    QVERIFY(web);
    page = web->webView()->page();
    QVERIFY(channelReady(page));
    sendCommand(page, QStringLiteral("{command: 'jump', current: 999, total: 5000}"), true);
    QTRY_VERIFY_WITH_TIMEOUT(web->isBoardShown(), 5000);
    QCOMPARE(web->board()->pages(), H5CWView::kMaxPages);
    QCOMPARE(web->board()->page(), 999);
    sendCommand(page, QStringLiteral("{command: 'close'}"), true);
    QTRY_VERIFY_WITH_TIMEOUT(!view->GetCWIds().contains(12), 5000);
}

void tst_WebCourseware::jumpInAReplay()
{
    // Role 12 keeps the overlay over the page.
    QVERIFY(m_room.enter(12));
    m_classroom.reset(new ClassroomWindow);
    CoursewareInfo info;
    info.cw_id = 11;
    info.cw_zorder = 2;
    info.cw_type = CW_H5;
    info.cw_ori_url = lessonUrl(1);
    auto *web = new H5OperableCourseware(ClassModeReplay, info, nullptr);
    m_view.reset(web);
    web->resize(960, 540);
    web->show();
    web->loadCourseware();
    QVERIFY(!web->inputOverlay()->isHidden());
    QVERIFY(m_room.waitFor([&] { return !web->webView()->url().isEmpty(); }, 8000));
    QWebEnginePage *page = web->webView()->page();
    QVERIFY(channelReady(page));

    QSignalSpy faded(web, &CoursewareBaseWidget::changeToolBarFaded);
    sendCommand(page, QStringLiteral("{command: 'jump', current: 1, total: 5}"), true);
    sendCommand(page, QStringLiteral("{command: 'endjump'}"), true);
    QTRY_COMPARE_WITH_TIMEOUT(faded.size(), 1, 5000);
    QCOMPARE(faded.first().at(0).toBool(), true); // only the end of a jump came through
    QCOMPARE(web->board()->pages(), 0);
    QVERIFY(!web->isBoardShown());
}

H5CWView *tst_WebCourseware::openView(quint16 id, bool operable)
{
    CoursewareInfo info;
    info.cw_id = id;
    info.cw_zorder = 2;
    info.operable = operable;
    info.cw_type = CW_H5;
    info.cw_ori_url = lessonUrl(1);
    auto *view = new H5CWView(ClassModeLive, info, nullptr);
    view->resize(960, 540);
    view->show();
    QSignalSpy loaded(view->webView(), &QWebEngineView::loadFinished);
    view->loadCourseware();
    if (!loaded.wait(20000))
        return nullptr;
    return view;
}

// The page of the assembled system never reports, so its reports are made through the
// window's slots.
void tst_WebCourseware::stateRecords()
{
    QVERIFY(m_room.enter(9));
    Zontra::Test::Participant &student = m_room.participant(kDemoStudent.uid, 6, "小明");
    const auto notifies = [&](uint32_t key) {
        int count = 0;
        for (const auto &event : student.eventsOf("kv_op_notify"))
            count += event.b == key ? 1 : 0;
        return count;
    };
    const auto state = [](int page, int flag) {
        H5CWSyncCommand record;
        record.cw_id = 11;
        record.cw_zorder = 2;
        record.total_page = 5;
        record.curr_page = page;
        record.flag = flag;
        return ConvertJsonToSyncCmd(ConvertSyncCmdToJson(&record));
    };
    const auto stored = [&](uint32_t key) -> std::shared_ptr<BaseCmd> {
        const auto store = m_room.store();
        const auto found = store.find(key);
        return found == store.end()
                   ? nullptr
                   : ConvertJsonToSyncCmd(QByteArray::fromStdString(found->second));
    };

    // Clicks on the overlay reach the window, which raises itself only below the top.
    SetMaxZOrderId(2);
    m_view.reset(openView(11, true));
    H5CWView *view = m_view.get();
    QVERIFY(view);
    QWebEnginePage *page = view->webView()->page();

    // Two states before the page is ready: only the second is applied, and nothing is
    // written while it is.
    view->HandleSyncCmd(state(3, 0));
    view->HandleSyncCmd(state(4, 3));
    QVERIFY(pageCalls(page).isEmpty());
    view->OnUrlRequest(QStringLiteral("SEND_PLAYER_INIT"),
                       {{QStringLiteral("totalPage"), QStringLiteral("5")},
                        {QStringLiteral("activePage"), QStringLiteral("1")},
                        {QStringLiteral("slideId"), QStringLiteral("s-1")}});
    QTRY_COMPARE_WITH_TIMEOUT(
        pageCalls(page),
        (QStringList{QStringLiteral("HANDLE_CHANGE_PAGE,goto,4"),
                     QStringLiteral("HANDLE_NEW_SLIDE"), QStringLiteral("HANDLE_COPY_SLIDE")}),
        5000);
    QVERIFY(m_room.waitFor([&] { return notifies(11) == 1; }));
    auto written = std::dynamic_pointer_cast<H5CWSyncCommand>(stored(11));
    QVERIFY(written);
    QCOMPARE(written->total_page, 5);
    QCOMPARE(written->curr_page, 1);
    QCOMPARE(written->flag, 0);
    QCOMPARE(view->slideId(), QStringLiteral("s-1"));

    // Once ready: the same page with flag 3 makes and copies a page without a move; the
    // overlay's keys and buttons page.
    view->HandleSyncCmd(state(1, 3));
    QTest::keyClick(view->inputOverlay(), Qt::Key_Right);
    QTest::mouseClick(view->inputOverlay(), Qt::RightButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        pageCalls(page).mid(3),
        (QStringList{QStringLiteral("HANDLE_NEW_SLIDE"), QStringLiteral("HANDLE_COPY_SLIDE"),
                     QStringLiteral("HANDLE_CHANGE_PAGE,nextstep"),
                     QStringLiteral("HANDLE_CHANGE_PAGE,prestep")}),
        5000);

    // A page count from the page is capped before it sizes the page edit (the command may
    // arrive lower-cased, as a URL's host does).
    view->OnUrlRequest(QStringLiteral("send_player_page"),
                       {{QStringLiteral("totalPage"), QStringLiteral("99999")},
                        {QStringLiteral("activePage"), QStringLiteral("2")}});
    QCOMPARE(view->totalPages(), H5CWView::kMaxPages);
    const auto *validator =
        qobject_cast<const QIntValidator *>(view->toolbar()->pageEdit()->validator());
    QVERIFY(validator);
    QCOMPARE(validator->top(), H5CWView::kMaxPages);
    QVERIFY(m_room.waitFor([&] { return notifies(11) == 2; }));
    written = std::dynamic_pointer_cast<H5CWSyncCommand>(stored(11));
    QVERIFY(written);
    QCOMPARE(written->total_page, H5CWView::kMaxPages);
    QCOMPARE(written->curr_page, 2);
    QVERIFY(grab(view, QStringLiteral("h5cw_view_toolbar.png")));

    // A window that may not be operated writes nothing, whatever the page reports.
    std::unique_ptr<H5CWView> other(openView(12, false));
    QVERIFY(other);
    QVERIFY(!other->toolbar()->isEnabled());
    other->OnUrlRequest(QStringLiteral("SEND_PLAYER_INIT"),
                        {{QStringLiteral("totalPage"), QStringLiteral("3")}});
    other->OnStateChange(3, 2, QStringLiteral("s-2"));
    other->OnCreateNewClicked();
    other->OnCopyClicked();
    m_room.settle();
    QCOMPARE(m_room.store().count(12), size_t(0));
    QCOMPARE(notifies(12), 0);
}

void tst_WebCourseware::pickerSources()
{
    QVERIFY(openClass(9));
    QPointer<CoursewareSourceWidget> picker = new CoursewareSourceWidget(nullptr);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QVERIFY(!picker->hasWebView());
    QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
    QCOMPARE(picker->currentTopPage(), 1);

    // Tabs from get_source_info, the first shown at once with the identity and the course.
    CoursewareSourceTabBar *bar = picker->tabBar();
    QTRY_COMPARE_WITH_TIMEOUT(bar->tabs().size(), 2, 8000);
    QCOMPARE(bar->tabs().at(0)->text(), QStringLiteral("公共资源"));
    QCOMPARE(bar->tabs().at(1)->text(), QStringLiteral("精品课件"));
    QVERIFY(bar->tabs().at(0)->isChecked());
    QVERIFY(picker->hasWebView());
    const QUrlQuery shown(picker->currentSourceUrl().query());
    QCOMPARE(shown.queryItemValue(QStringLiteral("lib")), QStringLiteral("public"));
    QCOMPARE(shown.queryItemValue(QStringLiteral("role")), QStringLiteral("1"));
    QCOMPARE(shown.queryItemValue(QStringLiteral("courseid")), QString::fromLatin1(kDemoLive.id));
    QCOMPARE(shown.queryItemValue(QStringLiteral("token")), UserConfig::Get()->GetToken());
    QWebEnginePage *page = picker->webView()->page();
    QVERIFY(channelReady(page));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->tabs().at(0)->icon().isNull(), 8000);
    QVERIFY(grab(picker, QStringLiteral("courseware_picker_sources.png")));

    // The shown source again after the token changed: no reload; another one loads.
    QSignalSpy loads(picker->webView(), &QWebEngineView::loadStarted);
    const QString token = UserConfig::Get()->GetToken();
    UserConfig::Get()->SetToken(token + QStringLiteral("x"));
    QTest::mouseClick(bar->tabs().at(0), Qt::LeftButton);
    QTest::qWait(300);
    UserConfig::Get()->SetToken(token);
    QCOMPARE(loads.size(), 0);
    // Until the other source's page has loaded, the page still answers from the first one.
    QSignalSpy loaded(picker->webView(), &QWebEngineView::loadFinished);
    QTest::mouseClick(bar->tabs().at(1), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, 5000);
    QCOMPARE(QUrlQuery(picker->currentSourceUrl().query()).queryItemValue(QStringLiteral("lib")),
             QStringLiteral("premium"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(channelReady(page));

    // What a source page sends: the course is added once, during a class only.
    QSignalSpy picked(picker.data(), &CoursewareSourceWidget::webCoursewareSelected);
    const auto send = [&](const QString &text) {
        page->runJavaScript(QStringLiteral("sendRaw(%1)").arg(JsStringLiteral(text)));
    };
    send(QString::fromUtf8(R"({"url": "http://127.0.0.1:1/c?lesson=1", "courseName": "甲"})"));
    send(
        QString::fromUtf8(R"({"url": "http://127.0.0.1:1/c?a=1&courseid=9", "courseName": "乙"})"));
    send(QStringLiteral("not a message"));
    send(QString::fromUtf8(R"({"courseName": "丙"})"));
    evaluate(page, QStringLiteral("pick(1)"));
    QTRY_COMPARE_WITH_TIMEOUT(picked.size(), 3, 20000);
    const QString course = QStringLiteral("&courseid=") + QString::fromLatin1(kDemoLive.id);
    QCOMPARE(picked.at(0).at(0).toString(),
             QStringLiteral("http://127.0.0.1:1/c?lesson=1") + course);
    QCOMPARE(picked.at(0).at(1).toString(), QStringLiteral("甲"));
    QCOMPARE(picked.at(1).at(0).toString(), QStringLiteral("http://127.0.0.1:1/c?a=1&courseid=9"));
    QCOMPARE(picked.at(2).at(0).toString(), lessonUrl(2) + course);
    QCOMPARE(picked.at(2).at(1).toString(), QStringLiteral("认识钟表"));

    m_classroom.reset();
    send(QString::fromUtf8(R"({"url": "http://127.0.0.1:1/c?x=1", "courseName": "丁"})"));
    QTRY_COMPARE_WITH_TIMEOUT(picked.size(), 4, 20000);
    QCOMPARE(picked.at(3).at(0).toString(), QStringLiteral("http://127.0.0.1:1/c?x=1"));
    delete picker.data();
}

// A pick in the canvas's picker opens the web courseware and closes the picker; a second
// one is refused while the first is open.
void tst_WebCourseware::pickerOpensInTheCanvas()
{
    CanvasView *view = openClass(9);
    QVERIFY(view);
    const auto pickLesson = [&](int index) -> QPointer<CoursewareSourceWidget> {
        QPointer<CoursewareSourceWidget> picker = view->getCoursewareWidget();
        picker->show();
        QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return picker->hasWebView(); }, 8000) ||
            !channelReady(picker->webView()->page()))
            return nullptr;
        picker->webView()->page()->runJavaScript(QStringLiteral("pick(%1)").arg(index));
        return picker;
    };
    QPointer<CoursewareSourceWidget> picker = pickLesson(0);
    QVERIFY(picker);
    QTRY_VERIFY_WITH_TIMEOUT(picker.isNull(), 5000);
    auto *web = qobject_cast<H5OperableCourseware *>(view->GetCWWidget(11));
    QVERIFY(web);
    const QString opened = web->GetCoursewareInfo().cw_ori_url;
    QCOMPARE(opened,
             lessonUrl(1) + QStringLiteral("&courseid=") + QString::fromLatin1(kDemoLive.id));
    QTRY_COMPARE_WITH_TIMEOUT(web->webView()->url(), QUrl(opened), 8000);
    QVERIFY(channelReady(web->webView()->page()));
    QVERIFY(grab(m_frame.get(), QStringLiteral("h5cw_opened_in_canvas.png")));

    picker = pickLesson(1);
    QVERIFY(picker);
    QTRY_COMPARE_WITH_TIMEOUT(
        toastText(picker),
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_WEB_COURSEWARE_CAN_ONLY_ONE")),
        5000);
    QVERIFY(picker->isVisible());
    QVERIFY(view->GetCWIds().contains(11));
    QVERIFY(!view->GetCWIds().contains(12));
    picker->close();
}

void tst_WebCourseware::pickerWithoutSources()
{
    QVERIFY(m_room.enter(9));
    m_room.service()->addRoute(QStringLiteral("GET"), kSourceInfo,
                               ScriptedReply::json(R"({"code": 0, "sourceInfo": []})"));
    QPointer<CoursewareSourceWidget> picker = new CoursewareSourceWidget(nullptr);
    picker->show();
    // An answer that comes once the user is back on the drive shows nothing there.
    QSignalSpy answered(picker->findChild<CoursewareHostConfig *>(),
                        &CoursewareHostConfig::configUpdated);
    QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
    QTest::mouseClick(picker->leftTab(), Qt::LeftButton);
    QVERIFY(answered.wait(8000));
    QVERIFY(picker->noResourcesLabel()->isHidden());
    QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(picker->noResourcesLabel()->isVisible(), 8000);
    QCOMPARE(picker->noResourcesLabel()->size(), QSize(250, 202));
    QVERIFY(picker->tabBar()->tabs().isEmpty());
    QVERIFY(grab(picker, QStringLiteral("courseware_picker_no_sources.png")));

    // Back on the drive the picture goes; a later non-empty list builds the tabs.
    QTest::mouseClick(picker->leftTab(), Qt::LeftButton);
    QVERIFY(picker->noResourcesLabel()->isHidden());
    const QByteArray one =
        QString::fromUtf8(R"({"code": 0, "sourceInfo": [{"url": "%1", "name": "新资源"}]})")
            .arg(m_room.baseUrl() + QStringLiteral("cdn/h5cw/source/index.html"))
            .toUtf8();
    m_room.service()->addRoute(QStringLiteral("GET"), kSourceInfo, ScriptedReply::json(one));
    QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(picker->tabBar()->tabs().size(), 1, 8000);
    QVERIFY(picker->noResourcesLabel()->isHidden());

    // A transport failure is a notice; the picker stays.
    Test::ScriptedReply dropped;
    dropped.dropConnection = true;
    m_room.service()->addRoute(QStringLiteral("GET"), kSourceInfo, dropped);
    QTest::mouseClick(picker->leftTab(), Qt::LeftButton);
    QTest::mouseClick(picker->rightTab(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(picker),
                              Locale::GetInstance()->GetStringFromID(
                                  QStringLiteral("IDS_CW_SOURCE_CONFIG_UPDATE_FAILED")),
                              8000);
    QVERIFY(picker->isVisible());
    delete picker.data();
}

// As root the engine's own sandbox cannot start; the client opens pages without it rather
// than end. The test environment turns the sandbox off for every test, so a child started
// without that setting opens the page.
void tst_WebCourseware::webPagesAsRoot()
{
    if (::geteuid() != 0)
        QSKIP("the sandbox is refused to root alone");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Served by the local service: a courseware address from the room loads only over http(s).
    ScriptedReply page =
        ScriptedReply::text("<html><body><p id=\"text\">分数游戏</p></body></html>");
    page.setHeader("Content-Type", "text/html; charset=utf-8");
    m_room.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/root-page.html"), page);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.insert(QLatin1String(kChildPage),
                       m_room.baseUrl() + QStringLiteral("root-page.html"));
    // The child's web profile apart from this process's.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("opened") ||
                                 child.state() == QProcess::NotRunning,
                             60000);
    // Up with the page's script run, and still up.
    const bool up = child.state() == QProcess::Running;
    child.kill();
    child.waitForFinished(10000);
    const QString output = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(up && said.contains("opened"), qPrintable(output));
    QCOMPARE(output.count(QStringLiteral("web pages run without the web engine's sandbox")), 1);
}

// A process that has shown a web courseware and quits ends cleanly: nothing the window left
// running in the engine outlives the profile it works on. The fault this catches struck about
// one end in seven, so the child runs several times.
void tst_WebCourseware::processEndsCleanlyAfterAWebPage()
{
    ScriptedReply page =
        ScriptedReply::text("<html><body><p id=\"text\">分数游戏</p></body></html>");
    page.setHeader("Content-Type", "text/html; charset=utf-8");
    m_room.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/quit-page.html"), page);
    for (int run = 0; run < 8; ++run) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildPage),
                           m_room.baseUrl() + QStringLiteral("quit-page.html"));
        environment.insert(QLatin1String(kChildQuits), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        const bool ended = child.waitForFinished(120000);
        if (!ended)
            child.kill();
        child.waitForFinished(10000);
        const QString output = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(ended, qPrintable(QStringLiteral("run %1 hung: %2").arg(run).arg(output)));
        QVERIFY2(child.readAllStandardOutput().contains("opened"), qPrintable(output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("run %1 ended with %2: %3")
                                .arg(run)
                                .arg(child.exitCode())
                                .arg(output)));
    }
}

// The child of webPagesAsRoot and processEndsCleanlyAfterAWebPage: a web courseware window
// that loads the page and runs its script, then stays up until it is ended or quits.
int openWebPage(const QString &url)
{
    CoursewareInfo info;
    info.cw_id = 11;
    info.cw_type = CW_H5;
    info.cw_ori_url = url;
    H5CWView view(ClassModeLive, info, nullptr);
    view.resize(640, 360);
    view.show();
    QSignalSpy loaded(view.webView(), &QWebEngineView::loadFinished);
    view.loadCourseware();
    if (!loaded.wait(30000) || !loaded.first().first().toBool())
        return 2;
    const QVariant text = evaluate(view.webView()->page(),
                                   QStringLiteral("document.getElementById('text').textContent"));
    if (text.toString() != QStringLiteral("分数游戏"))
        return 3;
    fputs("opened\n", stdout);
    fflush(stdout);
    if (qEnvironmentVariableIsSet(kChildQuits))
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

int main(int argc, char **argv)
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildPage))
        return openWebPage(qEnvironmentVariable(kChildPage));
    tst_WebCourseware test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_h5cwwebengine.moc"
