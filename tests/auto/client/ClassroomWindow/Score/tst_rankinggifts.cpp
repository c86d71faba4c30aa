// The praise ranking window and the teacher's gift table, in a room on the room fixture.
// The gift table is driven through the operations its controller calls; `GiftController`
// below wires the dialog and the manager as that controller does.

#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingDownloadSequence.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingTableDelegate.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingTableModel.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingTableView.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingWidget.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Score/ScoreUserGiftInfoItem.h"
#include "ClassroomWindow/Score/ScoreUserGiftInfoManager.h"
#include "ClassroomWindow/Score/ScoreUserGiftTableModel.h"
#include "ClassroomWindow/Score/ScoreUserGiftTableView.h"
#include "ClassroomWindow/Score/ScoreUserGiftWidget.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "UserConfig.h"

#include "DemoState.h"
#include "LocalService.h"
#include "RoomFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;
using Item = LS::ScoreUserGiftInfoItem;
using Praises = QMap<uint, int>;

namespace {

// Used as the route prefix and as the length cut from a recorded path, so "/pics/a.png" becomes
// "a.png", the key in Script::pictures. picUrl() writes the same folder as "pics/" behind the base
// address; both have to change together.
const QString kPics = QStringLiteral("/pics/");
const QString kGiftInfoPath = QStringLiteral("/api/v1/score/get_class_member_score_gift_info");
const QString kTipsPath = QStringLiteral("/api/v1/score/send_choose_score_gift_tips");
const QString kCardPath = QStringLiteral("/api/v1/score/teacher_commit_course_score_reward");
const QString kProfilePath = QStringLiteral("/api/v1/user/get_user_info");

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

// Draws on a filled image, because a QImage made from a size alone starts with undefined pixels.
// The width of 96 is what queueKeepsOrderOneAtATime() looks for when it decodes a downloaded file.
QByteArray pngOf(const QColor &colour)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(30, 18, 36, 36));
    painter.drawEllipse(QRect(14, 60, 68, 60));
    // Painting has to be finished before the image is encoded below. The buffer writes straight
    // into `bytes`, so the array is complete once save() returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A body that is not a JSON object gives an empty object. Reading a key from it then yields an
// empty array or string, so a bad request shows up as a failed comparison in the test.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Searches the whole subtree of `parent` and takes the first label in each toast, whether the
// toast is visible or not. A toast without a label adds nothing, so an empty list means that no
// labelled toast exists at that moment.
QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Builds the answer entry for one member as the manager receives it. The gift id follows the name:
// an empty name gives id 0, so "no gift" is consistent in both fields, and "铅笔" gives id 1.
UserGiftInfo giftInfo(uint uid, const char *name, const char *gift = "", bool maxPeriod = false)
{
    UserGiftInfo info;
    info.uid = uid;
    info.mem_name = QString::fromUtf8(name);
    info.gift_name = QString::fromUtf8(gift);
    info.gift_id = info.gift_name.isEmpty() ? 0 : 1;
    info.is_get_max_period_gift = maxPeriod;
    return info;
}

// What the score, profile and picture routes answer; the routes run on the service's
// thread.
struct Script
{
    // The defaults are the answer for a name that no test registered: QHash::value() returns a
    // default Picture, hence a 404 without delay.
    struct Picture
    {
        int status = 404;
        int delayMs = 0;
        QByteArray bytes;
    };

    // Held by the routes while they read and by the tests while they write. It is not recursive,
    // so a test must release it before calling setPicture() or setGiftTable(), which lock it
    // themselves; otherwise the test thread would block on its own lock.
    QMutex mutex;
    QHash<uint, QPair<QString, QString>> profiles; // uid -> nick name, photo path below /pics/
    QHash<QString, Picture> pictures;              // name below /pics/
    QJsonArray giftInfos;
    bool canSendScore = false;
    qint64 leftTime = 0;
    // Number of 503 answers still to give on the gift state route. Each request uses up one, so 1
    // means that the first request fails and the second gets the table.
    int giftInfoFailures = 0;
    // Compared with the first uid of a request only. A request for several students is refused or
    // accepted as a whole by that one.
    QSet<uint> failingReminders;
    // Milliseconds by uid, again looked up with the first uid of the request. A uid without an
    // entry is answered without delay.
    QHash<uint, int> reminderDelays;
};

// The part of the teacher's controller that the gift dialog needs: the class's gift
// state, opening the reward, the reminders and the repeated state request.
class GiftController : public QObject
{
public:
    // The manager and the client are children of this object, while the dialog is handed the
    // window as its parent, so the dialog has a separate end in the destructor. The connections
    // use function pointers and lambdas, which is why this class works without Q_OBJECT.
    GiftController(const QString &courseId, QWidget *parent)
        : m_courseId(courseId)
        , manager(new ScoreUserGiftInfoManager(this))
        , client(new ScoreHttpHelper(this))
        , dialog(new ScoreUserGiftWidget(parent))
    {
        // The manager has to take the answer first: the dialog is then filled from the manager's
        // items and from its verdict whether anybody has a gift. In the other order the dialog
        // would show the state of the previous answer.
        connect(client, &ScoreHttpHelper::getUserGiftInfoResp, this,
                [this](GetUserGiftInfoResponse &resp) {
                    manager->setData(resp);
                    dialog->init(manager->getAllItems(), manager->isNobodyChoosed(),
                                 resp.left_time);
                });
        // A failed request is only counted. The dialog is deliberately not filled, which leaves it
        // in the state that shownAgainBeforeInitAsksForState() starts from.
        connect(client, &ScoreHttpHelper::getUserGiftInfoNetError, this,
                [this] { ++stateFailures; });
        // Both sides have to hear of a successful opening: the dialog for its button, which then
        // reads "发奖卡", and the manager for the students, whose items go from none to choosing.
        connect(client, &ScoreHttpHelper::distributeScoreTipsResp, this, [this] {
            dialog->onDistributeTipsFinished();
            manager->onOpenRewardFinished();
        });
        connect(client, &ScoreHttpHelper::distributeScoreTipsNetError, dialog,
                &ScoreUserGiftWidget::onDistributeTipsNetError);
        // The list is taken when the signal arrives, so it reflects who is in class without a gift
        // at the click, not at the time the table was loaded.
        connect(dialog, &ScoreUserGiftWidget::distributeTips, this, [this] {
            client->distributeScoreTips(m_courseId, manager->getAllNeedDistributeTips());
        });
        // The next three connections carry one student's reminder by uid: sending moves the item
        // from remindable (3) to waiting (2), success moves it on to choosing (4), and failure
        // takes it back to remindable (3).
        connect(dialog, &ScoreUserGiftWidget::waitRemindResponse, manager,
                &ScoreUserGiftInfoManager::onUIDWaitRemindResponse);
        connect(dialog, &ScoreUserGiftWidget::remindRewardFinished, manager,
                &ScoreUserGiftInfoManager::onRemindChoiceFinished);
        connect(dialog, &ScoreUserGiftWidget::remindNetError, manager,
                &ScoreUserGiftInfoManager::onUIDRemindNetError);
        // Closes the loop for a dialog that lacks its state: its signal starts a new request, and
        // the answer comes back through the first connection above.
        connect(dialog, &ScoreUserGiftWidget::classGiftStateNeeded, this,
                &GiftController::requestState);
    }
    // Runs before QObject's own destructor deletes the children, so the dialog goes while the
    // manager's items it was given still exist. The window passed as parent must outlive this
    // object, or the pointer would already be gone here; the tests keep to that by making the
    // controller a local variable.
    ~GiftController() override { delete dialog; }

    void requestState() { client->getClassMemberGiftInfo(m_courseId); }

    QString m_courseId;
    ScoreUserGiftInfoManager *manager;
    ScoreHttpHelper *client;
    ScoreUserGiftWidget *dialog;
    int stateFailures = 0;
};

} // namespace

// One service and one script serve the whole run, while the window belongs to a single test. A
// test enters the room, adds participants, opens the classroom and then builds the widget under
// test; cleanup() undoes this after each test and each data row. Gift tests that need only the
// manager skip the window, and the download tests skip the room entry as well.
class tst_RankingGifts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    // Ranking.
    void ranksAndOrder_data();
    void ranksAndOrder();
    void allZeroShowsEmptyState();
    void unknownUserFetchedAtNextShow();
    void praiseBeforeStateIsKept();
    void closeButtonOnlyForTeacher_data();
    void closeButtonOnlyForTeacher();
    void cachedPictureNotFetchedAgain();
    void queueKeepsOrderOneAtATime();
    void failingAddressDoesNotStall();

    // Gift table.
    void initialStates();
    void stateTransitions_data();
    void stateTransitions();
    void openRewardThenSendCards();
    void presenceAndReminders();
    void countdown();
    void shownAgainBeforeInitAsksForState();

    void grabRankingAndGiftTable();

private:
    void openClassroom();
    // Participants in the room with those praises in the course service and the strip.
    void setPraises(const Praises &praises);
    // Relies on the base address ending in a slash. The result is also the input for
    // UserConfig::UrlToLocalPath(), so a test gets the local file of a picture from the same text
    // that the queue was given.
    QString picUrl(const QString &name) const { return m_room.baseUrl() + "pics/" + name; }
    void setPicture(const QString &name, int status, int delayMs = 0, const QColor &c = Qt::gray);
    QList<RecordedRequest> requestsTo(const QString &path) const;
    QStringList pictureRequests() const;
    void waitForRanking(PraiseRankingWidget *window);
    void setGiftTable(const QJsonArray &infos, bool canSend = true, qint64 leftTime = 0);
    QJsonObject giftJson(uint uid, const char *name, const char *gift = "");
    QString stateText(ScoreUserGiftWidget *dialog, uint uid) const;

    // Declared first and so destroyed last: the window, which is built on the running room, goes
    // before it.
    RoomFixture m_room;
    // Shared with the route handlers, each of which holds its own reference. The script therefore
    // stays valid for a handler even when this object's reference is gone.
    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    std::unique_ptr<ClassroomWindow> m_window;
    // Owned by m_window and found in openClassroom(). It is valid only until cleanup() destroys
    // the window.
    CameraView *m_strip = nullptr;
};

// Starts the service and installs the routes once for all tests. The routes hold no answers of
// their own; they look into the script at each request, so a test changes an answer by changing
// the script.
void tst_RankingGifts::initTestCase()
{
    QVERIFY(m_room.start());
    // The skin is set on the application before any widget exists, so the sizes, positions and
    // grabbed pictures that the tests check are those of the styled widgets.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));

    // A local copy lets the lambdas capture the shared pointer itself rather than `this`, so that
    // the handlers do not depend on the test object.
    const std::shared_ptr<Script> script = m_script;
    const QString pics = m_room.baseUrl() + "pics/";
    Test::LocalService *service = m_room.service();
    service->addPrefixHandler("GET", kPics, [script](const RecordedRequest &request) {
        QMutexLocker lock(&script->mutex);
        const Script::Picture picture = script->pictures.value(request.path.mid(kPics.size()));
        // Starts as the answer for a failure and keeps the picture's own status. Only status 200
        // swaps in the PNG bytes and their type, so a picture set to 404 sends the text "missing".
        ScriptedReply reply = ScriptedReply::text("missing", picture.status);
        if (picture.status == 200) {
            reply.body = picture.bytes;
            reply.setHeader("Content-Type", "image/png");
        }
        // The delay travels with the reply instead of being slept here, where it would hold the
        // mutex and block the test thread and the other routes.
        reply.delayMs = picture.delayMs;
        return reply;
    });
    service->addHandler("POST", kProfilePath, [script, pics](const RecordedRequest &request) {
        QMutexLocker lock(&script->mutex);
        QJsonArray infos;
        for (const QJsonValue &uid : bodyOf(request).value("uids").toArray()) {
            const auto it = script->profiles.constFind(uint(uid.toDouble()));
            // An unknown uid is left out while the reply still reports code 0. This is how uid 10
            // in ranksAndOrder() ends up without a profile and keeps its room name.
            if (it == script->profiles.constEnd())
                continue;
            infos.append(QJsonObject{{"uid", uid.toDouble()},
                                     {"nick_name", it->first},
                                     {"photo_url", QString(pics + it->second)}});
        }
        return ScriptedReply::json(
            QJsonDocument(QJsonObject{{"code", 0}, {"infos", infos}}).toJson());
    });
    service->addHandler("POST", kGiftInfoPath, [script](const RecordedRequest &) {
        QMutexLocker lock(&script->mutex);
        // The failure is counted down under the lock, in the same step that decides the answer, so
        // one scripted failure spoils exactly one request.
        if (script->giftInfoFailures > 0) {
            --script->giftInfoFailures;
            return ScriptedReply::text("busy", 503);
        }
        return ScriptedReply::json(
            QJsonDocument(QJsonObject{{"code", 0},
                                      {"msg", ""},
                                      {"infos", script->giftInfos},
                                      {"can_send_score", script->canSendScore},
                                      {"left_time", script->leftTime}})
                .toJson());
    });
    service->addHandler("POST", kTipsPath, [script](const RecordedRequest &request) {
        QMutexLocker lock(&script->mutex);
        const QJsonArray uids = bodyOf(request).value("stu_uids").toArray();
        // A reminder carries one student and an opening carries several; only the first decides
        // here. For [10002, 10004] the refusal and the delay of 10002 apply to the whole request,
        // and an empty list is looked up as uid 0.
        const uint first = uids.isEmpty() ? 0 : uint(uids.first().toDouble());
        // A refusal is told by the code in the JSON body, here 30 instead of 0. The client side
        // has to treat that as a failure too, which presenceAndReminders() checks by waiting for
        // the student to become remindable again.
        ScriptedReply reply = ScriptedReply::json(script->failingReminders.contains(first)
                                                      ? R"({"code":30,"msg":"refused"})"
                                                      : R"({"code":0,"msg":""})");
        reply.delayMs = script->reminderDelays.value(first);
        return reply;
    });
}

// The window goes first, while the room is still entered, and the strip pointer is dropped with
// it. Then each script field returns to its default, because the script outlives the test; a field
// added to Script needs its reset here, or one test's answers would leak into the next.
void tst_RankingGifts::cleanup()
{
    m_window.reset();
    m_strip = nullptr;
    m_room.leave();
    QMutexLocker lock(&m_script->mutex);
    m_script->profiles.clear();
    m_script->pictures.clear();
    m_script->giftInfos = QJsonArray();
    m_script->canSendScore = false;
    m_script->leftTime = 0;
    m_script->giftInfoFailures = 0;
    m_script->failingReminders.clear();
    m_script->reminderDelays.clear();
}

void tst_RankingGifts::cleanupTestCase()
{
    m_room.stop();
}

// Call it after enter() and after adding the participants who should be there from the start,
// since the room is settled before the window is built. The strip exists only after
// createCameraView(), so the search for it has to follow that call.
void tst_RankingGifts::openClassroom()
{
    m_room.settle();
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = LS::Test::kDemoTeacher.uid;
    course.isallowgood = true;
    m_window->UpdateCourseInfo(course);
    m_window->createCameraView();
    m_strip = m_window->findChild<CameraView *>();
    QVERIFY(m_strip);
    m_window->resize(900, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Forgets the requests made while opening, so that the counts a test checks afterwards, such
    // as one profile request, start from zero.
    m_room.service()->clearRequests();
}

// Sets the same counts in two places: the course service, which answers the ranking window's
// request, and the strip, which counts later praises on from there. If only one were set, a praise
// would continue from a different number than the ranking shows.
void tst_RankingGifts::setPraises(const Praises &praises)
{
    {
        // The inner scope gives the service's lock back before the strip is called, so nothing on
        // the client side runs while the service is held up.
        QMutexLocker lock(&m_room.demo()->lock);
        m_room.demo()->course(m_room.courseId())->praises = praises;
    }
    // As the classroom hands the entry's praise state to the strip.
    GetPraiseResponse state;
    state.total = 100;
    // QMap walks its keys in ascending order, so the strip receives uids 10, 20, 30 whatever order
    // a test wrote them in. The order by count that the tests expect must come from the ranking
    // itself.
    for (auto it = praises.constBegin(); it != praises.constEnd(); ++it)
        state.praises.append({qint32(it.key()), it.value()});
    m_strip->SetPraiseResponse(&state);
}

// Registering a name again replaces its earlier answer. The colour matters only for status 200;
// any other status gets no bytes.
void tst_RankingGifts::setPicture(const QString &name, int status, int delayMs, const QColor &c)
{
    QMutexLocker lock(&m_script->mutex);
    m_script->pictures.insert(name, {status, delayMs, status == 200 ? pngOf(c) : QByteArray()});
}

QList<RecordedRequest> tst_RankingGifts::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_room.service()->requests()) {
        if (request.path == path)
            found << request;
    }
    return found;
}

// Keeps the recorded order and repeated names, so one comparison with a list checks which pictures
// were fetched, in what order and how often.
QStringList tst_RankingGifts::pictureRequests() const
{
    QStringList names;
    for (const RecordedRequest &request : m_room.service()->requests()) {
        if (request.path.startsWith(kPics))
            names << request.path.mid(kPics.size());
    }
    return names;
}

// Waits for the reply to the praise request that the window makes when it is built. It has to be
// called right after the construction, before events are processed: the spy sees only resets that
// happen after its own creation, and a reset missed earlier would end in the timeout of 5 seconds.
void tst_RankingGifts::waitForRanking(PraiseRankingWidget *window)
{
    QSignalSpy reset(window->tableView()->rankingModel(), &QAbstractItemModel::modelReset);
    QVERIFY(reset.wait(5000));
}

// ---- Ranking ----

void tst_RankingGifts::ranksAndOrder_data()
{
    QTest::addColumn<Praises>("praises");
    QTest::addColumn<QList<uint>>("order");
    QTest::addColumn<QList<int>>("ranks");

    // Equal counts share a rank and the next count gets the next number, so 5, 5, 3 gives 1, 1, 2
    // and not 1, 1, 3. Among equals the lower uid comes first, hence 20 before 30.
    QTest::newRow("5, 5, 3") << Praises{{30, 5}, {20, 5}, {10, 3}} << QList<uint>{20, 30, 10}
                             << QList<int>{1, 1, 2};
    // Counts 5, 5, 3, 2, 1 have four distinct values, so the fifth row reaches rank 4, the first
    // one without a medal. Without this row the number text would go untested.
    QTest::newRow("fourth distinct count")
        << Praises{{30, 5}, {20, 5}, {10, 3}, {40, 2}, {50, 1}} << QList<uint>{20, 30, 10, 40, 50}
        << QList<int>{1, 1, 2, 3, 4};
    QTest::newRow("zero praise makes no row")
        << Praises{{30, 2}, {20, 0}, {10, 7}} << QList<uint>{10, 30} << QList<int>{1, 2};
}

void tst_RankingGifts::ranksAndOrder()
{
    QFETCH(Praises, praises);
    QFETCH(QList<uint>, order);
    QFETCH(QList<int>, ranks);

    QVERIFY(m_room.enter(9));
    const QMap<uint, QString> names{
        {10, "张三"}, {20, "李四"}, {30, "王五"}, {40, "赵六"}, {50, "孙七"}};
    // All five names enter the room in each data row, also those without praise, so a row in the
    // table can be explained only by a praise count and not by presence.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        m_room.participant(it.key(), 6, it.value().toStdString());
    {
        // Uid 10 has no profile: it keeps the room's name.
        QMutexLocker lock(&m_script->mutex);
        // "none.png" is not registered, so the avatar requests get a 404 and only the nick names
        // take part in this test.
        for (uint uid : {20u, 30u, 40u, 50u})
            m_script->profiles.insert(uid, {"昵称" + QString::number(uid), "none.png"});
    }
    openClassroom();
    setPraises(praises);

    PraiseRankingWidget window(m_window.get());
    waitForRanking(&window);
    QAbstractItemModel *table = window.tableView()->model();
    QCOMPARE(table->rowCount(), order.size());
    // The profiles' nick names replace the room's names; uid 10 keeps its room name.
    const auto shownNames = [table] {
        // Collects the names anew at each call. The nick names arrive with a second answer after
        // the model's reset, so the comparison below has to repeat until they have replaced the
        // room's names.
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->index(row, PraiseRankingTableModel::NameColumn).data().toString();
        return shown;
    };
    QStringList expectedNames;
    for (uint uid : order)
        expectedNames << (uid == 10 ? QString("张三") : "昵称" + QString::number(uid));
    QTRY_COMPARE(shownNames(), expectedNames);

    for (int row = 0; row < order.size(); ++row) {
        const uint uid = order[row];
        const QModelIndex rankCell = table->index(row, PraiseRankingTableModel::RankColumn);
        QCOMPARE(table->index(row, 0).data(PraiseRankingTableModel::UidRole).toUInt(), uid);
        QCOMPARE(rankCell.data(PraiseRankingTableModel::RankRole).toInt(), ranks[row]);
        QCOMPARE(table->index(row, PraiseRankingTableModel::CountColumn).data().toInt(),
                 praises.value(uid));
        QCOMPARE(table->index(row, PraiseRankingTableModel::WordsColumn).data().toString(),
                 QString("点赞数"));
        // The first three ranks get a medal, the others their number as text.
        const bool medal = ranks[row] <= 3;
        QCOMPARE(PraiseRankingTableDelegate::getImgPathByRole(ranks[row]).isEmpty(), !medal);
        // A medal row has no text, which leaves the cell to the picture. The other rows are
        // right-aligned, and the four trailing spaces in their text keep the number away from the
        // cell's edge.
        QCOMPARE(rankCell.data().toString(),
                 medal ? QString() : QString::number(ranks[row]) + "    ");
        if (!medal) {
            QCOMPARE(rankCell.data(Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignRight | Qt::AlignVCenter));
        }
    }
    QCOMPARE(PraiseRankingTableDelegate::getImgPathByRole(1),
             QString(":/Image/PraiseRanking/icon_first.png"));
    QCOMPARE(PraiseRankingTableDelegate::getImgPathByRole(2),
             QString(":/Image/PraiseRanking/icon_second.png"));

    // Later praises move rows and ranks; one profile request covered the reply's rows.
    bridge()->GivePraise(order.last());
    bridge()->GivePraise(order.last());
    bridge()->GivePraise(order.last());
    const int count = praises.value(order.last()) + 3;
    QCOMPARE(m_strip->praiseCount(order.last()), count);
    QCOMPARE(table->index(0, PraiseRankingTableModel::CountColumn).data().toInt(),
             qMax(count, praises.value(order.first())));
    QCOMPARE(requestsTo(kProfilePath).size(), 1);
}

void tst_RankingGifts::allZeroShowsEmptyState()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(20, 6, "李四");
    openClassroom();
    // Two entries with count 0 differ from an empty reply: the model is reset by real data and
    // must still come out without rows. Uid 30 is not in the room either.
    setPraises({{20, 0}, {30, 0}});

    PraiseRankingWidget window(m_window.get());
    waitForRanking(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.tableView()->model()->rowCount(), 0);
    auto *text = window.tableView()->findChild<QLabel *>("PraiseRankingTableView_emptyText");
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), QString("还没有人被点过赞"));
    QCOMPARE(text->pos(), QPoint(143, 300));
    QVERIFY(text->geometry().right() < window.tableView()->width());
    // Saving a picture does not create folders, so the grab directory is made first; mkpath() also
    // succeeds when it already exists.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(window.grab().save(QStringLiteral(LS_GRAB_DIR "/praise-ranking-empty.png")));
    // Without rows there is nobody to look up, so no profile request may go out, although the
    // window has been shown.
    QVERIFY(requestsTo(kProfilePath).isEmpty());

    // The first praise fills the table and takes the empty state away.
    bridge()->GivePraise(20);
    QCOMPARE(window.tableView()->model()->rowCount(), 1);
    QVERIFY(!text->isVisible());
}

// Uid 99 is neither in the room nor in the class's praise state, so its name can come only from
// the profile service. The praise makes the row at once with a placeholder name, and the lookup
// waits until the window is shown.
void tst_RankingGifts::unknownUserFetchedAtNextShow()
{
    QVERIFY(m_room.enter(9));
    {
        QMutexLocker lock(&m_script->mutex);
        m_script->profiles.insert(99, {"新同学", "99.png"});
    }
    openClassroom();
    setPraises({});

    PraiseRankingWidget window(m_window.get());
    waitForRanking(&window);
    bridge()->GivePraise(99);
    QAbstractItemModel *table = window.tableView()->model();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->index(0, PraiseRankingTableModel::NameColumn).data().toString(),
             QString("未知用户"));
    QCOMPARE(table->index(0, PraiseRankingTableModel::CountColumn).data().toInt(), 1);
    // The check below is for something that must not happen, so it needs time in which a wrong
    // request could reach the service.
    QTest::qWait(200);
    QVERIFY(requestsTo(kProfilePath).isEmpty()); // never shown yet

    window.show();
    QTRY_COMPARE(requestsTo(kProfilePath).size(), 1);
    // The request must name the unknown uid alone, and the answer has to fill the existing row in
    // place, both name and avatar address.
    QCOMPARE(bodyOf(requestsTo(kProfilePath).first()).value("uids").toArray(), QJsonArray{99});
    QTRY_COMPARE(table->index(0, PraiseRankingTableModel::NameColumn).data().toString(),
                 QString("新同学"));
    QCOMPARE(table->index(0, 0).data(PraiseRankingTableModel::AvatarUrlRole).toString(),
             picUrl("99.png"));
}

// The room's praises may come before the class's praise state that the window asked for:
// the counts the strip reported win over the older state.
void tst_RankingGifts::praiseBeforeStateIsKept()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(30, 6, "王五");
    m_room.participant(77, 6, "钱八");
    openClassroom();
    setPraises({{30, 5}, {10, 2}});

    // Events are not processed between here and the wait, so the reply cannot arrive before the
    // two praises; that fixes the order the test is about. The spy has to exist before the first
    // praise, because both praises count among the resets.
    PraiseRankingWidget window(m_window.get());
    QSignalSpy reset(window.tableView()->rankingModel(), &QAbstractItemModel::modelReset);
    bridge()->GivePraise(30); // before the reply: the strip counts 6
    bridge()->GivePraise(77);
    QTRY_COMPARE(reset.size(), 3); // the two rows of the praises, then the reply
    QAbstractItemModel *table = window.tableView()->model();
    QCOMPARE(table->rowCount(), 3);
    Praises counts;
    for (int row = 0; row < table->rowCount(); ++row)
        counts.insert(table->index(row, 0).data(PraiseRankingTableModel::UidRole).toUInt(),
                      table->index(row, PraiseRankingTableModel::CountColumn).data().toInt());
    // Each entry takes a different path: uid 30 keeps the strip's 6 over the reply's 5, uid 10
    // comes from the reply alone, and uid 77 stays although the reply does not contain it.
    QCOMPARE(counts, (Praises{{30, 6}, {10, 2}, {77, 1}}));
    // Uid 77 has the lowest count and so the last row. It is in the room, and its name comes from
    // there instead of the placeholder for unknown users.
    QCOMPARE(table->index(2, PraiseRankingTableModel::NameColumn).data().toString(),
             QString("钱八"));
}

void tst_RankingGifts::closeButtonOnlyForTeacher_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("teacher") << 9 << true;
    QTest::newRow("student") << 6 << false;
}

void tst_RankingGifts::closeButtonOnlyForTeacher()
{
    QFETCH(int, role);
    QFETCH(bool, closeButton);
    QVERIFY(m_room.enter(role));
    openClassroom();
    // The button is decided by the own role while the window is built, so neither the praise reply
    // nor a showing is needed. The size is checked for both roles because it must not depend on
    // the button.
    PraiseRankingWidget window(m_window.get());
    QCOMPARE(window.findChild<QPushButton *>("CommonWndCloseBtnMac") != nullptr, closeButton);
    QCOMPARE(window.size(), QSize(410, 558));
}

void tst_RankingGifts::cachedPictureNotFetchedAgain()
{
    // The service could deliver this picture as well, so a wrong download would succeed unnoticed.
    // Only the empty list of picture requests proves that the local file was used.
    setPicture("cached.png", 200);
    const QString url = picUrl("cached.png");
    const QString path = UserConfig::UrlToLocalPath(QUrl(url));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pngOf(Qt::red));
    file.close();
    m_room.service()->clearRequests();

    PraiseRankingDownloadSequence queue;
    QSignalSpy done(&queue, &PraiseRankingDownloadSequence::taskFinished);
    queue.addDownloadUrls({url});
    // Checked without waiting: for a file that is already there, taskFinished comes from within
    // addDownloadUrls(). A caller must therefore be connected before it adds addresses.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toString(), path);
    QTest::qWait(100);
    QVERIFY(pictureRequests().isEmpty());
    // The file would otherwise stay on disk and be taken as cached in a later run. The other
    // download tests remove theirs for the same reason, as they count on real requests.
    QFile::remove(path);
}

void tst_RankingGifts::queueKeepsOrderOneAtATime()
{
    setPicture("slow.png", 200, 600, Qt::blue);
    for (const char *name : {"a.png", "b.png", "c.png"})
        setPicture(name, 200, 0, Qt::green);
    m_room.service()->clearRequests();

    PraiseRankingDownloadSequence queue;
    QStringList finished;
    QList<QStringList> requestedAtEachEnd;
    // Takes a snapshot of the requests at each finish. If the queue sent everything at once, the
    // first snapshot would already hold four names; one at a time, the snapshots hold 1, 2, 3 and
    // 4.
    connect(&queue, &PraiseRankingDownloadSequence::taskFinished, this, [&](const QString &path) {
        finished << path;
        requestedAtEachEnd << pictureRequests();
    });
    queue.addDownloadUrls({picUrl("slow.png")});
    // The other three are added only once the slow picture is under way. With its delay of 600 ms
    // it is still running then, so this covers adding to a busy queue and not just a list handed
    // over in one call.
    QTRY_COMPARE(pictureRequests(), QStringList{"slow.png"});
    queue.addDownloadUrls({picUrl("a.png"), picUrl("b.png"), picUrl("c.png")});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4, 10000);

    QStringList expected;
    for (const char *name : {"slow.png", "a.png", "b.png", "c.png"})
        expected << UserConfig::UrlToLocalPath(QUrl(picUrl(name)));
    QCOMPARE(finished, expected);
    QCOMPARE(pictureRequests(), (QStringList{"slow.png", "a.png", "b.png", "c.png"}));
    // Each address was asked for only after the one before it had arrived.
    for (int i = 0; i < requestedAtEachEnd.size(); ++i)
        QCOMPARE(requestedAtEachEnd[i].size(), i + 1);
    for (const QString &path : expected) {
        // Decoding the file shows that the whole PNG was written before the finish was reported,
        // not merely that a file of that name exists.
        QVERIFY(QImage(path).width() == 96);
        QFile::remove(path);
    }
}

void tst_RankingGifts::failingAddressDoesNotStall()
{
    setPicture("missing.png", 404);
    setPicture("after.png", 200);
    m_room.service()->clearRequests();

    PraiseRankingDownloadSequence queue;
    QSignalSpy done(&queue, &PraiseRankingDownloadSequence::taskFinished);
    // The failing address stands first, so the second can finish only if the queue moves on after
    // the 404. One signal for two addresses shows that a failure is passed over silently, and no
    // file may be left that would later count as cached.
    queue.addDownloadUrls({picUrl("missing.png"), picUrl("after.png")});
    QVERIFY(done.wait(5000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toString(),
             UserConfig::UrlToLocalPath(QUrl(picUrl("after.png"))));
    QCOMPARE(pictureRequests(), (QStringList{"missing.png", "after.png"}));
    QVERIFY(!QFile::exists(UserConfig::UrlToLocalPath(QUrl(picUrl("missing.png")))));
    QFile::remove(done.first().first().toString());
}

// ---- Gift table ----

QJsonObject tst_RankingGifts::giftJson(uint uid, const char *name, const char *gift)
{
    return QJsonObject{{"gift_id", QString(gift).isEmpty() ? 0 : 2},
                       {"gift_name", QString::fromUtf8(gift)},
                       {"gift_url", ""},
                       {"mem_name", QString::fromUtf8(name)},
                       {"photo_url", picUrl(QString::number(uid) + ".png")},
                       {"uid", double(uid)},
                       {"is_get_max_period_gift", false}};
}

// Replaces all three values under one lock, so that no request is answered with the new members
// and the old permission or time.
void tst_RankingGifts::setGiftTable(const QJsonArray &infos, bool canSend, qint64 leftTime)
{
    QMutexLocker lock(&m_script->mutex);
    m_script->giftInfos = infos;
    m_script->canSendScore = canSend;
    m_script->leftTime = leftTime;
}

// Finds the row by uid, since rows shift as students come and go. The special text for a missing
// row keeps "not listed" apart from a listed student whose state text is empty.
QString tst_RankingGifts::stateText(ScoreUserGiftWidget *dialog, uint uid) const
{
    ScoreUserGiftTableModel *model = dialog->tableView()->giftModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(ScoreUserGiftTableModel::UidRole).toUInt() == uid)
            return model->index(row, ScoreUserGiftTableModel::StateColumn)
                .data(ScoreUserGiftTableModel::StateTextRole)
                .toString();
    }
    return QStringLiteral("<no row>");
}

// Who is in the room and as what decides the row; who had a gift decides the state.
void tst_RankingGifts::initialStates()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(10002, 6, "小明");
    m_room.participant(10004, 6, "小红");
    m_room.participant(20001, 12, "张助教");
    // The joins have to be known before the manager gets its data, because whether a student
    // counts as in class depends on who is in the room.
    m_room.settle();
    ScoreUserGiftInfoManager manager;

    GetUserGiftInfoResponse nobody;
    // Four members without a gift: two students in the room, one participant with another role,
    // and one who is absent. The manager keeps an item for each of them; presence and role affect
    // only inClass() and with it the list for the opening.
    nobody.infos = {giftInfo(10002, "小明"), giftInfo(10004, "小红"), giftInfo(20001, "张助教"),
                    giftInfo(10009, "不在")};
    manager.setData(nobody);
    QVERIFY(manager.isNobodyChoosed());
    for (const Item *item : manager.getAllItems())
        QCOMPARE(item->itemState(), Item::ItemNone);
    QCOMPARE(manager.getAllItems().size(), 4);
    QCOMPARE(manager.item(10002)->inClass(), true);
    QCOMPARE(manager.item(20001)->inClass(), false); // not a student
    QCOMPARE(manager.item(10009)->inClass(), false); // not in the room
    // Of the four items 20001 drops out for its role and 10009 for its absence, which leaves the
    // two students in the order of the answer.
    QCOMPARE(manager.getAllNeedDistributeTips(), (QVector<uint>{10002, 10004}));
    QCOMPARE(manager.item(10002)->getDisplayName(), QString("未选择礼物"));

    GetUserGiftInfoResponse some;
    // One gift in the class changes the meaning of having none: 10004 is no longer in the state
    // before the opening but can be reminded. The last stage outranks the gift name, so 10009
    // shows the final text although "拼图" is set.
    some.infos = {giftInfo(10002, "小明", "铅笔"), giftInfo(10004, "小红"),
                  giftInfo(10009, "不在", "拼图", true)};
    manager.setData(some);
    QVERIFY(!manager.isNobodyChoosed());
    QCOMPARE(manager.item(10002)->itemState(), Item::ItemHasGift);
    QCOMPARE(manager.item(10002)->getDisplayName(), QString("铅笔"));
    QCOMPARE(manager.item(10004)->itemState(), Item::ItemRemindable);
    QVERIFY(manager.item(10004)->getBtnEnabled());
    QCOMPARE(manager.item(10009)->itemState(), Item::ItemMaxPeriodGift);
    QCOMPARE(manager.item(10009)->getDisplayName(), QString("已获得最终阶段礼物"));
    // Now 10002 has a gift and drops out, and 10009 is still absent, so one student remains.
    QCOMPARE(manager.getAllNeedDistributeTips(), QVector<uint>{10004});
}

// Travels through the data table as an int and is cast back in stateTransitions(), which spares
// the type a registration with the meta-type system.
enum GiftOp {
    OpenReward,
    WaitRemind,
    RemindDone,
    RemindFailed,
    ChooseGift,  // push 124
    GotGift,     // push 122
    GotLastGift, // push 122, last stage
    CameBack,    // entered the room again as a student
};

// The numbers are values of Item::ItemState: 0 none, 1 has a gift, 2 waiting for the reminder's
// answer, 3 remindable, 4 choosing, 5 last stage reached. "text" and "remindable" belong to the
// state after the operation.
void tst_RankingGifts::stateTransitions_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("hadGift");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("remindable");

    const QString remind = "提醒选择礼物", choosing = "选择礼物中", last = "已获得最终阶段礼物";
    QTest::newRow("open reward: none -> choosing")
        << int(OpenReward) << false << 0 << 4 << choosing << false;
    QTest::newRow("open reward: remindable stays")
        << int(OpenReward) << false << 3 << 3 << remind << true;
    QTest::newRow("open reward: gift stays")
        << int(OpenReward) << true << 1 << 1 << "绘本" << false;
    // Waiting shows the same text as remindable; only the disabled button tells them apart, so
    // both columns are needed to check this row.
    QTest::newRow("reminder sent: -> waiting")
        << int(WaitRemind) << false << 3 << 2 << remind << false;
    QTest::newRow("reminder done: waiting -> choosing")
        << int(RemindDone) << false << 2 << 4 << choosing << false;
    QTest::newRow("reminder done: other states stay")
        << int(RemindDone) << false << 3 << 3 << remind << true;
    QTest::newRow("reminder failed: -> remindable")
        << int(RemindFailed) << false << 2 << 3 << remind << true;
    // A choice wins from each state other than 1 itself, even from the last stage, and ends in 1
    // with the new gift's name.
    for (int from : {0, 2, 3, 4, 5}) {
        QTest::addRow("chosen in state %d", from)
            << int(ChooseGift) << false << from << 1 << "拼图" << false;
    }
    QTest::newRow("target reached: gift cleared")
        << int(GotGift) << true << 1 << 3 << remind << true;
    QTest::newRow("last stage reached") << int(GotLastGift) << true << 1 << 5 << last << false;
    // Coming back lifts only the choosing state, since the student may have lost the open choice.
    // While a reminder is still unanswered the state stays, because the answer will move it.
    QTest::newRow("back while choosing: remindable")
        << int(CameBack) << false << 4 << 3 << remind << true;
    QTest::newRow("back while waiting: stays")
        << int(CameBack) << false << 2 << 2 << remind << false;
    QTest::newRow("reminder sent from none")
        << int(WaitRemind) << false << 0 << 2 << remind << false;
}

void tst_RankingGifts::stateTransitions()
{
    QFETCH(int, operation);
    QFETCH(bool, hadGift);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(bool, remindable);

    const uint uid = 10002;
    // No room is entered and no service is asked; the manager is driven through its slots alone,
    // so each row tests a single step.
    ScoreUserGiftInfoManager manager;
    GetUserGiftInfoResponse state;
    state.infos = {giftInfo(uid, "小明", hadGift ? "绘本" : "")};
    manager.setData(state);
    Item *item = manager.item(uid);
    // Overwrites the state that setData() derived, which would be 0 or 1 here, so that a row can
    // begin anywhere without replaying the steps that lead there.
    item->setState(Item::ItemState(from));
    QSignalSpy changed(item, &Item::itemStateChanged);

    switch (GiftOp(operation)) {
    case OpenReward:
        manager.onOpenRewardFinished();
        break;
    case WaitRemind:
        manager.onUIDWaitRemindResponse(uid);
        break;
    case RemindDone:
        manager.onRemindChoiceFinished(uid);
        break;
    case RemindFailed:
        manager.onUIDRemindNetError(uid);
        break;
    case ChooseGift:
        manager.onStudentChooseGiftFinished(giftInfo(uid, "", "拼图"));
        break;
    case GotGift:
    case GotLastGift: {
        // Both pushes clear the gift completely, that is name, id and address. Only the flag
        // decides between going back to remindable and ending in the last stage.
        GetGiftItemNotifyResp push;
        push.uid = uid;
        push.is_get_max_period_gift = operation == GotLastGift;
        manager.onUserGetGiftItem(push);
        QVERIFY(!item->hasGift());
        QCOMPARE(item->info().gift_id, qint64(0));
        QVERIFY(item->info().gift_url.isEmpty());
        break;
    }
    case CameBack: {
        Zontra::UserInfo user;
        user.uid = uid;
        // The role has to be set, because only a student counts as in class; with another role the
        // item would not come back.
        user.role = 6;
        manager.onUserAdded(user);
        QVERIFY(item->inClass());
        break;
    }
    }
    QCOMPARE(int(item->itemState()), to);
    QCOMPARE(item->getDisplayName(), text);
    QCOMPARE(item->getBtnEnabled(), remindable);
    // A uid without an item changes nothing.
    manager.onUIDWaitRemindResponse(4242);
    QCOMPARE(int(item->itemState()), to);
}

void tst_RankingGifts::openRewardThenSendCards()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(10002, 6, "小明");
    m_room.participant(10004, 6, "小红");
    openClassroom();
    // Uid 10009 is in the answer but not in the room, so the table shows two rows of three and
    // neither the tips nor the cards may name it. The service does not allow cards yet, which
    // keeps the button disabled after the opening.
    setGiftTable({giftJson(10002, "小明"), giftJson(10004, "小红"), giftJson(10009, "不在")},
                 false);

    GiftController controller(m_room.courseId(), m_window.get());
    ScoreUserGiftWidget *dialog = controller.dialog;
    auto *button = dialog->findChild<QPushButton *>("CommonBtn1");
    // Before the first answer the dialog does not know whether to open the reward or to send
    // cards, so the button is disabled and has no text.
    QVERIFY(button && !button->isEnabled() && button->text().isEmpty());
    controller.requestState();
    dialog->show();
    QTRY_COMPARE(button->text(), QString("开启奖励"));
    QCOMPARE(dialog->tableView()->model()->rowCount(), 2);
    QCOMPARE(stateText(dialog, 10002), QString("未选择礼物"));
    QVERIFY(button->isEnabled());

    QSignalSpy opening(dialog, &ScoreUserGiftWidget::distributeTips);
    button->click();
    QCOMPARE(opening.size(), 1);
    // Disabled at the click itself, before any answer, so that a second click cannot open the
    // reward twice.
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE(button->text(), QString("发奖卡"));
    const QList<RecordedRequest> tips = requestsTo(kTipsPath);
    QCOMPARE(tips.size(), 1);
    QCOMPARE(bodyOf(tips.first()).value("stu_uids").toArray(), (QJsonArray{10002, 10004}));
    QCOMPARE(stateText(dialog, 10004), QString("选择礼物中"));
    QVERIFY(!button->isEnabled()); // the service has not allowed cards yet

    // A choice (push 124) shows the gift; the permission arrives when shown again.
    UserGiftInfo chosen;
    chosen.uid = 10002;
    chosen.gift_name = "铅笔";
    controller.manager->onStudentChooseGiftFinished(chosen);
    QCOMPARE(stateText(dialog, 10002), QString("铅笔"));
    // The member list is emptied along with granting the permission. The cards below still go to
    // both students, so showing the filled dialog again must take over only the permission and
    // leave the table alone.
    setGiftTable({}, true);
    dialog->close();
    QVERIFY(!dialog->isVisible());
    dialog->show();
    QTRY_VERIFY(button->isEnabled());

    m_room.service()->clearRequests();
    // The dialog sends the cards through a client of its own, a child of the dialog. It is not the
    // controller's client, which hangs below the controller and would not be found here.
    QSignalSpy distributed(dialog->findChild<ScoreHttpHelper *>(),
                           &ScoreHttpHelper::distributeScoreCardResp);
    button->click();
    QVERIFY(!button->isEnabled());
    QVERIFY(distributed.wait(5000));
    QVERIFY(!button->isEnabled()); // production takes one distribution per class
    const QList<RecordedRequest> cards = requestsTo(kCardPath);
    QCOMPARE(cards.size(), 1);
    const QJsonObject body = bodyOf(cards.first());
    QCOMPARE(body.value("course_id").toString(), m_room.courseId());
    QCOMPARE(body.value("teacher_uid").toInt(), int(m_room.uid()));
    // Both students get a card, 10002 with a chosen gift and 10004 who is still choosing: the
    // cards go to those in class, not just to those who have chosen.
    QCOMPARE(body.value("student_uids").toArray(), (QJsonArray{10002, 10004}));

    // A failed opening would have said so: the toast and the button back.
    dialog->onDistributeTipsNetError();
    QCOMPARE(toastTexts(dialog), QStringList{"提醒选择礼物失败,请重试"});
}

void tst_RankingGifts::presenceAndReminders()
{
    QVERIFY(m_room.enter(9));
    // Held here instead of being added through the fixture, because this student has to leave and
    // come back in the middle of the test.
    auto xiaoming = std::make_unique<Zontra::Test::Participant>(m_room.roomId(), 10002, 6, "小明");
    m_room.participant(10004, 6, "小红");
    m_room.participant(10005, 6, "李华");
    openClassroom();
    // Uid 10006 is absent and gets no row, yet her gift matters: with one gift in the class the
    // others start as remindable instead of waiting for an opening.
    setGiftTable({giftJson(10002, "小明"), giftJson(10004, "小红"), giftJson(10005, "李华"),
                  giftJson(10006, "王芳", "绘本")},
                 true);

    GiftController controller(m_room.courseId(), m_window.get());
    ScoreUserGiftWidget *dialog = controller.dialog;
    ScoreUserGiftTableView *view = dialog->tableView();
    controller.requestState();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(view->model()->rowCount(), 3);
    QCOMPARE(stateText(dialog, 10004), QString("提醒选择礼物"));

    // A student in state 4 who leaves and comes back becomes remindable.
    controller.manager->item(10002)->setState(Item::ItemChoosing);
    xiaoming->leave();
    QTRY_COMPARE(view->model()->rowCount(), 2);
    QCOMPARE(stateText(dialog, 10002), QString("<no row>"));
    xiaoming = std::make_unique<Zontra::Test::Participant>(m_room.roomId(), 10002, 6, "小明");
    QTRY_COMPARE(view->model()->rowCount(), 3);
    QCOMPARE(stateText(dialog, 10002), QString("提醒选择礼物"));
    QVERIFY(controller.manager->item(10002)->getBtnEnabled());

    // Two reminders on their way: the first one's refusal comes after the second's
    // success, and each answer goes to its own student.
    {
        QMutexLocker lock(&m_script->mutex);
        // The answers cross on purpose: 10002 is asked first and refused after 400 ms, 10004 is
        // asked second and accepted at once. If the dialog kept just one pending uid, the late
        // refusal would hit 10004.
        m_script->failingReminders = {10002};
        m_script->reminderDelays = {{10002, 400}};
    }
    m_room.service()->clearRequests();
    // Sends a real click to the middle of the state cell, so the delegate or view has to decide
    // from the row's state whether to act. The position comes from the view, which is why the
    // dialog must be shown before.
    auto clickRemind = [view](uint uid) {
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, ScoreUserGiftTableModel::StateColumn);
            if (cell.data(ScoreUserGiftTableModel::UidRole).toUInt() == uid)
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(cell).center());
        }
    };
    clickRemind(10002);
    QCOMPARE(controller.manager->item(10002)->itemState(), Item::ItemWaitRemind);
    clickRemind(10002); // disabled now: nothing is sent
    clickRemind(10004);
    QTRY_COMPARE(controller.manager->item(10004)->itemState(), Item::ItemChoosing);
    QTRY_COMPARE(controller.manager->item(10002)->itemState(), Item::ItemRemindable);
    QCOMPARE(stateText(dialog, 10004), QString("选择礼物中"));
    const QList<RecordedRequest> tips = requestsTo(kTipsPath);
    // Two clients, two connections: the service may see them in either order.
    QSet<QJsonArray> reminded;
    for (const RecordedRequest &request : tips)
        reminded << bodyOf(request).value("stu_uids").toArray();
    // Three clicks but two requests: the second click on 10002 found it waiting and sent nothing.
    QCOMPARE(tips.size(), 2);
    QCOMPARE(reminded, (QSet<QJsonArray>{QJsonArray{10002}, QJsonArray{10004}}));
    QVERIFY(toastTexts(dialog).isEmpty()); // a failed reminder shows no toast

    // Nobody left: the empty picture and text, and no button.
    for (uint uid : {10002u, 10004u, 10005u}) {
        Zontra::UserInfo user;
        user.uid = uid;
        controller.manager->onUserLeaved(user);
    }
    QCOMPARE(view->model()->rowCount(), 0);
    auto *emptyText = dialog->findChild<QLabel *>("ScoreUserGiftWidget_emptyTxt");
    QVERIFY(emptyText->isVisible());
    QCOMPARE(emptyText->text(), QString("暂无获得奖励人员"));
    QVERIFY(dialog->findChild<QLabel *>("ScoreUserGiftWidget_emptyBg")->isVisible());
    QVERIFY(!dialog->findChild<QPushButton *>("CommonBtn1")->isEnabled());
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(dialog->grab().save(QStringLiteral(LS_GRAB_DIR "/gift-table-empty.png")));
}

void tst_RankingGifts::countdown()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(10002, 6, "小明");
    openClassroom();
    setGiftTable({giftJson(10002, "小明", "铅笔")}, false);

    GiftController controller(m_room.courseId(), m_window.get());
    ScoreUserGiftWidget *dialog = controller.dialog;
    QLabel *countdown = nullptr;
    // Several labels share this object name, so the position picks out the countdown.
    for (QLabel *label : dialog->findChildren<QLabel *>("ScoreUserGiftWidget_msg")) {
        if (label->pos() == QPoint(261, 458))
            countdown = label;
    }
    QVERIFY(countdown);
    // Not shown, so that no permission reply of a showing crosses the times set here.

    GetUserGiftInfoResponse state;
    state.infos = {giftInfo(10002, "小明", "铅笔")};
    controller.manager->setData(state);

    // In open-reward mode no countdown shows.
    dialog->init(controller.manager->getAllItems(), true, 90);
    // isVisibleTo() tells whether the label would show if the dialog did. Plain isVisible() would
    // be false throughout, since the dialog stays hidden in this test.
    QVERIFY(!countdown->isVisibleTo(dialog));
    QCOMPARE(countdown->text(), QString("(00:01:29)"));

    dialog->init(controller.manager->getAllItems(), false, 90);
    QVERIFY(countdown->isVisibleTo(dialog));
    QCOMPARE(countdown->text(), QString("(00:01:29)"));
    QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QString("(00:01:28)"), 2000);
    QVERIFY(countdown->geometry().right() < dialog->width());

    // The tick after (00:00:00) asks the service again and stops.
    m_room.service()->clearRequests();
    // Traced from 2: init() shows 00:00:01, the first tick brings 00:00:00 and hides the label,
    // and the second tick sends the request. The scripted time left is 0, so the answer cannot
    // start another countdown.
    dialog->init(controller.manager->getAllItems(), false, 2);
    QCOMPARE(countdown->text(), QString("(00:00:01)"));
    QVERIFY(countdown->isVisibleTo(dialog));
    QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QString("(00:00:00)"), 2000);
    QVERIFY(!countdown->isVisibleTo(dialog));
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(kGiftInfoPath).size(), 1, 2500);
    // Longer than one tick, so a timer that had not stopped would have sent its second request by
    // now.
    QTest::qWait(1300);
    QCOMPARE(requestsTo(kGiftInfoPath).size(), 1);

    // A time of 0 or less: no countdown at all.
    m_room.service()->clearRequests();
    // With 0 there is no first tick either. The wait again covers more than one second, to catch a
    // request that a started timer would send.
    dialog->init(controller.manager->getAllItems(), false, 0);
    QVERIFY(!countdown->isVisibleTo(dialog));
    QTest::qWait(1300);
    QVERIFY(requestsTo(kGiftInfoPath).isEmpty());
}

// The class's gift state failed to load: the dialog shown again asks for it, and the new
// answer fills the table.
void tst_RankingGifts::shownAgainBeforeInitAsksForState()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(10002, 6, "小明");
    openClassroom();
    setGiftTable({giftJson(10002, "小明")}, true);
    {
        // The valid table is already in place and only the first request fails, so the second one
        // can succeed without any further change by the test.
        QMutexLocker lock(&m_script->mutex);
        m_script->giftInfoFailures = 1;
    }

    GiftController controller(m_room.courseId(), m_window.get());
    ScoreUserGiftWidget *dialog = controller.dialog;
    QSignalSpy needed(dialog, &ScoreUserGiftWidget::classGiftStateNeeded);
    controller.requestState();
    QTRY_COMPARE(controller.stateFailures, 1);
    dialog->show();
    QCOMPARE(needed.size(), 0); // the first showing follows the controller's own request
    auto *button = dialog->findChild<QPushButton *>("CommonBtn1");
    // Gives a wrongly repeated request time to be answered; the table would then be filled and the
    // two checks below would fail.
    QTest::qWait(300);
    QVERIFY(button->text().isEmpty());
    QCOMPARE(dialog->tableView()->model()->rowCount(), 0);

    // The second showing is the one that asks, because the dialog is still unfilled. The text
    // "开启奖励" proves that the answer went all the way through the controller's client, the manager
    // and init().
    dialog->close();
    dialog->show();
    QCOMPARE(needed.size(), 1);
    QTRY_COMPARE(button->text(), QString("开启奖励"));
    QCOMPARE(dialog->tableView()->model()->rowCount(), 1);

    // Once filled, showing again asks only for the permission.
    dialog->close();
    dialog->show();
    // Still 1 from before: a filled dialog no longer asks for the whole state.
    QCOMPARE(needed.size(), 1);
}

// ---- Pictures ----

void tst_RankingGifts::grabRankingAndGiftTable()
{
    QVERIFY(m_room.enter(9));
    const QList<QPair<uint, const char *>> people{
        {10002, "小明"}, {10004, "欧阳娜娜"}, {10005, "李华"}, {10006, "王芳"}, {10007, "赵雷"}};
    const QColor colours[] = {QColor(241, 73, 112), QColor(126, 211, 33), QColor(51, 129, 255),
                              QColor(245, 166, 35), QColor(144, 19, 254)};
    for (int i = 0; i < people.size(); ++i) {
        m_room.participant(people[i].first, 6, people[i].second);
        const QString picture = QString::number(people[i].first) + ".png";
        setPicture(picture, 200, 0, colours[i]);
        // Taken after setPicture(), which locks the same mutex, and released at the end of each
        // pass so that the next pass can call it again.
        QMutexLocker lock(&m_script->mutex);
        m_script->profiles.insert(people[i].first, {QString::fromUtf8(people[i].second), picture});
    }
    openClassroom();
    // Chosen to show each kind of row in one picture: counts 12, 12, 8, 5, 2 give ranks 1, 1, 2,
    // 3, 4, that is a shared first place, all three medals and one plain number.
    setPraises({{10002, 12}, {10004, 12}, {10005, 8}, {10006, 5}, {10007, 2}});

    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    PraiseRankingWidget ranking(m_window.get());
    ranking.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ranking));
    QTRY_COMPARE(ranking.tableView()->model()->rowCount(), 5);
    // The grab has to wait for downloaded avatars, which arrive well after the rows do; uid 10007
    // belongs to the lowest row.
    QTRY_VERIFY(QFile::exists(UserConfig::UrlToLocalPath(QUrl(picUrl("10007.png")))));
    QTest::qWait(400); // the avatars' scaling and repaint
    QVERIFY(ranking.grab().save(QStringLiteral(LS_GRAB_DIR "/praise-ranking.png")));
    // Every row and column inside the table.
    PraiseRankingTableView *table = ranking.tableView();
    int columns = 0;
    for (int column = 0; column < 5; ++column)
        columns += table->columnWidth(column);
    QVERIFY(columns <= table->viewport()->width());
    QVERIFY(table->rowViewportPosition(4) + 60 <= table->viewport()->height());

    // One gift makes the other four remindable, and two of them are then moved by hand, so the
    // picture shows a gift, remindable students, one choosing and one at the last stage. The 1800
    // seconds keep the countdown visible.
    setGiftTable({giftJson(10002, "小明", "铅笔"), giftJson(10004, "欧阳娜娜"),
                  giftJson(10005, "李华"), giftJson(10006, "王芳"), giftJson(10007, "赵雷")},
                 true, 1800);
    GiftController controller(m_room.courseId(), m_window.get());
    ScoreUserGiftWidget *dialog = controller.dialog;
    controller.requestState();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->tableView()->model()->rowCount(), 5);
    controller.manager->item(10005)->setState(Item::ItemChoosing);
    controller.manager->item(10006)->setState(Item::ItemMaxPeriodGift);
    QTest::qWait(600);
    QVERIFY(dialog->grab().save(QStringLiteral(LS_GRAB_DIR "/gift-table.png")));
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // Hidden labels are passed over, since they may be parked anywhere. On a failure the
        // message is the text of the label that sticks out.
        if (label->isVisible())
            QVERIFY2(dialog->rect().contains(label->geometry()), qPrintable(label->text()));
    }
}

// Creates the application object that widgets need and runs the private slots. The .moc include
// has to follow because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(tst_RankingGifts)
#include "tst_rankinggifts.moc"
