// Course cards, history cards and the course trees over the schedule's data holders,
// against a scripted schedule and history on the local service and course pushes from
// the push service: what a card shows for each role and course, its hover mask and the
// ways into a class or a replay, the lazy day groups of the upcoming tree and its
// keyword filter, and the paged trees of the history and its search. Runs under X;
// two pictures land in widget-grabs/.

#include "../../Common/PlainTextSupport.h"
#include "../../Common/SkinTestSupport.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/CourseInfoBoxBottom.h"
#include "MainWindow/Schedule/CourseInfoBoxFactory.h"
#include "MainWindow/Schedule/CourseInfoBoxUpper.h"
#include "MainWindow/Schedule/CourseInfoBoxUpperMask.h"
#include "MainWindow/Schedule/CourseInfoBoxWidget.h"
#include "MainWindow/Schedule/CourseMateWidget.h"
#include "MainWindow/Schedule/CoursePagedTreeWidget.h"
#include "MainWindow/Schedule/CoursePagedTreeWithFilter.h"
#include "MainWindow/Schedule/CourseTreeContentItemWidget.h"
#include "MainWindow/Schedule/CourseTreeLoadingItemWidget.h"
#include "MainWindow/Schedule/CourseTreeTopLevelItemWidget.h"
#include "MainWindow/Schedule/CourseTreeWidget.h"
#include "MainWindow/Schedule/CourseTreeWithFilter.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Data/CoursePagedDataFilter.h"
#include "MainWindow/Schedule/Data/CoursePagedDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/RoundCornerMark.h"
#include "Common/TimeCalibrator.h"
#include "Common/ToastWidget.h"

#include "Base/Locale.h"

#include "LocalService.h"
#include "PushService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMovie>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <atomic>
#include <memory>

// Drives the schedule's cards and trees from outside, through clicks, hover and wheel events,
// scroll bar signals and pushes, and compares what the widgets then show. Records start in
// makeCourse and take one of two ways: Stage wraps one in a CourseInfoObject and puts a card on
// it, or loadSchedule and loadHistory serve it as JSON, so that it passes through the singleton
// data holders into a tree. The holders outlive a single test, so a test that needs them loads its
// own courses first; push() comes after that, because it looks its target up in the loaded
// schedule. initTestCase has to bring up the services, the skin and the main window before a card
// can enter a class, and cleanup removes the tree and the open class between tests.
Q_DECLARE_METATYPE(QSharedPointer<const LS::CourseInfoObject>)

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace {

// Upper limit for waits on a condition. They end as soon as the condition holds, so the long limit
// costs time just when something fails. The short fixed pauses elsewhere are for checking that
// nothing happens, which has no condition to wait for.
constexpr int kWaitMs = 10000;
// The made courses belong to this other host, so the user sees them as a student until a test
// overwrites host_phone (upcoming cards) or host_uid (history cards).
constexpr quint32 kOtherUid = 20002;
const QString kOtherPhone = QStringLiteral("13900000009");
// Page size that the paged replies announce. The first pages built in the tree tests hold exactly
// this many courses, so the page after them is a true continuation.
constexpr int kPageSize = 10;

// Expected button texts come from the same string table as the client's, so they follow the
// language the run uses.
QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Used both to register a scripted route and to pick out the recorded requests, so the two cannot
// drift apart.
QString coursePath(const char *command)
{
    return QStringLiteral("/api/v1/course/") + QLatin1String(command);
}

// Unix seconds of a time of day, `days` from today in the service's zone.
qint64 dayAt(int days, int hour, int minute = 0)
{
    // Starts from the calibrated clock and not the machine's, then replaces date and time.
    // QTime(hour, minute) sets seconds and milliseconds to zero, so dayAt(1, 9) is tomorrow at
    // 09:00:00 and repeated calls on one day give equal values. That lets tests build an expected
    // date anew instead of keeping it.
    QDateTime time = TimeCalibrator::currentDateTime();
    time.setDate(time.date().addDays(days));
    time.setTime(QTime(hour, minute));
    return time.toSecsSinceEpoch();
}

// The day key of the trees: contentWidget() and dayItem() take it, and the headers show it. The
// time of day drops out, so dateOf(dayAt(-3, 9)) names the group that also holds courses at 18:00
// that day.
QString dateOf(qint64 time)
{
    return TimeCalibrator::fromTime_t(uint(time)).toString(QStringLiteral("yyyy-MM-dd"));
}

// The last three digits of the id must be numeric, because they make the room number: "3101012"
// gives 60012. With other characters toUInt() yields 0 and the room would be 60000. An empty name
// becomes 课程 plus the id, so cards stay distinguishable. The duration is in seconds, so 2700 is 45
// minutes.
CourseInfo makeCourse(const QString &id, qint64 time, const QString &name = QString())
{
    CourseInfo info;
    info.course_id = id;
    info.room_id = 60000 + id.right(3).toUInt();
    info.course_time = time;
    info.course_name = name.isEmpty() ? QStringLiteral("课程") + id : name;
    info.host_uid = kOtherUid;
    info.host_phone = kOtherPhone;
    info.duration = 2700;
    info.class_type = 0;
    return info;
}

// The course in the course service's format.
QJsonObject toJson(const CourseInfo &c)
{
    // Carries a part of the record. Fields such as create_phone, record_md5, stagecount, classmode
    // and mate.origin_url are left out, so a value set there does not survive the way through the
    // service; a test about the whole record has to hand it to a card directly. The qint64 casts
    // choose a constructor, since QJsonValue has none for unsigned numbers.
    return {
        {QStringLiteral("course_info"),
         QJsonObject{{QStringLiteral("course_id"), c.course_id},
                     {QStringLiteral("room_id"), qint64(c.room_id)},
                     {QStringLiteral("course_time"), c.course_time},
                     {QStringLiteral("course_name"), c.course_name},
                     {QStringLiteral("host_uid"), qint64(c.host_uid)},
                     {QStringLiteral("host_phone"), c.host_phone},
                     {QStringLiteral("invitationCode"), c.invitationCode},
                     {QStringLiteral("duration"), c.duration},
                     {QStringLiteral("flag"), c.flag},
                     {QStringLiteral("isrecord"), c.isrecord},
                     {QStringLiteral("recordurl"), c.recordurl},
                     {QStringLiteral("record_dura"), c.record_dura},
                     {QStringLiteral("class_type"), c.class_type},
                     {QStringLiteral("class_member_cnt"), c.class_member_cnt},
                     {QStringLiteral("on_course_cnt"), c.on_course_cnt}}},
        {QStringLiteral("mate_info"), QJsonObject{{QStringLiteral("net_path"), c.mate.net_path}}},
        {QStringLiteral("teacher_info"),
         QJsonObject{{QStringLiteral("photo_url"), c.teacher.photo_url},
                     {QStringLiteral("nick_name"), c.teacher.nick_name}}}};
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray courseArray(const QList<CourseInfo> &courses)
{
    // The array keeps the order of the list. The history tests count on that, passing courses
    // newest first and letting a second page go on with the last day of the first.
    QJsonArray array;
    for (const CourseInfo &course : courses)
        array.append(toJson(course));
    return array;
}

ScriptedReply pageReply(const QList<CourseInfo> &courses, int pages, int delayMs = 0)
{
    // The total is computed from the page count, not from the courses passed: three courses with
    // pages = 2 still announce 20. The page count includes the page being sent, so 2 on a first
    // page means one more can be asked for.
    ScriptedReply reply =
        ScriptedReply::json(compact({{QStringLiteral("code"), 0},
                                     {QStringLiteral("total"), pages == 0 ? 0 : pages * kPageSize},
                                     {QStringLiteral("pages"), pages},
                                     {QStringLiteral("page_size"), kPageSize},
                                     {QStringLiteral("course_list"), courseArray(courses)}}));
    // A delayed reply leaves time to look at a tree while its request is under way, or to change
    // something before the answer arrives.
    reply.delayMs = delayMs;
    return reply;
}

// Every field of the record, to compare two records whole.
QStringList fieldsOf(const CourseInfo &c)
{
    // As a list of strings, two records that differ make QCOMPARE report the index of the first
    // differing entry. A field added to CourseInfo has to be added here as well, or a difference
    // in it goes unnoticed by the tests on entering a class or a replay.
    QStringList f;
    f << QString::number(c.create_uid) << c.create_phone << QString::number(c.host_uid)
      << c.host_phone << c.course_id << QString::number(c.room_id) << c.invitationCode
      << c.course_name << QString::number(c.course_time) << QString::number(c.duration)
      << c.reserved1 << c.reserved2 << QString::number(c.flag) << c.mate.net_path
      << c.mate.origin_url << c.mate.trans_url << QString::number(c.mate.trans_status)
      << c.mate.trans_zip_url << c.mate.trans_zip_md5 << c.mate.md5 << c.teacher.photo_url
      << c.teacher.nick_name << QString::number(c.isrecord) << c.recordurl << c.record_md5
      << QString::number(c.record_dura) << QString::number(c.can_give_score)
      << QString::number(c.isallowgood) << QString::number(c.class_type)
      << QString::number(c.classmode) << QString::number(c.class_member_cnt)
      << QString::number(c.on_course_cnt) << QString::number(c.stagecount);
    return f;
}

QStringList toastTexts(const QWidget *widget)
{
    QStringList texts;
    // Direct children only, so a toast counts for the widget that hosts it. The tests use this to
    // tell a toast over a card's viewport from one on the main window.
    const auto toasts = widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const ToastWidget *toast : toasts) {
        if (const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

QLabel *label(const QWidget *parent, const char *objectName, int index = 0)
{
    // Several labels of a card share an object name and are told apart by their place among the
    // children. For "CourseInfoBox_upper12px" that is 0 for the status, 1 for the invitation code
    // and 2 for the teacher, so a label inserted before them shifts these numbers. An index past
    // the end gives null.
    const QList<QLabel *> found = parent->findChildren<QLabel *>(QLatin1String(objectName));
    return found.value(index);
}

void hover(QWidget *widget, bool enter)
{
    // The events are made up and sent straight to the widget, so the real pointer plays no part
    // and the effect is there when the call returns. They go to the widget named and not to its
    // parent: the shadow needs the event on the card, the mask on its upper part.
    if (enter) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

void flushDeletes()
{
    // Objects given to deleteLater() go when their deferred event is handled. Sending these events
    // by hand, for every receiver, makes the deletion happen here instead of at some later turn of
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using LS::Test::drawnWithRealGlyphs;

// The label shows all of its text, inside `frame`.
bool shownWhole(const QLabel *label, const QWidget *frame)
{
    // `frame` must be an ancestor of the label, as mapTo() demands. The label's rectangle is first
    // checked against the frame, since text that fits its label is still cut off when the label
    // sticks out of the card.
    const QRect area(label->mapTo(frame, QPoint(0, 0)), label->size());
    if (!frame->rect().contains(area))
        return false;
    // Wrapped text is judged by the height it needs at the label's present width. Text on one line
    // is judged by its advance against the contents rectangle, so margins count as lost room.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

bool buttonShowsWhole(const QPushButton *button, const QWidget *frame)
{
    // Compares the text the button holds now. A courseware name that was already shortened with an
    // ellipsis passes when the shortened form fits. Unlike for labels, the full width is used,
    // without taking off padding.
    const QRect area(button->mapTo(frame, QPoint(0, 0)), button->size());
    return frame->rect().contains(area) &&
           button->fontMetrics().horizontalAdvance(button->text()) <= button->width();
}

void saveGrab(const QImage &image, const QString &name)
{
    // mkpath() also succeeds when the folder exists. A QVERIFY in a helper returns from the helper
    // alone: the failure is recorded, but the calling test goes on with its next line.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// A classroom window of a course, as the launcher would leave it.
class OpenClassroom : public ClassroomWindow
{
public:
    // Sets the record without entering a room. Building the object is enough for the client to
    // count a class as open; some tests keep no pointer to it, and cleanup() finds it through
    // GetCurrentClassroom() and deletes it.
    explicit OpenClassroom(const CourseInfo &course) { m_courseInfo = course; }
};

// Where a card lives in a tree: a content widget in the tree's viewport. Toasts of a
// card appear over the viewport.
struct Stage
{
    Stage()
    {
        // Sizes are fixed so that positions in the tests are repeatable. The viewport owns the
        // content widget, which is the parent of the cards, so they go when the Stage leaves the
        // test's scope.
        viewport.resize(640, 220);
        content = new QWidget(&viewport);
        content->setGeometry(10, 10, 620, 200);
    }

    CourseInfoBoxWidget *card(const CourseInfo &info, int kind = CourseInfoBoxFactory::FutureBox)
    {
        // Each call replaces `course`. A test that wants to watch the first of two courses has to
        // take hold of it before making the second card, as choosingTheMainCourseware does with
        // its signal spy.
        course = QSharedPointer<CourseInfoObject>::create(info);
        CourseInfoBoxWidget *box = CourseInfoBoxFactory::createInfoBoxByKind(course, kind, content);
        // Cards stand side by side: the first at x = 20, the second at 20 + 290 = 310. The content
        // widget is 620 wide, so a third would start at 600 and run out of it.
        box->move(20 + 290 * cards++, 20);
        viewport.show();
        return box;
    }

    QWidget viewport;
    QWidget *content = nullptr;
    // The course of the card made last.
    QSharedPointer<CourseInfoObject> course;
    int cards = 0;
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with initTestCase first
// and cleanupTestCase last; init and cleanup enclose each test, and each row of a test with a
// _data slot. Slots ending in _data fill the table for the test of the same name.
class tst_CourseCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void futureCard_data();
    void futureCard();
    void cardFollowsItsCourse();
    void choosingTheMainCourseware();
    void cornerMarkPlaysOnce();
    void pushTurnsTheCardUrgent_data();
    void pushTurnsTheCardUrgent();
    void hoverMask_data();
    void hoverMask();
    void enterButtonEntersTheWholeCourse();
    void hoverShadow();
    void historyCard_data();
    void historyCard();
    void replayButton_data();
    void replayButton();

    void dayHeaders_data();
    void dayHeaders();
    void treeBuildsDaysLazily();
    void lastCardOfADayBuildsTheNextDay();
    void keywordFilter();
    void jumpToScrollsTheDayToTheTop();

    void pagedTreeLoadsPages();
    void pagedTreeNetError();
    void refreshEndsALostPageRequest();
    void searchTree();

    void grabFutureDay();
    void grabHistoryDay();

private:
    // The account is compared with a course's host_phone, which is what makes the user the host on
    // an upcoming card. A history card goes by host_uid instead, hence myUid() beside it.
    QString me() const { return UserConfig::Get()->GetAccount(); }
    quint32 myUid() const { return UserConfig::Get()->GetUid(); }
    QString photoUrl() const;
    bool loadSchedule(const QList<CourseInfo> &courses);
    bool loadHistory(const QList<CourseInfo> &firstPage, int pages);
    void push(quint16 id, const QJsonObject &body);
    QSharedPointer<CourseInfoObject> scheduled(const QString &id) const;
    QList<RecordedRequest> requests(const char *command) const;
    CourseTreeWidget *showTree(CourseTreeWidget *tree, int height);
    QStringList groupDates(const CourseTreeWidget *tree) const;

    RoomFixture m_room;
    // A QPointer turns null if the window is destroyed elsewhere, and deleting null at the end of
    // the run is harmless.
    QPointer<MainWindow> m_window;
    // Owns the tree shown last. Handing showTree() another tree deletes the former one, and
    // cleanup() resets it so that no old tree is left to react when the next test refreshes the
    // holders.
    std::unique_ptr<QWidget> m_tree;
};

void tst_CourseCards::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push));
    // Attempts to enter a room are answered with a refusal, so clicking an enter button does not
    // leave a real classroom behind. enterButtonEntersTheWholeCourse waits for the text of this
    // refusal.
    m_room.refuseClassroomEntry();
    // Signal spies keep arguments as QVariants and need the argument types registered by the time
    // they record them. keywordFilter also reads a FilterState back out of such a variant.
    qRegisterMetaType<QSharedPointer<CourseInfoObject>>();
    qRegisterMetaType<QSharedPointer<const CourseInfoObject>>(
        "QSharedPointer<const LS::CourseInfoObject>");
    qRegisterMetaType<CourseTreeWithFilter::FilterState>();
    // The skin goes on the whole application before any card or tree is made, because the sizes,
    // positions and pixel colours compared later are those of skinned widgets. Without the
    // resource the run stops here instead of failing in many places.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    // The cards enter classes and replays through the main window.
    m_window = new MainWindow;
    // A push needs a client on the other end. The arrival of message 100 at the push service shows
    // that the client has made contact, so tests may send pushes from here on.
    QVERIFY(QTest::qWaitFor([this] { return !m_room.push()->received(100).isEmpty(); }, kWaitMs));
}

void tst_CourseCards::init()
{
    // Request counts in the tests are absolute numbers, such as exactly one "operate_mates", so
    // what earlier tests sent must be forgotten first.
    m_room.service()->clearRequests();
}

void tst_CourseCards::cleanup()
{
    // Also runs after a failed test, so a check that returned early leaves neither a tree nor an
    // open class to the next one; a class left open would change the hover mask there. Where no
    // class is open the delete gets null and does nothing. Pending deletes come last, to catch
    // what the first two steps queued.
    m_tree.reset();
    delete ClassroomWindow::GetCurrentClassroom();
    flushDeletes();
}

void tst_CourseCards::cleanupTestCase()
{
    // The window goes before the services stop, so it does not live to see its connections break.
    delete m_window.data();
    flushDeletes();
    m_room.stop();
}

QString tst_CourseCards::photoUrl() const
{
    // The path has no leading slash, so baseUrl() has to end in one. The picture tests derive the
    // name of the downloaded file from this same address.
    return m_room.baseUrl() + QStringLiteral("cdn/avatars/10001.png");
}

bool tst_CourseCards::loadSchedule(const QList<CourseInfo> &courses)
{
    m_room.service()->addRoute(
        QStringLiteral("POST"), coursePath("get_user_courses"),
        ScriptedReply::json(compact({{QStringLiteral("code"), 0},
                                     {QStringLiteral("kind"), 1},
                                     {QStringLiteral("course_list"), courseArray(courses)}})));
    // The spy is connected before the refresh is started. wait() runs the event loop until the
    // signal comes and gives false after kWaitMs, so callers wrap this in QVERIFY. Afterwards the
    // tests expect the holder to contain just the courses given, with nothing left of an earlier
    // schedule.
    QSignalSpy finished(CourseDataHolder::getInstance(), &CourseDataHolder::refreshFinished);
    CourseDataHolder::getInstance()->refresh();
    return finished.wait(kWaitMs);
}

bool tst_CourseCards::loadHistory(const QList<CourseInfo> &firstPage, int pages)
{
    // The first page comes with "history_meta", and later ones are asked for with "history_page",
    // which a test scripts itself. With pages = 2 one request is left to make, with 3 there are
    // two.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("history_meta"),
                               pageReply(firstPage, pages));
    QSignalSpy done(CoursePagedDataHolder::getInstance(), &CoursePagedDataHolder::refreshDone);
    CoursePagedDataHolder::getInstance()->refresh();
    return done.wait(kWaitMs);
}

void tst_CourseCards::push(quint16 id, const QJsonObject &body)
{
    // Sends one push and returns when the client has acted on it. An added or removed course shows
    // on the holder, a course about to start or started shows on the course object itself, so both
    // places are watched. The spies exist before the message leaves, so a quick answer is not
    // lost. Callers compare tree and cards directly after the call.
    CourseDataHolder *holder = CourseDataHolder::getInstance();
    QSignalSpy added(holder, &CourseDataHolder::courseAdded);
    QSignalSpy deleted(holder, &CourseDataHolder::courseDeleted);
    const QString courseId = body.value(QStringLiteral("courseid")).toString();
    // Bodies that add a course have no top-level "courseid", so the lookup finds nothing and the
    // holder's two signals remain to wait for. For the others, this shared pointer keeps the
    // course alive while the spies are on it, even if the push removes it from the schedule.
    const QSharedPointer<CourseInfoObject> target = scheduled(courseId);
    std::unique_ptr<QSignalSpy> almost, started;
    if (target) {
        almost = std::make_unique<QSignalSpy>(target.data(), &CourseInfoObject::almostStart);
        started = std::make_unique<QSignalSpy>(target.data(), &CourseInfoObject::alreadyStart);
    }
    m_room.push()->sendMessage(id, 3, compact(body));
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The two spies on the course are made together, so testing one pointer covers both.
            return added.size() + deleted.size() + (almost ? almost->size() + started->size() : 0) >
                   0;
        },
        kWaitMs));
}

QSharedPointer<CourseInfoObject> tst_CourseCards::scheduled(const QString &id) const
{
    // Gives the holder's own object, not a copy: changing it through updateData() changes what the
    // cards and trees on it will read. An id that is not in the schedule gives a null pointer,
    // which push() uses and pushTurnsTheCardUrgent checks.
    for (const CourseDayCourses &day : CourseDataHolder::getInstance()->courseMap()) {
        for (const QSharedPointer<CourseInfoObject> &course : day) {
            if (course->info().course_id == id)
                return course;
        }
    }
    return {};
}

QList<RecordedRequest> tst_CourseCards::requests(const char *command) const
{
    QList<RecordedRequest> found;
    const QList<RecordedRequest> all = m_room.service()->requests();
    for (const RecordedRequest &request : all) {
        // Matches the whole path and keeps the order of arrival, so at(0) and at(1) are the first
        // and the second attempt of the same command.
        if (request.path == coursePath(command))
            found << request;
    }
    return found;
}

CourseTreeWidget *tst_CourseCards::showTree(CourseTreeWidget *tree, int height)
{
    // Takes ownership and returns the same pointer, so a caller may cast it back to the type it
    // has just created. The width stays the same for all trees; the height decides how much is
    // left to scroll, which is why the paging tests ask for a low one.
    m_tree.reset(tree);
    tree->resize(930, height);
    tree->show();
    // Not exposed gives a warning rather than a failure, because QVERIFY returns without a value
    // and so cannot stand in a function that has to return one.
    if (!QTest::qWaitForWindowExposed(tree))
        qWarning("The tree was not exposed");
    return tree;
}

// The dates of the day groups, top to bottom.
QStringList tst_CourseCards::groupDates(const CourseTreeWidget *tree) const
{
    QStringList dates;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // The cast drops rows without a day header. With the loading row present the tree may have
        // four top-level items while this list has three entries.
        const auto *header = qobject_cast<CourseTreeTopLevelItemWidget *>(
            tree->itemWidget(tree->topLevelItem(i), 0));
        // A headline reads like "明天  yyyy-MM-dd", with two spaces before the date. Section 1 is
        // what follows that separator, so the expected lists hold for whatever word precedes the
        // date.
        if (header)
            dates << header->headline()->text().section(QStringLiteral("  "), 1);
    }
    return dates;
}

// ---- Cards ---------------------------------------------------------------------

void tst_CourseCards::futureCard_data()
{
    // Plain string literals in the rows below become QStrings read as UTF-8, so they fit the
    // QString columns. The values are matched to the columns by position: a column added here
    // needs a value in each row at the same place.
    QTest::addColumn<bool>("host");
    QTest::addColumn<QString>("invite");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("netPath");
    QTest::addColumn<QString>("inviteShown"); // empty: hidden
    QTest::addColumn<QString>("nameShown");
    QTest::addColumn<QString>("cwShown"); // "<elided>": the middle of the name elided
    QTest::addColumn<bool>("cwEnabled");
    QTest::addColumn<bool>("markShown");
    QTest::addColumn<QString>("icon");  // empty: none
    QTest::addColumn<QString>("title"); // empty: the course's default

    const QString pdf = QStringLiteral("/课件/第一课.pdf");
    // With no teacher's name a dash takes its place, and an empty invitation code hides its label.
    // Without courseware a student reads that there is none, on a disabled button; the host's row
    // further down offers to add some instead.
    QTest::newRow("student, nothing set")
        << false << QString() << QString() << QString() << QString() << "-" << text("IDS_NO_CW")
        << false << false << QString() << QString();
    QTest::newRow("student, code and a PDF")
        << false << "305821"
        << "王老师" << pdf << "邀请码 305821"
        << "王老师"
        << "第一课.pdf" << false << false << "CourseInfoBoxPDFIcon" << QString();
    QTest::newRow("host, no courseware")
        << true << QString() << "王老师" << QString() << QString() << "王老师" << text("IDS_ADD_CW")
        << true << true << QString() << QString();
    QTest::newRow("host, slide deck")
        << true << "417392"
        << "王老师"
        << "/课件/分数练习.pptx"
        << "邀请码 417392"
        << "王老师"
        << "分数练习.pptx" << true << false << "CourseInfoBoxPPTIcon" << QString();
    // A suffix without a known type still shows the file's name but gets no icon. The corner mark
    // is hidden here too, since it marks missing courseware and not a missing icon.
    QTest::newRow("host, unknown suffix") << true << QString() << "王老师"
                                          << "/课件/notes.xyz" << QString() << "王老师"
                                          << "notes.xyz" << true << false << QString() << QString();
    QTest::newRow("student, long video name")
        << false << QString() << "李老师"
        << "/课件/第三单元分数的初步认识与简单计算练习课堂实录完整版本.mp4" << QString() << "李老师"
        << "<elided>" << false << false << "CourseInfoBoxVideoIcon" << QString();
    // Names and codes from the service are their characters, never markup.
    QTest::newRow("student, markup") << false << "<i>305821</i>"
                                     << "<b>王</b>" << pdf << "邀请码 <i>305821</i>"
                                     << "<b>王</b>"
                                     << "第一课.pdf" << false << false << "CourseInfoBoxPDFIcon"
                                     << "<b>分数</b><img src=\"local.png\">";
}

void tst_CourseCards::futureCard()
{
    QFETCH(bool, host);
    QFETCH(QString, invite);
    QFETCH(QString, teacher);
    QFETCH(QString, netPath);
    QFETCH(QString, inviteShown);
    QFETCH(QString, nameShown);
    QFETCH(QString, cwShown);
    QFETCH(bool, cwEnabled);
    QFETCH(bool, markShown);
    QFETCH(QString, icon);
    QFETCH(QString, title);

    CourseInfo info = makeCourse(QStringLiteral("3001001"), dayAt(1, 9), title);
    // The phone decides who is host, not the uid. This switch brings the second button and an
    // enabled courseware button.
    if (host)
        info.host_phone = me();
    info.invitationCode = invite;
    info.teacher.nick_name = teacher;
    info.mate.net_path = netPath;
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));

    QLabel *code = label(card->upper(), "CourseInfoBox_upper12px", 1);
    // isVisibleTo(card) asks whether the widget would show if the card does, so the answer does
    // not depend on the window system having drawn it.
    QCOMPARE(code->isVisibleTo(card), !inviteShown.isEmpty());
    if (!inviteShown.isEmpty())
        VERIFY_LITERAL(code, inviteShown);
    VERIFY_LITERAL(label(card->upper(), "CourseInfoBox_upper12px", 2), nameShown);
    VERIFY_LITERAL(label(card->upper(), "CourseInfoBox_upper14px"), info.course_name);
    QCOMPARE(label(card->upper(), "CourseInfoBox_time")->text(),
             TimeCalibrator::fromTime_t(uint(info.course_time)).toString(QStringLiteral("hh:mm")));

    CourseInfoBoxBottom *bottom = card->bottom();
    const QString shown = bottom->coursewareButton()->text();
    // The exact cut depends on the font, so the check is on what must survive it: the beginning
    // 第三, an ellipsis (U+2026) and the suffix, which tells the type of the file.
    if (cwShown == QLatin1String("<elided>")) {
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("第三")));
        QVERIFY(shown.endsWith(QStringLiteral(".mp4")));
    } else {
        QCOMPARE(shown, cwShown);
    }
    QCOMPARE(bottom->coursewareButton()->isEnabled(), cwEnabled);
    QCOMPARE(bottom->secondButton()->isVisibleTo(card), host);
    QCOMPARE(bottom->cornerMark()->isVisibleTo(card), markShown);
    QLabel *cwIcon = bottom->coursewareIcon();
    // The icon may not exist at all when there was nothing to show, hence the null test before
    // asking for its visibility.
    QCOMPARE(cwIcon && cwIcon->isVisibleTo(card), !icon.isEmpty());
    // The icon takes the corner mark's place in the row, before the courseware's name.
    QLayout *row = bottom->layout();
    // Membership in the layout is checked apart from visibility: for an unknown suffix the mark
    // keeps its place in the row although it is hidden. Mark and icon share index 1, and whichever
    // is shown there starts at x = 16.
    QCOMPARE(row->indexOf(bottom->cornerMark()) >= 0, icon.isEmpty());
    if (!icon.isEmpty()) {
        QCOMPARE(cwIcon->objectName(), icon);
        QCOMPARE(row->indexOf(cwIcon), 1);
        QCOMPARE(cwIcon->x(), 16);
        QVERIFY(cwIcon->geometry().right() < bottom->coursewareButton()->x());
    } else {
        QCOMPARE(row->indexOf(bottom->cornerMark()), 1);
        QVERIFY(!cwIcon || row->indexOf(cwIcon) < 0);
    }
    if (markShown)
        QCOMPARE(bottom->cornerMark()->x(), 16);
}

void tst_CourseCards::cardFollowsItsCourse()
{
    CourseInfo info = makeCourse(QStringLiteral("3001002"), dayAt(1, 10));
    info.host_phone = me();
    info.mate.net_path = QStringLiteral("/课件/第一课.pdf");
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));
    CourseInfoBoxBottom *bottom = card->bottom();
    QVERIFY(bottom->coursewareIcon()->isVisibleTo(card));
    QVERIFY(!bottom->cornerMark()->isVisibleTo(card));

    // The open class of that course takes the new record too.
    auto *classroom = new OpenClassroom(info);
    info.mate.net_path.clear();
    info.course_name = QStringLiteral("新名字");
    // Two steps: updateData() replaces the record and updated() tells those who show it. The test
    // does by hand what otherwise follows a change of the schedule. After the signal the card's
    // texts are compared without a wait.
    stage.course->updateData(info);
    emit stage.course->updated();
    QCOMPARE(label(card->upper(), "CourseInfoBox_upper14px")->text(), QStringLiteral("新名字"));
    QCOMPARE(classroom->GetCourseInfo().course_name, QStringLiteral("新名字"));
    QVERIFY(!bottom->coursewareIcon()->isVisibleTo(card));
    QVERIFY(bottom->cornerMark()->isVisibleTo(card));
    // The widget is swapped at once, but its position follows when the layout runs in the event
    // loop, hence a wait for the coordinate. Going from a PDF to none to a video checks the swap
    // in both directions.
    QTRY_COMPARE_WITH_TIMEOUT(bottom->cornerMark()->x(), 16, kWaitMs);

    info.mate.net_path = QStringLiteral("/课件/片段.mp4");
    stage.course->updateData(info);
    emit stage.course->updated();
    QCOMPARE(bottom->coursewareIcon()->objectName(), QStringLiteral("CourseInfoBoxVideoIcon"));
    QVERIFY(bottom->coursewareIcon()->isVisibleTo(card));
    QTRY_COMPARE_WITH_TIMEOUT(bottom->coursewareIcon()->x(), 16, kWaitMs);

    // A class of another course keeps its own record.
    delete classroom;
    CourseInfo other = makeCourse(QStringLiteral("3009999"), dayAt(1, 11));
    // The former class is deleted first, so that this one is the current class. The card's course
    // has another id, so its update must not overwrite the record of the class that is open.
    auto *otherClass = new OpenClassroom(other);
    emit stage.course->updated();
    QCOMPARE(otherClass->GetCourseInfo().course_name, other.course_name);
}

void tst_CourseCards::choosingTheMainCourseware()
{
    // The course service answers with the courseware it now holds, or as scripted.
    auto answer = std::make_shared<std::atomic<int>>(0);
    m_room.service()->addHandler(
        QStringLiteral("POST"), coursePath("operate_mates"), [answer](const RecordedRequest &r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // The reply repeats the course and the path from the request, so the card shows what
            // the service confirmed, and a wrong path sent would come back as a wrong name on the
            // button.
            ScriptedReply reply = ScriptedReply::json(
                compact({{QStringLiteral("code"), answer->load()},
                         {QStringLiteral("course_id"), body.value(QStringLiteral("course_id"))},
                         {QStringLiteral("mate_info"),
                          QJsonObject{{QStringLiteral("net_path"),
                                       body.value(QStringLiteral("net_path"))}}}}));
            reply.dropConnection = answer->load() < 0;
            return reply;
        });
    CourseInfo first = makeCourse(QStringLiteral("3001101"), dayAt(1, 9));
    first.host_phone = me();
    CourseInfo second = makeCourse(QStringLiteral("3001102"), dayAt(1, 10));
    second.host_phone = me();
    second.mate.net_path = QStringLiteral("/课件/分数练习.pptx");
    Stage stage;
    CourseInfoBoxWidget *firstCard = stage.card(first);
    // Must stand before the second card is made, because that call replaces stage.course; the spy
    // would otherwise watch the wrong course.
    QSignalSpy mateUpdated(stage.course.data(), &CourseInfoObject::mateHttpUpdated);
    CourseInfoBoxWidget *secondCard = stage.card(second);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));

    // Both cards open the chooser; each time it names the course that opened it.
    CourseMateWidget *chooser = CourseMateWidget::GetInstance();
    // One chooser serves every card, so it has to know whose turn it is. The second click on the
    // first card, with the chooser already open, must leave that owner as it is.
    QVERIFY(chooser);
    QTest::mouseClick(secondCard->bottom()->coursewareButton(), Qt::LeftButton);
    QCOMPARE(chooser->ownerId(), second.course_id);
    QTest::mouseClick(firstCard->bottom()->coursewareButton(), Qt::LeftButton);
    QTest::mouseClick(firstCard->bottom()->coursewareButton(), Qt::LeftButton);
    QCOMPARE(chooser->ownerId(), first.course_id);
    QVERIFY(chooser->isVisible());
    chooser->close();

    // A choice for the first course reaches its card only, once.
    const QString pdf = QStringLiteral("/课件/第一课.pdf");
    // Emitting the signal stands in for picking a file in the chooser. Both cards can hear it, and
    // the course id decides which one acts. The flag true arrives in the request as "public" = 1.
    emit chooser->signal_fileSelected(first.course_id, pdf, true);
    QTRY_COMPARE_WITH_TIMEOUT(mateUpdated.size(), 1, kWaitMs);
    QList<RecordedRequest> sent = requests("operate_mates");
    // A single request also shows that opening the chooser three times did not connect the card
    // three times.
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    QCOMPARE(body.value(QStringLiteral("course_id")).toString(), first.course_id);
    QCOMPARE(body.value(QStringLiteral("cmd")).toInt(), 1);
    QCOMPARE(body.value(QStringLiteral("net_path")).toString(), pdf);
    QCOMPARE(body.value(QStringLiteral("public")).toInt(), 1);
    QCOMPARE(body.value(QStringLiteral("biz_type")).toInt(), UserConfig::Get()->GetBizType());
    QCOMPARE(firstCard->bottom()->coursewareButton()->text(), QStringLiteral("第一课.pdf"));
    QCOMPARE(firstCard->bottom()->coursewareIcon()->objectName(),
             QStringLiteral("CourseInfoBoxPDFIcon"));
    QCOMPARE(secondCard->bottom()->coursewareButton()->text(), QStringLiteral("分数练习.pptx"));

    // The courseware the course already has, another course or an empty path: nothing sent.
    emit chooser->signal_fileSelected(second.course_id, second.mate.net_path, false);
    emit chooser->signal_fileSelected(QStringLiteral("9999999"), pdf, false);
    emit chooser->signal_fileSelected(first.course_id, QString(), false);
    // That nothing is sent cannot be waited for, so this is a pause long enough for a wrong
    // request to reach the local service before counting.
    QTest::qWait(200);
    QCOMPARE(requests("operate_mates").size(), 1);

    // Refused: nothing changes, nothing is said.
    answer->store(24);
    emit chooser->signal_fileSelected(first.course_id, QStringLiteral("/课件/别的.pptx"), false);
    // The request is waited for first and the pause comes after it, so the refusal has time to
    // arrive before the card is checked for being unchanged.
    QTRY_COMPARE_WITH_TIMEOUT(requests("operate_mates").size(), 2, kWaitMs);
    QTest::qWait(200);
    QCOMPARE(firstCard->bottom()->coursewareButton()->text(), QStringLiteral("第一课.pdf"));
    QVERIFY(toastTexts(&stage.viewport).isEmpty());
    // No answer: a toast over the viewport, and the old courseware stays.
    answer->store(-1);
    emit chooser->signal_fileSelected(first.course_id, QStringLiteral("/课件/别的.pptx"), false);
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(&stage.viewport),
                              QStringList{QStringLiteral("设置主讲课件网络错误，请检查网络")},
                              kWaitMs);
    QCOMPARE(firstCard->bottom()->coursewareButton()->text(), QStringLiteral("第一课.pdf"));
    // Neither the refusal nor the lost connection may announce new courseware, so the count is
    // still that of the one accepted choice.
    QCOMPARE(mateUpdated.size(), 1);
}

void tst_CourseCards::cornerMarkPlaysOnce()
{
    CourseInfo info = makeCourse(QStringLiteral("3001201"), dayAt(1, 9));
    info.host_phone = me();
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));
    RoundCornerMark *mark = card->bottom()->cornerMark();
    // Read after the window is exposed, when the layout has placed the mark; an earlier value
    // could not serve as the place it returns to.
    const QPoint home = mark->pos();
    QTest::mouseClick(mark, Qt::LeftButton);
    // It runs to the left edge and back; then the arrow cursor says it is done.
    int leftmost = home.x();
    // The condition also samples the position on each turn and keeps the smallest x, since the way
    // to the edge is over by the time the cursor changes. From a home at x = 16 the mark has to
    // get below 8 to count as having run.
    QVERIFY(QTest::qWaitFor(
        [&] {
            leftmost = qMin(leftmost, mark->x());
            return mark->cursor().shape() == Qt::ArrowCursor;
        },
        kWaitMs));
    QVERIFY(leftmost < home.x() / 2);
    QCOMPARE(mark->pos(), home);
    RoundCornerMark *second = nullptr;
    // The click leaves a second mark in the same parent, found as the one that is not the first.
    // It comes to rest to the left of the first, 3 pixels apart, which partly explains why its x
    // can be negative.
    for (RoundCornerMark *found : card->bottom()->findChildren<RoundCornerMark *>()) {
        if (found != mark)
            second = found;
    }
    QVERIFY(second);
    QCOMPARE(second->size(), mark->size());
    QTRY_COMPARE_WITH_TIMEOUT(second->pos(), QPoint(home.x() - mark->width() - 3, home.y()),
                              kWaitMs);
    // The first mark plays once only.
    QTest::mouseClick(mark, Qt::LeftButton);
    // A pause instead of a wait, because the second click must have no effect: the mark stays at
    // home and no third one is made.
    QTest::qWait(250);
    QCOMPARE(mark->pos(), home);
    QCOMPARE(card->bottom()->findChildren<RoundCornerMark *>().size(), 2);
}

void tst_CourseCards::pushTurnsTheCardUrgent_data()
{
    QTest::addColumn<int>("pushId");
    QTest::addColumn<int>("flag");
    // The casts matter: Qt Test insists that a value has exactly the type of its column, and an
    // enumerator is not an int to it.
    QTest::newRow("about to start (114)") << 114 << int(CourseStatusAlmostStart);
    QTest::newRow("started (115)") << 115 << int(CourseStatusStarted);
}

void tst_CourseCards::pushTurnsTheCardUrgent()
{
    QFETCH(int, pushId);
    QFETCH(int, flag);
    CourseInfo info = makeCourse(QStringLiteral("3002001"), dayAt(0, 23, 30));
    info.invitationCode = QStringLiteral("305821");
    info.teacher.nick_name = QStringLiteral("王老师");
    QVERIFY(loadSchedule({info}));
    // Pushes change the holder's object, so the card has to sit on that one. Stage::card() would
    // wrap a copy of the record in an object of its own, which the push would not reach; the
    // factory is therefore called directly below.
    const QSharedPointer<CourseInfoObject> course = scheduled(info.course_id);
    QVERIFY(course);
    Stage stage;
    CourseInfoBoxWidget *card = CourseInfoBoxFactory::createInfoBoxByKind(
        course, CourseInfoBoxFactory::FutureBox, stage.content);
    stage.viewport.show();
    // The urgent state is a dynamic property on every one of these widgets, not on the card as a
    // whole, so each is looked at. Before the push the property may be unset, which toBool() reads
    // as false.
    const QList<QWidget *> urgent{card->upper(),
                                  label(card->upper(), "CourseInfoBox_upper14px"),
                                  label(card->upper(), "CourseInfoBox_time"),
                                  label(card->upper(), "CourseInfoBox_upper12px", 0),
                                  label(card->upper(), "CourseInfoBox_upper12px", 1),
                                  label(card->upper(), "CourseInfoBox_upper12px", 2)};
    for (QWidget *widget : urgent)
        QVERIFY(!widget->property("urgent").toBool());

    push(quint16(pushId), {{QStringLiteral("courseid"), info.course_id}});
    QCOMPARE(course->info().flag, flag);
    for (QWidget *widget : urgent)
        QVERIFY2(widget->property("urgent").toBool(), qPrintable(widget->objectName()));
    // The status label has no text in this client and stays hidden.
    QLabel *status = label(card->upper(), "CourseInfoBox_upper12px", 0);
    QVERIFY(!status->isVisibleTo(card));
    // The urgent look is drawn: the upper part turns blue.
    const QImage drawn = card->upper()->grab().toImage();
    // Sampled in the middle near the upper edge, away from corners and texts, so the pixel is
    // plain background.
    QCOMPARE(drawn.pixelColor(card->upper()->width() / 2, 3), QColor(0x33, 0x81, 0xFF));
}

void tst_CourseCards::hoverMask_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("recordUrl");
    QTest::addColumn<bool>("classOpen");
    QTest::addColumn<QString>("button"); // empty: no mask
    QTest::addColumn<bool>("enabled");

    const QString record = QStringLiteral("https://cdn.example/replays/1.rec");
    // The enter button depends on three things: whether the course is over, whether a recording
    // exists, and whether some class is already open. An open class keeps the mask but disables
    // its button, while a course over without a recording gets no mask at all.
    QTest::newRow("upcoming") << 0 << QString() << false << text("IDS_ENTER_CLASS") << true;
    QTest::newRow("started") << int(CourseStatusStarted) << QString() << false
                             << text("IDS_ENTER_CLASS") << true;
    QTest::newRow("a class is open")
        << 0 << QString() << true << text("IDS_ALREADY_IN_CLASS") << false;
    QTest::newRow("over without recording")
        << int(CourseStatusOver) << QString() << false << QString() << false;
    QTest::newRow("over with recording")
        << int(CourseStatusOver) << record << false << text("IDS_ENTER_CLASS") << true;
}

void tst_CourseCards::hoverMask()
{
    QFETCH(int, flag);
    QFETCH(QString, recordUrl);
    QFETCH(bool, classOpen);
    QFETCH(QString, button);
    QFETCH(bool, enabled);

    CourseInfo info = makeCourse(QStringLiteral("3003001"), dayAt(0, 23));
    info.flag = flag;
    info.recordurl = recordUrl;
    // No pointer is kept, as the open class is all that is needed; cleanup() deletes it after this
    // row. Its course is another one than the card's, so it is the mere existence of a class that
    // blocks the button.
    if (classOpen)
        new OpenClassroom(makeCourse(QStringLiteral("3003999"), dayAt(0, 22)));
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));

    hover(card->upper(), true);
    CourseInfoBoxUpperMask *mask = card->upperMask();
    if (button.isEmpty()) {
        // Without anything to enter, the mask may never have been created, so null and hidden are
        // both accepted.
        QVERIFY(!mask || !mask->isVisible());
        return;
    }
    QVERIFY(mask && mask->isVisible());
    QCOMPARE(mask->geometry(), card->upper()->rect());
    QCOMPARE(mask->startButton()->text(), button);
    QCOMPARE(mask->startButton()->isEnabled(), enabled);
    // The Leave event goes to the upper part although the mask now covers all of it; the mask has
    // to go with it.
    hover(card->upper(), false);
    QVERIFY(!mask->isVisible());
}

void tst_CourseCards::enterButtonEntersTheWholeCourse()
{
    CourseInfo info = makeCourse(QStringLiteral("3004001"), dayAt(0, 23, 45));
    info.invitationCode = QStringLiteral("305821");
    info.mate.net_path = QStringLiteral("/课件/第一课.pdf");
    // This value and several below, such as create_phone, record_md5, stagecount and classmode,
    // are not part of the JSON written by toJson(). The card gets the record directly, so if it
    // passed on a part of it, the comparison of all fields would fail.
    info.mate.origin_url = QStringLiteral("https://cdn.example/%E7%AC%AC.pdf");
    info.teacher.nick_name = QStringLiteral("王老师");
    info.create_phone = QStringLiteral("13800000001");
    info.record_md5 = QStringLiteral("abc");
    info.stagecount = 6;
    info.classmode = 2;
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));
    hover(card->upper(), true);
    QTest::mouseClick(card->upperMask()->startButton(), Qt::LeftButton);

    // The launcher has the request as soon as the click returns. The answer from the service
    // follows later and is waited for separately.
    QCOMPARE(fieldsOf(m_window->launcher()->lastRequested()), fieldsOf(info));
    QVERIFY(!card->upperMask()->isVisible());
    // The launcher's answer comes back on the main window, not on the card.
    QTRY_VERIFY_WITH_TIMEOUT(
        toastTexts(m_window).contains(QString::fromUtf8(LS::Test::RoomFixture::kRoomRefusal)),
        kWaitMs);
    QVERIFY(toastTexts(&stage.viewport).isEmpty());
}

void tst_CourseCards::hoverShadow()
{
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(makeCourse(QStringLiteral("3004101"), dayAt(1, 9)));
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));
    QVERIFY(!card->graphicsEffect());
    hover(card, true);
    QGraphicsEffect *shadow = card->graphicsEffect();
    QVERIFY(shadow && shadow->isEnabled());
    // The property names are those the shadow effect declares. The radius grows over time, so it
    // is waited for; the distance is compared directly afterwards and must have reached its end by
    // then.
    QTRY_COMPARE_WITH_TIMEOUT(shadow->property("_blurRadius").toDouble(), 20.0, kWaitMs);
    QCOMPARE(shadow->property("_distance").toDouble(), 3.0);
    hover(card, false);
    QTRY_COMPARE_WITH_TIMEOUT(shadow->property("_blurRadius").toDouble(), 0.0, kWaitMs);
    QCOMPARE(shadow->property("_distance").toDouble(), 0.0);
    // Leaving shrinks the shadow to nothing but keeps the effect object, so the next hover can use
    // the same one again.
    QCOMPARE(card->graphicsEffect(), shadow);
}

void tst_CourseCards::historyCard_data()
{
    QTest::addColumn<qint64>("recordDura");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("ownCourse");
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("attended");
    QTest::addColumn<QString>("recordUrl");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("rate"); // empty: hidden
    QTest::addColumn<QString>("recordIcon");

    const QString url = QStringLiteral("https://cdn.example/replays/1.rec");
    // The recording's length is in milliseconds and wins over the planned one: 45 * 60000 gives 45
    // minutes, though 3600 seconds would give 60. Attendance is cut, not rounded: 2 of 3 is 66.67
    // and shows as 66%.
    QTest::newRow("45 min recording, host, 2 of 3")
        << qint64(45 * 60000) << 3600 << true << 3 << 2 << url << "时长 45分钟"
        << "到课率  66%"
        << "CourseInfoHistoryIcon";
    // Without a recording the planned seconds count. 30 seconds would be zero whole minutes, yet
    // the card says 1.
    QTest::newRow("30 s planned, all came")
        << qint64(0) << 30 << true << 3 << 3 << QString() << "时长 1分钟"
        << "到课率  100%"
        << "CourseInfoNoHistoryIcon";
    // Attendance is for the host alone: 2 of 3 came here as well, but another host's course hides
    // it. The length is 5400 / 60 = 90 minutes.
    QTest::newRow("another host's course") << qint64(0) << 5400 << false << 3 << 2 << url
                                           << "时长 90分钟" << QString() << "CourseInfoHistoryIcon";
    // With no members there is nothing to divide by, and the rate is hidden rather than shown as a
    // number. A course nobody attended is treated the same way, so 0% does not appear.
    QTest::newRow("no members") << qint64(0) << 600 << true << 0 << 0 << QString() << "时长 10分钟"
                                << QString() << "CourseInfoNoHistoryIcon";
    QTest::newRow("nobody came") << qint64(0) << 600 << true << 5 << 0 << QString() << "时长 10分钟"
                                 << QString() << "CourseInfoNoHistoryIcon";
}

void tst_CourseCards::historyCard()
{
    QFETCH(qint64, recordDura);
    QFETCH(int, duration);
    QFETCH(bool, ownCourse);
    QFETCH(int, members);
    QFETCH(int, attended);
    QFETCH(QString, recordUrl);
    QFETCH(QString, length);
    QFETCH(QString, rate);
    QFETCH(QString, recordIcon);

    CourseInfo info = makeCourse(QStringLiteral("3005001"), dayAt(-1, 9, 5));
    info.record_dura = recordDura;
    info.duration = duration;
    info.host_uid = ownCourse ? myUid() : kOtherUid;
    info.class_member_cnt = members;
    info.on_course_cnt = attended;
    info.recordurl = recordUrl;
    info.isrecord = recordUrl.isEmpty() ? 0 : 1;
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info, CourseInfoBoxFactory::HistoryBox);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));
    QCOMPARE(card->objectName(), QStringLiteral("CourseInfoHistoryBoxWidget"));

    QCOMPARE(label(card->upper(), "CourseInfoBox_upper12px_history", 0)->text(),
             QStringLiteral("开始 09:05"));
    QCOMPARE(label(card->upper(), "CourseInfoBox_upper12px_history", 1)->text(), length);
    QCOMPARE(label(card->upper(), "CourseInfoBox_upper14px_history")->text(), info.course_name);
    // The bottom part has the same accessors as on an upcoming card, but they mean something else
    // here: the courseware button is the recording's icon and cannot be clicked, and the second
    // button carries the attendance text.
    QPushButton *recording = card->bottom()->coursewareButton();
    QCOMPARE(recording->objectName(), recordIcon);
    QVERIFY(!recording->isEnabled());
    QCOMPARE(recording->size(), QSize(30, 25));
    QPushButton *rateText = card->bottom()->secondButton();
    QCOMPARE(rateText->isVisibleTo(card), !rate.isEmpty());
    if (!rate.isEmpty())
        QCOMPARE(rateText->text(), rate);
    QVERIFY(!card->bottom()->cornerMark()->isVisibleTo(card));

    // A history card is never urgent, and follows its course's updates.
    info.flag = CourseStatusStarted;
    info.course_name = QStringLiteral("改过的名字");
    stage.course->updateData(info);
    emit stage.course->updated();
    QCOMPARE(label(card->upper(), "CourseInfoBox_upper14px_history")->text(),
             QStringLiteral("改过的名字"));
    QVERIFY(!card->upper()->property("urgent").toBool());
}

void tst_CourseCards::replayButton_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("isRecord");
    QTest::addColumn<QString>("recordUrl");
    QTest::addColumn<bool>("maskShown");
    QTest::addColumn<QString>("toast"); // empty: the replay is entered

    const QString url = QStringLiteral("https://cdn.example/replays/2001003.rec");
    // The click decides in steps: isrecord = 0 means that there is no replay, and isrecord = 1
    // with an empty URL means that it is not ready yet. With both set the replay is entered. The
    // row without a mask never gets as far as a click.
    QTest::newRow("not recorded") << 0 << 0 << QString() << true
                                  << QStringLiteral("该课程不支持回放");
    QTest::newRow("over without recording: no mask")
        << int(CourseStatusOver) << 0 << QString() << false << QString();
    QTest::newRow("recording not ready")
        << 0 << 1 << QString() << true << QStringLiteral("回放暂未就绪，请稍后再试");
    QTest::newRow("recorded") << int(CourseStatusOver) << 1 << url << true << QString();
}

void tst_CourseCards::replayButton()
{
    QFETCH(int, flag);
    QFETCH(int, isRecord);
    QFETCH(QString, recordUrl);
    QFETCH(bool, maskShown);
    QFETCH(QString, toast);

    CourseInfo info = makeCourse(QStringLiteral("3006001"), dayAt(-1, 15));
    info.flag = flag;
    info.isrecord = isRecord;
    info.recordurl = recordUrl;
    info.record_dura = 40 * 60000;
    Stage stage;
    CourseInfoBoxWidget *card = stage.card(info, CourseInfoBoxFactory::HistoryBox);
    QVERIFY(QTest::qWaitForWindowExposed(&stage.viewport));

    hover(card->upper(), true);
    CourseInfoBoxUpperMask *mask = card->upperMask();
    // The test for null comes first, since a card without a mask may not have created one.
    QCOMPARE(mask && mask->isVisible(), maskShown);
    if (!maskShown)
        return;
    QCOMPARE(mask->startButton()->objectName(), QStringLiteral("CourseInfoBoxUpperMask_replay"));
    QCOMPARE(mask->startButton()->size(), QSize(42, 42));
    QVERIFY(mask->startButton()->text().isEmpty());
    // The launcher still remembers the request of an earlier test, so a refused click is
    // recognised by the value staying the same and not by its being empty.
    const CourseInfo before = m_window->launcher()->lastRequested();
    QTest::mouseClick(mask->startButton(), Qt::LeftButton);
    if (!toast.isEmpty()) {
        QCOMPARE(toastTexts(&stage.viewport), QStringList{toast});
        QCOMPARE(fieldsOf(m_window->launcher()->lastRequested()), fieldsOf(before));
        // After a refusal the mask stays, so the button is still there for another try; entering a
        // replay hides it, as checked at the end.
        QVERIFY(mask->isVisible());
        return;
    }
    QVERIFY(toastTexts(&stage.viewport).isEmpty());
    QCOMPARE(fieldsOf(m_window->launcher()->lastRequested()), fieldsOf(info));
    QVERIFY(!mask->isVisible());
}

// ---- Trees ---------------------------------------------------------------------

void tst_CourseCards::dayHeaders_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dayText"); // empty: month and day
    QTest::addColumn<bool>("green");

    // Kind 1 is the schedule and 0 the history. The green dot needs both, today and the schedule:
    // today in the history is grey, and so is tomorrow in the schedule.
    QTest::newRow("schedule, today") << 0 << 1 << "今天" << true;
    QTest::newRow("schedule, tomorrow") << 1 << 1 << "明天" << false;
    QTest::newRow("schedule, in five days") << 5 << 1 << QString() << false;
    QTest::newRow("history, today") << 0 << 0 << "今天" << false;
    QTest::newRow("history, yesterday") << -1 << 0 << "昨天" << false;
}

void tst_CourseCards::dayHeaders()
{
    QFETCH(int, days);
    QFETCH(int, kind);
    QFETCH(QString, dayText);
    QFETCH(bool, green);

    // Taken from the calibrated clock, as the records' times are, so that "today" means the same
    // day to the test as to the header.
    const QDate date = TimeCalibrator::currentDateTime().date().addDays(days);
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    CourseTreeTopLevelItemWidget header(dateText, kind);
    header.resize(910, 40);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    if (dayText.isEmpty())
        dayText = date.toString(QStringLiteral("MM月dd日"));
    QCOMPARE(header.headline()->text(), dayText + QStringLiteral("  ") + dateText);
    QVERIFY(shownWhole(header.headline(), &header));
    QCOMPARE(header.dot()->geometry(), QRect(30, 22, 10, 10));

    // The dot is 10 by 10, so (5, 5) is its middle, where the colour is full and not blended at
    // the rim.
    const QColor drawn = header.dot()->grab().toImage().pixelColor(5, 5);
    QCOMPARE(drawn, green ? QColor(48, 217, 149) : QColor(198, 202, 207));
    QTest::mouseClick(header.dot(), Qt::LeftButton);
    // The dot of today answers a click with an animation, which is created as its child; a grey
    // dot must not create one.
    QCOMPARE(header.dot()->findChild<QPropertyAnimation *>() != nullptr, green);
}

void tst_CourseCards::treeBuildsDaysLazily()
{
    const CourseInfo first = makeCourse(QStringLiteral("3101001"), dayAt(1, 9));
    const CourseInfo second = makeCourse(QStringLiteral("3101002"), dayAt(2, 9));
    QVERIFY(loadSchedule({first, second}));
    auto *tree = static_cast<CourseTreeWidget *>(showTree(new CourseTreeWidget, 400));
    tree->initTree();
    QCOMPARE(tree->builtCount(), 2);
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(first.course_time), dateOf(second.course_time)}));

    // Up to two days built, a new day is built at once at its place.
    push(111,
         {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3101005"), dayAt(5, 9)))}});
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(1, 9)), dateOf(dayAt(2, 9)), dateOf(dayAt(5, 9))}));
    // With three built, a day among them is built at once ...
    push(111,
         {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3101003"), dayAt(3, 9)))}});
    QCOMPARE(groupDates(tree), (QStringList{dateOf(dayAt(1, 9)), dateOf(dayAt(2, 9)),
                                            dateOf(dayAt(3, 9)), dateOf(dayAt(5, 9))}));
    QCOMPARE(tree->builtCount(), 4);
    // ... and one after all built days waits until the list is at its end.
    QScrollBar *bar = tree->verticalScrollBar();
    // There must be something to scroll and the list must be at its start. Otherwise the tree
    // would already be at its end, and the late day below would be built at once.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    push(111,
         {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3101009"), dayAt(9, 9)))}});
    QCOMPARE(tree->builtCount(), 4);
    QVERIFY(!tree->dayItem(dateOf(dayAt(9, 9))));
    bar->setValue(bar->maximum());
    // setValue() alone is not a drag. The tree looks for its end when the slider is let go, so
    // that signal is emitted by hand.
    emit bar->sliderReleased();
    QCOMPARE(tree->builtCount(), 5);
    QCOMPARE(groupDates(tree).last(), dateOf(dayAt(9, 9)));

    // A course on a day already shown brings a fresh content widget with the whole day.
    QPointer<CourseTreeContentItemWidget> old = tree->contentWidget(dateOf(dayAt(2, 9)));
    push(111,
         {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3101012"), dayAt(2, 7)))}});
    CourseTreeContentItemWidget *fresh = tree->contentWidget(dateOf(dayAt(2, 9)));
    QVERIFY(fresh != old);
    QCOMPARE(fresh->boxCount(), 2);
    // In the day's order: earliest first.
    QCOMPARE(fresh->boxes().first()->course()->info().course_id, QStringLiteral("3101012"));
    flushDeletes();
    QVERIFY(!old);
    QCOMPARE(tree->builtCount(), 5);
    QCOMPARE(tree->topLevelItemCount(), 5);

    // The wheel pages too, and is never handed on.
    bar->setValue(0);
    // One notch down, an angle of -120, has to move the bar by exactly 30. The event is sent to
    // the viewport, where a real wheel turn would arrive, and must come back accepted so that no
    // parent scrolls as well.
    QWheelEvent wheel(QPointF(10, 10), tree->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    QCOMPARE(bar->value(), 30);
    QVERIFY(wheel.isAccepted());
}

void tst_CourseCards::lastCardOfADayBuildsTheNextDay()
{
    QList<CourseInfo> courses;
    // Five days, of which the first build makes three. Two remain in reserve, one for each of the
    // days that this test empties.
    for (int day = 1; day <= 5; ++day)
        courses << makeCourse(QStringLiteral("310200") + QString::number(day), dayAt(day, 9));
    courses << makeCourse(QStringLiteral("3102012"), dayAt(2, 14));
    QVERIFY(loadSchedule(courses));
    auto *tree = showTree(new CourseTreeWidget, 500);
    tree->initTree();
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(1, 9)), dateOf(dayAt(2, 9)), dateOf(dayAt(3, 9))}));

    // The only card of the first day goes: the day goes and the fourth day is built.
    push(113, {{QStringLiteral("courseid"), QStringLiteral("3102001")}});
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(2, 9)), dateOf(dayAt(3, 9)), dateOf(dayAt(4, 9))}));
    QCOMPARE(tree->builtCount(), 3);

    // One of two cards goes: the day stays with the other one.
    push(113, {{QStringLiteral("courseid"), QStringLiteral("3102012")}});
    CourseTreeContentItemWidget *content = tree->contentWidget(dateOf(dayAt(2, 9)));
    // The count drops at once, while the removed card itself goes with a deferred delete; the list
    // of boxes is therefore looked at after flushDeletes().
    QCOMPARE(content->boxCount(), 1);
    flushDeletes();
    QCOMPARE(content->boxes().size(), 1);
    QCOMPARE(content->boxes().first()->course()->info().course_id, QStringLiteral("3102002"));
    QCOMPARE(groupDates(tree).size(), 3);

    // A course over (116) leaves like a deleted one.
    push(116, {{QStringLiteral("courseid"), QStringLiteral("3102003")}});
    QTRY_COMPARE_WITH_TIMEOUT(
        groupDates(tree),
        (QStringList{dateOf(dayAt(2, 9)), dateOf(dayAt(4, 9)), dateOf(dayAt(5, 9))}), kWaitMs);
}

void tst_CourseCards::keywordFilter()
{
    // 数学 occurs on days 1, 2, 4 and 5 but not on day 3. Day 2 also holds a course that does not
    // match, so the filter has to choose courses within a day and not just whole days.
    const QList<CourseInfo> courses{
        makeCourse(QStringLiteral("3103001"), dayAt(1, 9), QStringLiteral("数学A")),
        makeCourse(QStringLiteral("3103002"), dayAt(2, 9), QStringLiteral("数学B")),
        makeCourse(QStringLiteral("3103003"), dayAt(2, 10), QStringLiteral("语文")),
        makeCourse(QStringLiteral("3103004"), dayAt(3, 9), QStringLiteral("Math")),
        makeCourse(QStringLiteral("3103005"), dayAt(4, 9), QStringLiteral("数学C")),
        makeCourse(QStringLiteral("3103006"), dayAt(5, 9), QStringLiteral("数学D"))};
    QVERIFY(loadSchedule(courses));
    auto *tree = static_cast<CourseTreeWithFilter *>(showTree(new CourseTreeWithFilter, 500));
    QSignalSpy results(tree, &CourseTreeWithFilter::resultChanged);
    QSignalSpy states(tree, &CourseTreeWithFilter::filterStateChanged);
    QCOMPARE(tree->topLevelItemCount(), 0);

    // Full: four days match; three are built.
    tree->filter(QStringLiteral("数学"));
    // The number is that of matching days. takeFirst() also empties the spy, so the next count
    // read is the one from the next call. The filter works on the loaded schedule and answers
    // before it returns, hence no wait.
    QCOMPARE(results.takeFirst().at(0).toInt(), 4);
    QCOMPARE(tree->builtCount(), 3);
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(1, 9)), dateOf(dayAt(2, 9)), dateOf(dayAt(4, 9))}));

    // The same keyword only says the count again.
    QTreeWidgetItem *firstGroup = tree->topLevelItem(0);
    tree->filter(QStringLiteral("数学"));
    QCOMPARE(results.takeFirst().at(0).toInt(), 4);
    // The same item pointer shows that the tree was left standing and not built again with equal
    // content.
    QCOMPARE(tree->topLevelItem(0), firstGroup);

    // A longer keyword narrows the last result only: a course renamed since then is not
    // found ...
    QSharedPointer<CourseInfoObject> renamed = scheduled(QStringLiteral("3103003"));
    CourseInfo info = renamed->info();
    info.course_name = QStringLiteral("数学E");
    // Changes the holder's object without emitting updated(), so the tree is not told. 数学E
    // contains the former keyword, so only the last result is searched, and this course was not in
    // it because it was called 语文 then.
    renamed->updateData(info);
    tree->filter(QStringLiteral("数学E"));
    QCOMPARE(results.takeFirst().at(0).toInt(), 0);
    QCOMPARE(tree->topLevelItemCount(), 0);
    // ... while a shorter one searches the whole schedule again.
    tree->filter(QStringLiteral("数学"));
    QCOMPARE(results.takeFirst().at(0).toInt(), 4);
    // The full search now finds the renamed course beside 数学B. There are still four days but two
    // cards on the second, which shows that the number said counts days and not courses.
    QCOMPARE(tree->contentWidget(dateOf(dayAt(2, 9)))->boxCount(), 2);

    // Letter case counts, and a change of case alone searches again.
    tree->filter(QStringLiteral("Math"));
    QCOMPARE(results.takeFirst().at(0).toInt(), 1);
    tree->filter(QStringLiteral("math"));
    QCOMPARE(results.takeFirst().at(0).toInt(), 0);
    QCOMPARE(tree->topLevelItemCount(), 0);

    // A course added while a keyword is set is searched for at once.
    tree->filter(QStringLiteral("数学"));
    results.clear();
    push(111, {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3103007"), dayAt(6, 9),
                                                            QStringLiteral("数学F")))}});
    // The last count is read, as a push may lead to more than one. Days 1, 2, 4, 5 and the new day
    // 6 make five.
    QCOMPARE(results.takeLast().at(0).toInt(), 5);

    // Emptied: the state changes, no count is said, and nothing is shown.
    QVERIFY(states.isEmpty());
    tree->filter(QString());
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.first().at(0).value<CourseTreeWithFilter::FilterState>(),
             CourseTreeWithFilter::FilterCleared);
    QVERIFY(results.isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(tree->isEmpty());
    // Without a keyword a new course changes nothing.
    push(111, {{QStringLiteral("course"), toJson(makeCourse(QStringLiteral("3103008"), dayAt(7, 9),
                                                            QStringLiteral("数学G")))}});
    QVERIFY(results.isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void tst_CourseCards::jumpToScrollsTheDayToTheTop()
{
    QList<CourseInfo> courses;
    for (int day = 1; day <= 6; ++day)
        courses << makeCourse(QStringLiteral("310400") + QString::number(day), dayAt(day, 9));
    QVERIFY(loadSchedule(courses));
    auto *tree = showTree(new CourseTreeWidget, 400);
    tree->initTree();
    // A day not built yet: nothing moves.
    tree->jumpTo(scheduled(QStringLiteral("3104005")));
    QCOMPARE(tree->verticalScrollBar()->value(), 0);

    tree->buildAll();
    QCOMPARE(tree->builtCount(), 6);
    // The fourth of six days has enough below it to reach the top of a tree 400 high; for one of
    // the last days the scroll bar would stop before that.
    tree->jumpTo(scheduled(QStringLiteral("3104004")));
    QTRY_COMPARE_WITH_TIMEOUT(tree->visualItemRect(tree->dayItem(dateOf(dayAt(4, 9)))).top(), 0,
                              kWaitMs);
    QVERIFY(tree->verticalScrollBar()->value() > 0);
}

// ---- Paged trees ---------------------------------------------------------------

void tst_CourseCards::pagedTreeLoadsPages()
{
    // Ten courses on three days, then a page that goes on with the last day.
    QList<CourseInfo> first;
    // The hours fall from 18, so the courses run newest first, as the days do. The second page
    // continues day -3 at 10:00 and 9:00, after 18:00, 17:00 and 16:00 on the first.
    for (int i = 0; i < 4; ++i)
        first << makeCourse(QStringLiteral("320100") + QString::number(i), dayAt(-1, 18 - i));
    for (int i = 0; i < 3; ++i)
        first << makeCourse(QStringLiteral("320110") + QString::number(i), dayAt(-2, 18 - i));
    for (int i = 0; i < 3; ++i)
        first << makeCourse(QStringLiteral("320120") + QString::number(i), dayAt(-3, 18 - i));
    const QList<CourseInfo> second{makeCourse(QStringLiteral("3201203"), dayAt(-3, 10)),
                                   makeCourse(QStringLiteral("3201204"), dayAt(-3, 9)),
                                   makeCourse(QStringLiteral("3201300"), dayAt(-5, 9))};
    QVERIFY(loadHistory(first, 2));
    auto *tree = static_cast<CoursePagedTreeWidget *>(showTree(new CoursePagedTreeWidget, 300));
    tree->initTree();
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(-1, 9)), dateOf(dayAt(-2, 9)), dateOf(dayAt(-3, 9))}));
    QVERIFY(tree->loadingItemWidget());
    // Three day groups and the loading row, which stands at the end while another page can be
    // asked for.
    QCOMPARE(tree->topLevelItemCount(), 4);
    // History cards, under grey dots.
    QCOMPARE(tree->contentWidget(dateOf(dayAt(-1, 9)))->boxes().first()->objectName(),
             QStringLiteral("CourseInfoHistoryBoxWidget"));

    // The half second of delay leaves the tree in its loading state long enough for the checks up
    // to the second arrival at the end.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("history_page"),
                               pageReply(second, 2, 500));
    int pages = 0;
    // The context object of the connection. When it leaves the scope the connection ends, so the
    // lambda cannot run later on a counter that no longer exists; the holder outlives this test.
    QObject watch;
    connect(CoursePagedDataHolder::getInstance(), &CoursePagedDataHolder::dataModify, &watch,
            [&pages] { ++pages; });
    QScrollBar *bar = tree->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 100, kWaitMs);
    // The next page is asked for within 60 pixels of the end: at 61 nothing happens, at 60 loading
    // starts. This fixes the edge of the range from both sides.
    bar->setValue(bar->maximum() - 61);
    emit bar->sliderReleased();
    QVERIFY(!tree->isLoading());
    bar->setValue(bar->maximum() - 60);
    emit bar->sliderReleased();
    QVERIFY(tree->isLoading());
    QCOMPARE(tree->loadingItemWidget()->movie()->state(), QMovie::Running);
    // A second arrival while the page is on its way asks nothing.
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QTRY_COMPARE_WITH_TIMEOUT(pages, 1, kWaitMs);
    QCOMPARE(requests("history_page").size(), 1);

    QVERIFY(!tree->isLoading());
    QCOMPARE(groupDates(tree), (QStringList{dateOf(dayAt(-1, 9)), dateOf(dayAt(-2, 9)),
                                            dateOf(dayAt(-3, 9)), dateOf(dayAt(-5, 9))}));
    // The continued day shows all five of its courses in one group.
    QCOMPARE(tree->contentWidget(dateOf(dayAt(-3, 9)))->boxCount(), 5);
    QVERIFY(!tree->loadingItemWidget());
    // Again four items, but made up differently: the loading row went with the last page and the
    // new day -5 came.
    QCOMPARE(tree->topLevelItemCount(), 4);

    // Nothing is left to ask for.
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QTest::qWait(200);
    QCOMPARE(requests("history_page").size(), 1);
}

void tst_CourseCards::pagedTreeNetError()
{
    QList<CourseInfo> first;
    // i / 4 is an integer division: courses 0 to 3 fall on day -1, 4 to 7 on day -2, and 8 and 9
    // on day -3.
    for (int i = 0; i < 10; ++i)
        first << makeCourse(QStringLiteral("320200") + QString::number(i), dayAt(-1 - i / 4, 9));
    QVERIFY(loadHistory(first, 3));
    auto *tree = static_cast<CoursePagedTreeWidget *>(showTree(new CoursePagedTreeWidget, 300));
    tree->initTree();
    ScriptedReply broken = ScriptedReply::json("{}");
    // With the connection dropped the body does not matter; the tree sees a network error and not
    // an empty page.
    broken.dropConnection = true;
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("history_page"), broken);
    QSignalSpy errors(CoursePagedDataHolder::getInstance(), &CoursePagedDataHolder::netError);
    QScrollBar *bar = tree->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QVERIFY(errors.wait(kWaitMs));

    QVERIFY(!tree->isLoading());
    // The loading row goes after an error although pages are left. It is back once a later request
    // succeeds and there is still more to load, which is why this test announces three pages.
    QVERIFY(!tree->loadingItemWidget());
    QCOMPARE(toastTexts(tree), QStringList{QStringLiteral("加载课程失败，请检查网络")});

    // The next arrival at the end asks for the same page again.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("history_page"),
                               pageReply({makeCourse(QStringLiteral("3202100"), dayAt(-6, 9))}, 3));
    int pages = 0;
    QObject watch;
    connect(CoursePagedDataHolder::getInstance(), &CoursePagedDataHolder::dataModify, &watch,
            [&pages] { ++pages; });
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QVERIFY(tree->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(pages, 1, kWaitMs);
    const QList<RecordedRequest> asked = requests("history_page");
    QCOMPARE(asked.size(), 2);
    // The same offset in both requests shows that the failed page was not counted as loaded;
    // otherwise its courses would be skipped.
    QCOMPARE(QJsonDocument::fromJson(asked.at(1).body).object().value(QStringLiteral("offset")),
             QJsonDocument::fromJson(asked.at(0).body).object().value(QStringLiteral("offset")));
    // One page is left: the loading row is back.
    QVERIFY(tree->loadingItemWidget());
    QCOMPARE(groupDates(tree).last(), dateOf(dayAt(-6, 9)));
}

void tst_CourseCards::refreshEndsALostPageRequest()
{
    QList<CourseInfo> first;
    for (int i = 0; i < 10; ++i)
        first << makeCourse(QStringLiteral("320300") + QString::number(i), dayAt(-1 - i / 4, 9));
    QVERIFY(loadHistory(first, 2));
    auto *tree = static_cast<CoursePagedTreeWidget *>(showTree(new CoursePagedTreeWidget, 300));
    tree->initTree();
    m_room.service()->addRoute(
        QStringLiteral("POST"), coursePath("history_page"),
        pageReply({makeCourse(QStringLiteral("3203100"), dayAt(-6, 9))}, 2, 1500));
    QScrollBar *bar = tree->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QVERIFY(tree->isLoading());

    // The refresh drops the page request; its end frees the tree to ask again.
    QVERIFY(loadHistory(first, 2));
    QVERIFY(!tree->isLoading());
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    QVERIFY(tree->isLoading());
    // The dropped request and the new one. The count is waited for, because the tree is loading as
    // soon as it asks, before the service has recorded the request.
    QTRY_COMPARE_WITH_TIMEOUT(requests("history_page").size(), 2, kWaitMs);
}

void tst_CourseCards::searchTree()
{
    QList<CourseInfo> first;
    for (int i = 0; i < 10; ++i) {
        first << makeCourse(QStringLiteral("330100") + QString::number(i), dayAt(-1 - i / 4, 9),
                            QStringLiteral("数学") + QString::number(i));
    }
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("search_meta"),
                               pageReply(first, 2));
    auto *tree =
        static_cast<CoursePagedTreeWithFilter *>(showTree(new CoursePagedTreeWithFilter, 300));
    tree->initTree();
    // Without a keyword the search tree stays empty, even after initTree(), unlike the plain
    // history tree.
    QCOMPARE(tree->topLevelItemCount(), 0);
    QSignalSpy found(tree, &CoursePagedTreeWithFilter::filterResultChanged);
    tree->filter(QStringLiteral("数学"));
    QVERIFY(found.wait(kWaitMs));
    // Ten courses were found, but the signal says 3: it counts the days. The search goes to the
    // service, so the result is waited for here and not read at once.
    QCOMPARE(found.takeFirst().at(0).toInt(), 3);
    QCOMPARE(groupDates(tree),
             (QStringList{dateOf(dayAt(-1, 9)), dateOf(dayAt(-2, 9)), dateOf(dayAt(-3, 9))}));
    QVERIFY(tree->loadingItemWidget());

    // Dragging the scroll bar to the end asks for nothing; a wheel turn there does.
    m_room.service()->addRoute(
        QStringLiteral("POST"), coursePath("search_page"),
        pageReply({makeCourse(QStringLiteral("3301100"), dayAt(-4, 9), QStringLiteral("数学X"))}, 2,
                  1000));
    QScrollBar *bar = tree->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, kWaitMs);
    bar->setValue(bar->maximum());
    emit bar->sliderReleased();
    emit bar->sliderMoved(bar->maximum());
    QTest::qWait(100);
    QVERIFY(requests("search_page").isEmpty());
    // A wheel event at the lower end cannot move the bar further, so it is the turn itself that
    // asks for the next page.
    QWheelEvent wheel(QPointF(10, 10), tree->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    QVERIFY(tree->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(requests("search_page").size(), 1, kWaitMs);

    // Emptied while that page is on its way: nothing is sent, nothing comes back.
    m_room.service()->clearRequests();
    tree->filter(QString());
    QVERIFY(!tree->isLoading());
    QCOMPARE(tree->topLevelItemCount(), 0);
    // Longer than the one second by which the page is held back, so a late answer would have
    // arrived and put its courses into the emptied tree.
    QTest::qWait(1500);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(requests("search_meta").isEmpty());

    // A search without hits says 0 twice: no result, and the empty page.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("search_meta"), pageReply({}, 0));
    found.clear();
    tree->filter(QStringLiteral("无此课"));
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, kWaitMs);
    QCOMPARE(found.at(0).at(0).toInt(), 0);
    QCOMPARE(found.at(1).at(0).toInt(), 0);
    QCOMPARE(tree->topLevelItemCount(), 0);
}

// ---- What a person sees ----------------------------------------------------------

void tst_CourseCards::grabFutureDay()
{
    CourseInfo urgent = makeCourse(QStringLiteral("3401001"), dayAt(0, 23, 10),
                                   QStringLiteral("三年级数学：分数的初步认识"));
    urgent.invitationCode = QStringLiteral("305821");
    urgent.teacher.nick_name = QStringLiteral("王老师");
    urgent.teacher.photo_url = photoUrl();
    urgent.mate.net_path = QStringLiteral("/课件/第一课.pdf");
    CourseInfo own =
        makeCourse(QStringLiteral("3401002"), dayAt(0, 23, 30), QStringLiteral("英语口语练习"));
    own.host_phone = me();
    own.teacher.nick_name = QStringLiteral("王老师");
    own.teacher.photo_url = photoUrl();
    CourseInfo deck =
        makeCourse(QStringLiteral("3401003"), dayAt(0, 23, 50), QStringLiteral("科学实验课"));
    deck.host_phone = me();
    deck.invitationCode = QStringLiteral("417392");
    deck.mate.net_path = QStringLiteral("/课件/分数练习.pptx");
    CourseInfo tomorrow =
        makeCourse(QStringLiteral("3401004"), dayAt(1, 8, 30), QStringLiteral("语文阅读"));
    tomorrow.teacher.nick_name = QStringLiteral("李老师");
    QVERIFY(loadSchedule({urgent, own, deck, tomorrow}));
    // Sent before the tree is built, so the card has to take its urgent look from the record when
    // it is created and not from the signal.
    push(114, {{QStringLiteral("courseid"), urgent.course_id}});

    auto *tree = showTree(new CourseTreeWidget, 640);
    tree->initTree();
    QCOMPARE(tree->builtCount(), 2);
    // Cards come by day and then by time: 0 is the urgent course at 23:10, 1 the user's own at
    // 23:30, 2 the one with slides at 23:50, and 3 tomorrow's. The indices below depend on this
    // order.
    const QList<CourseInfoBoxWidget *> cards =
        tree->contentWidget(dateOf(urgent.course_time))->boxes() +
        tree->contentWidget(dateOf(tomorrow.course_time))->boxes();
    QCOMPARE(cards.size(), 4);
    // The teachers' photos arrive into the temporary folder.
    const QString photoFile = UserConfig::UrlToLocalPath(QUrl(photoUrl()));
    // The file shows that the download is complete; the pause after it gives the cards time to
    // draw the photo before the picture is taken.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(photoFile), kWaitMs);
    QTest::qWait(300);
    // One card is hovered so that the picture also shows the mask with its enter button.
    hover(cards.at(2)->upper(), true);
    QTest::qWait(100);

    for (const CourseInfoBoxWidget *card : cards) {
        const auto labels = card->findChildren<QLabel *>();
        for (const QLabel *shown : labels) {
            // Labels that are hidden or have no text, such as those with just an image, have
            // nothing to measure.
            if (!shown->isVisible() || shown->text().isEmpty())
                continue;
            QVERIFY2(shownWhole(shown, card), qPrintable(shown->text()));
            QVERIFY2(drawnWithRealGlyphs(shown, shown->text()), qPrintable(shown->text()));
        }
        const QPushButton *cw = card->bottom()->coursewareButton();
        QVERIFY2(buttonShowsWhole(cw, card), qPrintable(cw->text()));
        QVERIFY(drawnWithRealGlyphs(cw, cw->text()));
    }
    const QImage image = tree->grab().toImage();
    saveGrab(image, QStringLiteral("coursetree-future.png"));
    // The urgent card's upper part is blue, the others white.
    const QPoint urgentTop = cards.at(0)->mapTo(tree, QPoint(135, 3));
    const QPoint ownTop = cards.at(1)->mapTo(tree, QPoint(135, 3));
    QCOMPARE(image.pixelColor(urgentTop), QColor(0x33, 0x81, 0xFF));
    QCOMPARE(image.pixelColor(ownTop), QColor(Qt::white));
}

void tst_CourseCards::grabHistoryDay()
{
    CourseInfo recorded = makeCourse(QStringLiteral("3402001"), dayAt(-1, 10),
                                     QStringLiteral("三年级数学：分数的初步认识"));
    recorded.host_uid = myUid();
    recorded.teacher.nick_name = QStringLiteral("王老师");
    recorded.teacher.photo_url = photoUrl();
    recorded.isrecord = 1;
    recorded.recordurl = QStringLiteral("https://cdn.example/replays/2001003.rec");
    recorded.record_dura = 45 * 60000;
    recorded.class_member_cnt = 3;
    recorded.on_course_cnt = 2;
    CourseInfo plain = makeCourse(QStringLiteral("3402002"), dayAt(-1, 8),
                                  QStringLiteral("一节很长名字的英语口语练习与听力训练课"));
    plain.teacher.nick_name = QStringLiteral("李老师");
    plain.duration = 1800;
    QList<CourseInfo> first{recorded, plain};
    // Eight more courses bring the page to ten, at hours 9 to 16 on another day, so the day being
    // looked at keeps its two cards.
    for (int i = 0; i < 8; ++i)
        first << makeCourse(QStringLiteral("340210") + QString::number(i), dayAt(-3, 9 + i));
    QVERIFY(loadHistory(first, 2));

    auto *tree = static_cast<CoursePagedTreeWidget *>(showTree(new CoursePagedTreeWidget, 640));
    tree->initTree();
    tree->scrollToBottom();
    const QList<CourseInfoBoxWidget *> cards =
        tree->contentWidget(dateOf(recorded.course_time))->boxes();
    QCOMPARE(cards.size(), 2);
    const QString photoFile = UserConfig::UrlToLocalPath(QUrl(photoUrl()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(photoFile), kWaitMs);
    // Back to the top, so the day whose cards are checked is inside the picture.
    tree->scrollToTop();
    QTest::qWait(300);
    // The second card has no recording but is not marked as over, so it still gets a mask and the
    // picture shows the replay button.
    hover(cards.at(1)->upper(), true);
    QTest::qWait(100);

    for (const CourseInfoBoxWidget *card : cards) {
        const auto labels = card->findChildren<QLabel *>();
        for (const QLabel *shown : labels) {
            if (!shown->isVisible() || shown->text().isEmpty())
                continue;
            QVERIFY2(shownWhole(shown, card), qPrintable(shown->text()));
            QVERIFY2(drawnWithRealGlyphs(shown, shown->text()), qPrintable(shown->text()));
        }
    }
    const QPushButton *rate = cards.at(0)->bottom()->secondButton();
    QCOMPARE(rate->text(), QStringLiteral("到课率  66%"));
    // The attendance text is a button and not a label, so the loop above passes it by and it is
    // checked on its own.
    QVERIFY(buttonShowsWhole(rate, cards.at(0)));
    QVERIFY(drawnWithRealGlyphs(rate, rate->text()));
    saveGrab(tree->grab().toImage(), QStringLiteral("coursetree-history.png"));
}

// Creates the application object, runs the test class and returns the result as the exit code. The
// moc include has to follow because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(tst_CourseCards)
#include "tst_coursecards.moc"
