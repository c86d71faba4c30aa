// The score flow in class on the room fixture: the score pushes arrive through the push
// channel, the client under test is the student 10002 (or enters as the teacher), and
// scripted participants send and receive command 13.

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "ClassroomWindow/Score/CongratulationWidget.h"
#include "ClassroomWindow/Score/ScorePictureSource.h"
#include "ClassroomWindow/Score/ScoreStudentObject.h"
#include "ClassroomWindow/Score/ScoreTeacherObject.h"
#include "ClassroomWindow/Score/ScoreUserGiftInfoItem.h"
#include "ClassroomWindow/Score/ScoreUserGiftInfoManager.h"
#include "ClassroomWindow/Score/ScoreUserGiftWidget.h"
#include "ClassroomWindow/Score/Student/CardList/ScoreCardListQmlView.h"
#include "ClassroomWindow/Score/Student/CardList/ScoreCardListWidget.h"
#include "ClassroomWindow/Score/Student/ChooseGift/ScoreChooseGiftQmlView.h"
#include "ClassroomWindow/Score/Student/ChooseGift/ScoreChooseGiftWidget.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseInfo.h"
#include "MainWindow/Score/ScoreNotifier.h"
#include "UserConfig.h"

#include "LocalService.h"
#include "PushService.h"
#include "RoomFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace {

// Drives the score windows end to end: a push or a room command goes in, and the tests check the
// widgets it opens, the requests recorded by the local service and the commands other participants
// receive. Room, service and push channel are started once and shared, while openClassroom builds
// a fresh window and canvas for a test and cleanup tears them down. The score objects are created
// on the canvas, so the helpers look for card lists, gift dialogs and pop-ups among its children.
// Pushes arrive asynchronously, so the tests poll for what should appear and wait a fixed time
// where nothing should.
const QString kSetTargetPath = QStringLiteral("/api/v1/score/user_set_target_reward");
const QString kGiftInfoPath = QStringLiteral("/api/v1/score/get_class_member_score_gift_info");
const QString kTipsPath = QStringLiteral("/api/v1/score/send_choose_score_gift_tips");
// Uid of the push that pushParsing sends behind the one under test. It must differ from the uids
// in the data rows, as a row using it would be taken for the marker.
constexpr uint kMarkerUid = 999999;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Body of push 121. current is the total with the new cards already counted: scores 5, 10, 20 with
// current 50 make a list that starts at 15 and climbs to 50 as the cards are turned. Reason 2
// marks cards won in a contest.
QJsonObject cards(const QJsonArray &scores, int current, int maximum, int reason = 0)
{
    return {{"score_list", scores}, {"item_url", ""},      {"curr_score", current},
            {"max_score", maximum}, {"item_name", "绘本"}, {"send_card_reason", reason}};
}

// Finds the visible children of type T at any depth. Hidden ones are left out, so a widget that is
// closed but not yet deleted does not count as open. QPointer turns null when its widget is
// deleted, which the tests use to see a window go.
template<typename T> QList<QPointer<T>> alive(QObject *parent)
{
    QList<QPointer<T>> found;
    for (T *child : parent->findChildren<T *>()) {
        if (child->isVisible())
            found << child;
    }
    return found;
}

// Several labels share one object name, so the position inside their parent tells them apart. The
// match is exact: moving a label in the layout makes this return null.
QLabel *labelAt(QWidget *parent, const char *name, const QPoint &pos)
{
    for (QLabel *label : parent->findChildren<QLabel *>(QLatin1String(name))) {
        if (label->pos() == pos)
            return label;
    }
    return nullptr;
}

// Takes the first label found in each toast and counts hidden toasts too, so a toast that has not
// been deleted yet still appears in the result.
QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Every visible label lies inside the window.
void checkLabelsInside(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // Hidden or empty labels show nothing that could be cut off, and a hidden page may not
        // have been laid out yet.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // A label's own position is relative to its direct parent, so it is mapped into the window
        // before the two rectangles are compared.
        const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(label->text()));
        // A label can lie inside the window and still cut its text, which shows as a width below
        // its size hint.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
}

// LS_GRAB_DIR has to be a string literal given by the build, because it is joined to the slash at
// compile time. The picture is saved for viewing, and only a failure to save it fails the test.
void grab(QWidget *window, const char *name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(window->grab().save(QStringLiteral(LS_GRAB_DIR "/") + QLatin1String(name)));
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase once before them and
// cleanup after each test and each data row. The room fixture lives for the whole run, so whatever
// a test changes in it has to be undone in cleanup.
class tst_ScoreFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void pushParsing_data();
    void pushParsing();
    void cardsCountUpToTheirTotals();
    void targetReachedShowsGiftAndTellsTheRoom_data();
    void targetReachedShowsGiftAndTellsTheRoom();
    void secondListFollowsOneSecondAfterTheFirstIsFlipped();
    void contestCardsWaitForTheResult();
    void giftListAndCardsInEitherOrder_data();
    void giftListAndCardsInEitherOrder();
    void chooseGift();
    void congratulationsQueueOneAtATime();
    void teacherGiftDialog();

private:
    void openClassroom(int role);
    void push(quint16 id, const QJsonObject &body) { pushRaw(id, json(body)); }
    // Sends the bytes unchanged, which lets pushParsing deliver bodies that are not valid JSON.
    // push goes through here as well.
    void pushRaw(quint16 id, const QByteArray &body) { m_room.push()->sendMessage(id, 3, body); }
    QPointer<ScoreCardListWidget> waitForCardList();
    QPointer<ScoreChooseGiftWidget> waitForChooseGift();
    // Turns every card over by clicking it and waits for the last turn.
    void flipAll(ScoreCardListWidget *list);
    QList<RecordedRequest> requestsTo(const QString &path) const;
    QString giftUrl(int n) const
    {
        return m_room.baseUrl() + QStringLiteral("cdn/gifts/%1.png").arg(n);
    }
    QJsonObject giftList(const QList<int> &gifts) const;

    RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_window;
    // Owned by m_window as its child widget, so it is only valid between openClassroom and
    // cleanup.
    QWidget *m_canvas = nullptr;
    // Works as a switch: above 0 every choice of a gift is refused until a test sets it back. The
    // request handler holds its own reference, and the atomic allows it to be read from another
    // thread.
    std::shared_ptr<std::atomic<int>> m_refuseTargets = std::make_shared<std::atomic<int>>(0);
    // Works as a countdown, unlike the switch above: each failed request takes one off, so 2 means
    // the next two requests fail and the third succeeds.
    std::shared_ptr<std::atomic<int>> m_giftInfoFailures = std::make_shared<std::atomic<int>>(0);
};

void tst_ScoreFlow::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push, LS::Test::kDemoStudent));
    // The score pushes travel over this channel, so without it the tests that wait for a card list
    // or a gift dialog would time out.
    QVERIFY(m_room.connectPushChannel());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    // The tests measure label widths and positions, so the style sheet is applied before any
    // window is created.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));

    // The choice of a gift, refused while the test asks for it.
    const auto refuse = m_refuseTargets;
    m_room.service()->addHandler("POST", kSetTargetPath, [refuse](const RecordedRequest &request) {
        // The refusal is an ordinary reply with a code other than 0, not a transport error, so it
        // exercises the client's handling of the answer's code.
        if (*refuse > 0)
            return ScriptedReply::json(R"({"code":40,"msg":"refused"})");
        // JSON numbers are read as doubles, hence the cast. The id is sent back as item_id, so the
        // reply names the gift the client asked for.
        const qint64 item = qint64(
            QJsonDocument::fromJson(request.body).object().value("target_item_id").toDouble());
        return ScriptedReply::json(json({{"code", 0}, {"msg", ""}, {"item_id", item}}));
    });
    // The class's gift state: both students without a gift; failing while asked to.
    const auto failures = m_giftInfoFailures;
    m_room.service()->addHandler("POST", kGiftInfoPath, [failures](const RecordedRequest &) {
        if (*failures > 0) {
            // Taken off before the reply is made, so a test that sees the counter reach 0 knows
            // the last failing request has arrived, though its answer may still be on the way.
            --*failures;
            return ScriptedReply::text("busy", 503);
        }
        // Names both students whether or not they are in the room, so who counts as in class has
        // to come from the room itself.
        const QJsonArray infos{
            QJsonObject{{"uid", 10002}, {"mem_name", "小明"}, {"gift_name", ""}, {"gift_id", 0}},
            QJsonObject{{"uid", 10004}, {"mem_name", "小红"}, {"gift_name", ""}, {"gift_id", 0}}};
        return ScriptedReply::json(json({{"code", 0},
                                         {"msg", ""},
                                         {"infos", infos},
                                         {"can_send_score", true},
                                         {"left_time", 0}}));
    });

    // Until the classroom dispatches control messages, command 13 is relayed here as it
    // will be.
    ZoneFrameWrapper *bridge = m_room.bridge();
    // Connected once for the whole run. Each control message is parsed and only score commands are
    // passed on as signal_sync_score, the signal that leads to the congratulations.
    connect(bridge, &ZoneFrameWrapper::signal_on_ctrl_message, this,
            [bridge](uint, uint, uchar, QByteArray text) {
                const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(text);
                // The cast gives null both for another kind of command and for an empty pointer,
                // so such messages are skipped.
                if (auto *score = dynamic_cast<ScoreSyncCmd *>(cmd.get()))
                    emit bridge->signal_sync_score(*score);
            });
}

void tst_ScoreFlow::cleanup()
{
    // The window goes before the room is left, so its widgets are destroyed while the room is
    // still entered. The canvas goes with it, which is why the pointer is cleared next.
    m_window.reset();
    m_canvas = nullptr;
    m_room.leave();
    *m_refuseTargets = 0;
    *m_giftInfoFailures = 0;
}

void tst_ScoreFlow::cleanupTestCase()
{
    m_room.stop();
}

// Role 6 enters as a student and 9 as the teacher. The order matters: the room is entered and
// settled before the window exists, and the course is set before a test creates its score object
// on the canvas.
void tst_ScoreFlow::openClassroom(int role)
{
    QVERIFY(m_room.enter(role));
    m_room.settle();
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = LS::Test::kDemoTeacher.uid;
    course.can_give_score = 1;
    m_window->UpdateCourseInfo(course);
    m_canvas = new QWidget(m_window.get());
    m_canvas->setObjectName(QStringLiteral("canvas"));
    // Fills the 960 by 600 window below a strip of 40 pixels at the top. The congratulation test
    // derives the pop-up's centre from this width.
    m_canvas->setGeometry(0, 40, 960, 560);
    m_window->resize(960, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Entering the room and opening the window may already have sent requests. Dropping them lets
    // a test count only its own.
    m_room.service()->clearRequests();
}

// Returns the first visible card list, or null when none appears in time, so callers check the
// result before using it.
QPointer<ScoreCardListWidget> tst_ScoreFlow::waitForCardList()
{
    QPointer<ScoreCardListWidget> list;
    m_room.waitFor([&] {
        const auto open = alive<ScoreCardListWidget>(m_canvas);
        // Assigned anew on every poll, so a list that vanished in the meantime is not returned.
        list = open.isEmpty() ? nullptr : open.first();
        return bool(list);
    });
    // Visible is not enough: the clicks of flipAll need a window that is really on screen, so a
    // list that is never exposed is treated as missing.
    if (list && !QTest::qWaitForWindowExposed(list))
        list = nullptr;
    return list;
}

// Works like waitForCardList, for the gift dialog. The exposure matters here too, because
// chooseGift clicks into its view.
QPointer<ScoreChooseGiftWidget> tst_ScoreFlow::waitForChooseGift()
{
    QPointer<ScoreChooseGiftWidget> dialog;
    m_room.waitFor([&] {
        const auto open = alive<ScoreChooseGiftWidget>(m_canvas);
        dialog = open.isEmpty() ? nullptr : open.first();
        return bool(dialog);
    });
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        dialog = nullptr;
    return dialog;
}

// Clicks at computed positions in the view. With three cards the row is 332 wide, so it starts at
// (571 - 332) / 2 = 119 and the clicks land at x 171, 285 and 399. A single card is hit at 285.
// The list must be exposed, and a change of card size or spacing has to be followed here.
void tst_ScoreFlow::flipAll(ScoreCardListWidget *list)
{
    auto *view = list->findChild<ScoreCardListQmlView *>();
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    // The number comes from the model and not from the pushed scores, because a list that reaches
    // the target merges its cards into one.
    const int count = root->findChild<QObject *>("ScoreCardListModel")->property("count").toInt();
    // The row is centred 12 px above the middle; cards are 104 wide, 10 apart. A card
    // already turned takes no click.
    const int rowWidth = count * 104 + (count - 1) * 10;
    for (int i = 0; i < count; ++i)
        QTest::mouseClick(view, Qt::LeftButton, {},
                          QPoint((571 - rowWidth) / 2 + 52 + i * 114, 110 - 12));
    // The clicks only start the turning, so the view's own flag tells when the last card has
    // finished.
    QTRY_VERIFY_WITH_TIMEOUT(root->property("flipFinished").toBool(), 5000);
}

QList<RecordedRequest> tst_ScoreFlow::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_room.service()->requests()) {
        if (request.path == path)
            found << request;
    }
    return found;
}

// Builds the body of push 123. The number serves as item id, as picture name and as index into the
// names, so 1 is 铅笔, 2 is 绘本 and 3 is 拼图.
QJsonObject tst_ScoreFlow::giftList(const QList<int> &gifts) const
{
    static const char *const names[] = {"", "铅笔", "绘本", "拼图"};
    QJsonArray items;
    for (int n : gifts)
        items.append(QJsonObject{{"item_id", n},
                                 {"item_name", QString::fromUtf8(names[n % 4])},
                                 {"item_url", giftUrl(n)},
                                 {"period", 1}});
    return {{"items", items}};
}

// ---- Pushes ----

void tst_ScoreFlow::pushParsing_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("emitted");

    // The unknown key extra shows that additional fields do not disturb the parsing.
    QTest::newRow("121 two cards of a contest")
        << 121
        << QByteArray(R"({"score_list":[3,4],"item_url":"http://h/g.png","curr_score":57,)"
                      R"("max_score":100,"item_name":"绘本","send_card_reason":2,"extra":1})")
        << QStringList{"cards 3,4 at 57/100 绘本 reason 2"};
    QTest::newRow("121 not JSON") << 121 << QByteArray("{score") << QStringList();
    // Without a single card nothing is reported, not even a missing gift.
    QTest::newRow("121 no cards") << 121 << json(cards({}, 50, 100)) << QStringList();
    // A maximum of 0 or less is reported as no gift chosen, and the cards of that push are not
    // announced.
    QTest::newRow("121 maximum 0")
        << 121 << json(cards({5}, 5, 0)) << QStringList{"no gift chosen"};
    QTest::newRow("121 maximum below 0")
        << 121 << json(cards({5}, 5, -10)) << QStringList{"no gift chosen"};
    QTest::newRow("121 cards not a list")
        << 121 << QByteArray(R"({"score_list":"5","curr_score":5,"max_score":10})")
        << QStringList();
    QTest::newRow("122 without the period flag")
        << 122 << QByteArray(R"({"uid":10004,"user_name":"小红","item_url":"u"})")
        << QStringList{"gift 10004 小红 u false"};
    // The missing name and address come out as empty strings, which leaves three spaces in a row
    // in the expected text.
    QTest::newRow("122 last period")
        << 122 << QByteArray(R"({"uid":10004,"is_get_max_period_gift":true})")
        << QStringList{"gift 10004   true"};
    // The second gift has neither name nor period, so it reads as an empty name and period 0.
    QTest::newRow("123 two gifts")
        << 123
        << QByteArray(R"({"items":[{"item_id":7,"item_name":"铅笔","item_url":"a","period":2},)"
                      R"({"item_id":8}]})")
        << QStringList{"gifts 7 铅笔 2,8  0"};
    QTest::newRow("123 empty items")
        << 123 << QByteArray(R"({"items":[]})") << QStringList{"gifts "};
    QTest::newRow("123 without items") << 123 << QByteArray("{}") << QStringList{"gifts "};
    QTest::newRow("124 chosen") << 124 << QByteArray(R"({"uid":10004,"gift_name":"拼图"})")
                                << QStringList{"chosen 10004 拼图"};
    // Unlike push 121, an unreadable body is still announced here, with uid 0 and an empty name.
    QTest::newRow("124 not JSON") << 124 << QByteArray("not json") << QStringList{"chosen 0 "};
}

// Turns every signal into a line of text and compares the whole list, so a signal too many fails
// as well as one missing.
void tst_ScoreFlow::pushParsing()
{
    QFETCH(int, id);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, emitted);

    ScoreNotifier notifier;
    QStringList seen;
    bool marker = false;
    connect(&notifier, &ScoreNotifier::studentGetScoreCard, this,
            [&](const GetScoreCardNotifyResp &r) {
                QStringList scores;
                for (uint s : r.score_list)
                    scores << QString::number(s);
                seen << QString("cards %1 at %2/%3 %4 reason %5")
                            .arg(scores.join(','))
                            .arg(r.curr_score)
                            .arg(r.max_score)
                            .arg(r.item_name)
                            .arg(r.send_card_reason);
            });
    connect(&notifier, &ScoreNotifier::studentNotChooseGift, this,
            [&] { seen << QStringLiteral("no gift chosen"); });
    // The first arg fills %1, and the call with three strings fills the remaining places in one
    // pass.
    connect(&notifier, &ScoreNotifier::getGiftItem, this, [&](const GetGiftItemNotifyResp &r) {
        seen << QString("gift %1 %2 %3 %4")
                    .arg(r.uid)
                    .arg(r.user_name, r.item_url, r.is_get_max_period_gift ? "true" : "false");
    });
    connect(&notifier, &ScoreNotifier::studentNeedChooseGift, this,
            [&](const GetAvailableGiftListResponse &r) {
                QStringList gifts;
                for (const AvailableGiftInfo &g : r.items)
                    gifts << QString("%1 %2 %3").arg(g.item_id).arg(g.item_name).arg(g.period);
                seen << "gifts " + gifts.join(',');
            });
    connect(&notifier, &ScoreNotifier::teacherWhenStudentFinishChooseGift, this,
            [&](const FinishedChooseGiftNotifyResp &r) {
                if (r.uid == kMarkerUid)
                    marker = true;
                else
                    seen << QString("chosen %1 %2").arg(r.uid).arg(r.gift_name);
            });

    pushRaw(quint16(id), body);
    // A marker behind the push: once it is here, the push has been handled.
    push(124, {{"uid", qint64(kMarkerUid)}});
    // This relies on the channel keeping the order of the pushes. It also proves that a row
    // expecting nothing was really processed and did not just arrive late.
    QVERIFY(m_room.waitFor([&] { return marker; }));
    QCOMPARE(seen, emitted);

    // Ids that are not score pushes are not read.
    notifier.onScoreNotify(WebSocketMsgId(111), QString::fromUtf8(body));
    // The notifier is called directly and its signals run in the same thread, so anything emitted
    // would already be in the list.
    QCOMPARE(seen, emitted);
}

// ---- The student's cards ----

void tst_ScoreFlow::cardsCountUpToTheirTotals()
{
    // With 50 of 100 after cards worth 35, the list starts at 15 with 85 to go. Each turn adds its
    // card, and the target is not reached.
    openClassroom(6);
    new ScoreStudentObject(m_canvas);
    push(121, cards({5, 10, 20}, 50, 100));
    QPointer<ScoreCardListWidget> list = waitForCardList();
    QVERIFY(list);

    QLabel *current = labelAt(list, "ScoreCardListWidget_number", {86, 20});
    // Both numbers carry the same object name: the one at (86, 20) is the score so far, the one at
    // (50, 66) what is still needed.
    QLabel *diff = labelAt(list, "ScoreCardListWidget_number", {50, 66});
    auto *bar = list->findChild<QProgressBar *>("ScoreProgressBar");
    QVERIFY(current && diff && bar);
    QCOMPARE(current->text(), QString("15"));
    QCOMPARE(diff->text(), QString("85"));
    QCOMPARE(bar->maximum(), 100);
    // The bar is given time to reach its value, while the numbers are compared at once.
    QTRY_COMPARE(bar->value(), 15);
    QVERIFY(!list->findChild<QPushButton *>("CommonWndCloseBtnMac")->isVisible());
    QCOMPARE(labelAt(list, "ScoreCardListWidget_msg", {355, 21})->text(), QString("需要积分100"));

    // One card turned: the close button stays hidden.
    auto *view = list->findChild<ScoreCardListQmlView *>();
    QSignalSpy flipped(view, &ScoreCardListQmlView::cardFlipped);
    QSignalSpy done(list.data(), &ScoreCardListWidget::allCardFlipped);
    QSignalSpy reached(list.data(), &ScoreCardListWidget::targetScoreReached);
    // The middle one of three cards, at x 119 + 52 + 114 = 285. It is worth 10, so the score goes
    // from 15 to 25 and the rest from 85 to 75.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint((571 - 332) / 2 + 52 + 114, 98));
    QVERIFY(flipped.wait(3000));
    QCOMPARE(flipped.first().first().toInt(), 10);
    QCOMPARE(current->text(), QString("25"));
    QCOMPARE(diff->text(), QString("75"));
    QVERIFY(!list->findChild<QPushButton *>("CommonWndCloseBtnMac")->isVisible());
    QTRY_COMPARE(bar->value(), 25);
    checkLabelsInside(list);
    grab(list, "score-cards.png");

    // Clicks the middle card again without effect, so only 5 and 20 are added: 25 + 25 = 50.
    flipAll(list);
    QCOMPARE(current->text(), QString("50"));
    QCOMPARE(diff->text(), QString("50"));
    QTRY_COMPARE(bar->value(), 50);
    QCOMPARE(done.size(), 1);
    QCOMPARE(reached.size(), 0);
    // Nothing waits: the list stays until the student closes it.
    QTest::qWait(1300);
    QVERIFY(list && list->isVisible());
    list->close();
    // Waits for the list to be deleted and not just hidden, because the pointer only turns null
    // then.
    QTRY_VERIFY(!list);
}

void tst_ScoreFlow::targetReachedShowsGiftAndTellsTheRoom_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("exactly the target") << 100;
    QTest::newRow("past the target") << 110;
}

// The pushed total reaches the maximum of 100, so the cards 5, 10 and 20 become a single one of
// 35. The list starts at 65 or 75, and turning the card leads to the gift page.
void tst_ScoreFlow::targetReachedShowsGiftAndTellsTheRoom()
{
    QFETCH(int, current);

    openClassroom(6);
    // The classmate joins before the push, so that it is in the room when the command is sent.
    Zontra::Test::Participant &classmate = m_room.participant(10004, 6, "小红");
    new ScoreStudentObject(m_canvas);
    QJsonObject body = cards({5, 10, 20}, current, 100);
    body["item_url"] = giftUrl(3);
    body["item_name"] = "拼图";
    // A picture left by an earlier run would satisfy the check below without any download.
    QFile::remove(UserConfig::UrlToLocalPath(QUrl(giftUrl(3))));
    push(121, body);
    QPointer<ScoreCardListWidget> list = waitForCardList();
    QVERIFY(list);
    QObject *model = list->findChild<ScoreCardListQmlView *>()->rootObject()->findChild<QObject *>(
        "ScoreCardListModel");
    QCOMPARE(model->property("count").toInt(), 1); // merged into one card of 35
    QCOMPARE(labelAt(list, "ScoreCardListWidget_number", {86, 20})->text(),
             QString::number(current - 35));
    // The gift's picture is fetched for the summary.
    QTRY_VERIFY(QFile::exists(UserConfig::UrlToLocalPath(QUrl(giftUrl(3)))));

    QSignalSpy done(list.data(), &ScoreCardListWidget::allCardFlipped);
    QSignalSpy reached(list.data(), &ScoreCardListWidget::targetScoreReached);
    auto *view = list->findChild<ScoreCardListQmlView *>();
    QSignalSpy flipped(view, &ScoreCardListQmlView::cardFlipped);
    flipAll(list);
    QCOMPARE(flipped.first().first().toInt(), 35);
    QCOMPARE(reached.size(), 1);
    // The two signals exclude each other: a list that reaches the target reports
    // targetScoreReached in place of allCardFlipped.
    QCOMPARE(done.size(), 0);
    auto *page = list->findChild<QFrame *>("ScoreCardListWidget_cgra");
    QVERIFY(page && page->isVisible());
    QVERIFY(!view->isVisible());
    QCOMPARE(list->findChild<QLabel *>("ScoreCardListWidget_msg1")->text(), QString("拼图"));
    QCOMPARE(list->findChild<QLabel *>("ScoreCardListWidget_msg2")->text(),
             QString("恭喜你获得奖励"));
    // What is still needed stops at 0: with a total of 110 it does not become -10.
    QCOMPARE(labelAt(list, "ScoreCardListWidget_number", {50, 66})->text(), QString("0"));
    // The close button is offered now; like every window's, it shows while the pointer is
    // at its corner, which the hover poll may have checked since the clicks.
    auto *close = list->findChild<QPushButton *>("CommonWndCloseBtnMac");
    QTest::mouseMove(list, close->mapTo(list.data(), close->rect().center()));
    QTRY_VERIFY(close->isVisible());

    // The room hears of it: command 13 to everybody with the student and the gift.
    QVERIFY(m_room.waitFor([&] { return !classmate.eventsOf("ctrl_message").empty(); }));
    const auto messages = classmate.eventsOf("ctrl_message");
    // Exactly one message, so the gift is not announced twice.
    QCOMPARE(messages.size(), size_t(1));
    const std::shared_ptr<BaseCmd> cmd =
        ConvertJsonToSyncCmd(QByteArray::fromStdString(messages.front().data));
    auto *score = dynamic_cast<ScoreSyncCmd *>(cmd.get());
    QVERIFY(score);
    QCOMPARE(score->to_uid, 0u);
    QCOMPARE(score->uid, LS::Test::kDemoStudent.uid);
    QCOMPARE(score->user_name, UserConfig::Get()->GetNickName());
    QCOMPARE(score->item_url, giftUrl(3));

    // One row is enough for the picture; the other would overwrite it under the same name.
    if (current == 100) {
        QTest::qWait(400); // the pictures' scaling
        checkLabelsInside(list);
        grab(list, "score-card-gift.png");
    }
}

void tst_ScoreFlow::secondListFollowsOneSecondAfterTheFirstIsFlipped()
{
    openClassroom(6);
    new ScoreStudentObject(m_canvas);
    push(121, cards({2, 3}, 20, 100));
    // Continues where the first list ends: 24 less the card of 4 makes a start of 20, the total of
    // the first push. This number identifies the second list below.
    push(121, cards({4}, 24, 100));
    QPointer<ScoreCardListWidget> first = waitForCardList();
    QVERIFY(first);
    QTest::qWait(200); // both pushes are in
    QCOMPARE(alive<ScoreCardListWidget>(m_canvas).size(), 1);

    // The pause is counted from the last turn, not from when the test saw it.
    QElapsedTimer clock;
    connect(first.data(), &ScoreCardListWidget::allCardFlipped, this, [&clock] { clock.start(); });
    // Created after the connection that starts the clock, so one signal both starts the clock and
    // is counted here.
    QSignalSpy done(first.data(), &ScoreCardListWidget::allCardFlipped);
    flipAll(first);
    QCOMPARE(done.size(), 1);
    // Nobody closes the list here. With another one waiting it goes by itself, unlike the lone
    // list in cardsCountUpToTheirTotals.
    QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
    // The pause is one second, and the 100 ms below it leave room for timer inaccuracy.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QPointer<ScoreCardListWidget> second = waitForCardList();
    QVERIFY(second);
    QCOMPARE(labelAt(second, "ScoreCardListWidget_number", {86, 20})->text(), QString("20"));
}

void tst_ScoreFlow::contestCardsWaitForTheResult()
{
    openClassroom(6);
    auto *student = new ScoreStudentObject(m_canvas);

    // Alone: shown only when the contest's result picture has gone.
    push(121, cards({6}, 30, 100, 2));
    // A fixed wait, since there is no event to wait for when something must not appear.
    QTest::qWait(500);
    QVERIFY(alive<ScoreCardListWidget>(m_canvas).isEmpty());
    // Called directly in place of a real contest, whose result picture would trigger it on
    // closing.
    student->onPKResultWidgetDestroyed();
    QPointer<ScoreCardListWidget> contest = waitForCardList();
    QVERIFY(contest);
    // The start values tell the lists apart in this test: 30 - 6 = 24 here, 37 - 1 = 36 for the
    // ordinary list and 36 - 6 = 30 for the last one.
    QCOMPARE(labelAt(contest, "ScoreCardListWidget_number", {86, 20})->text(), QString("24"));
    contest->close();
    QTRY_VERIFY(!contest);

    // Behind an ordinary list: shown when that one closes.
    push(121, cards({6}, 36, 100, 2));
    // Pushed after the contest cards and still shown first, because those are held back.
    push(121, cards({1}, 37, 100));
    QPointer<ScoreCardListWidget> ordinary = waitForCardList();
    QVERIFY(ordinary);
    QTest::qWait(200);
    QCOMPARE(labelAt(ordinary, "ScoreCardListWidget_number", {86, 20})->text(), QString("36"));
    // The contest ending while a list is open changes nothing.
    student->onPKResultWidgetDestroyed();
    QCOMPARE(alive<ScoreCardListWidget>(m_canvas).size(), 1);
    ordinary->close();
    QTRY_VERIFY(!ordinary);
    // This time no call about the contest is needed, as closing the ordinary list is what releases
    // the cards.
    contest = waitForCardList();
    QVERIFY(contest);
    QCOMPARE(labelAt(contest, "ScoreCardListWidget_number", {86, 20})->text(), QString("30"));
}

void tst_ScoreFlow::giftListAndCardsInEitherOrder_data()
{
    QTest::addColumn<QList<int>>("pushes");
    QTest::addColumn<bool>("giftWaits");

    QTest::newRow("cards, then gifts") << QList<int>{121, 123} << true;
    QTest::newRow("two card lists, then gifts") << QList<int>{121, 121, 123} << true;
    // Only in this order may both windows be open together: a gift dialog already due does not
    // wait for cards that arrive after it.
    QTest::newRow("gifts, then cards") << QList<int>{123, 121} << false;
}

void tst_ScoreFlow::giftListAndCardsInEitherOrder()
{
    QFETCH(QList<int>, pushes);
    QFETCH(bool, giftWaits);

    openClassroom(6);
    new ScoreStudentObject(m_canvas);
    for (int id : pushes) {
        if (id == 121)
            push(121, cards({1}, 10, 100));
        else
            push(123, giftList({1, 2}));
    }
    QPointer<ScoreCardListWidget> list = waitForCardList();
    QVERIFY(list);
    if (!giftWaits) {
        QVERIFY(waitForChooseGift());
        return;
    }
    QTest::qWait(300); // every push is in
    QVERIFY(alive<ScoreChooseGiftWidget>(m_canvas).isEmpty());
    // Each card list closes in turn; the gifts come after the last.
    for (int i = 0; i < pushes.count(121); ++i) {
        // Checked before each close, so with two lists the dialog must not slip in between them.
        QVERIFY(alive<ScoreChooseGiftWidget>(m_canvas).isEmpty());
        list = waitForCardList();
        QVERIFY(list);
        list->close();
        QTRY_VERIFY(!list);
    }
    QPointer<ScoreChooseGiftWidget> dialog = waitForChooseGift();
    QVERIFY(dialog);
    QVERIFY(alive<ScoreCardListWidget>(m_canvas).isEmpty());
}

// ---- The gift choice ----

void tst_ScoreFlow::chooseGift()
{
    openClassroom(6);
    new ScoreStudentObject(m_canvas);
    QList<AvailableGiftInfo> finished;
    // The canvas is the context object, so the connection to this shared notifier ends when
    // cleanup destroys the window.
    connect(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::chooseGiftDidFinish,
            m_canvas, [&](const AvailableGiftInfo &info) { finished << info; });
    for (int n : {1, 2})
        QFile::remove(UserConfig::UrlToLocalPath(QUrl(giftUrl(n))));

    QJsonObject gifts = giftList({1, 2, 3});
    QJsonArray items = gifts["items"].toArray();
    QJsonObject local = items[2].toObject();
    local["item_url"] = "file:///etc/hostname"; // not a web address: never fetched
    items[2] = local;
    gifts["items"] = items;
    // Pushes gifts 1 to 3, with the third one's picture address replaced by a local file.
    push(123, gifts);
    QPointer<ScoreChooseGiftWidget> dialog = waitForChooseGift();
    QVERIFY(dialog);
    auto *confirm = dialog->findChild<QPushButton *>("CommonBtn1");
    QVERIFY(confirm && !confirm->isEnabled());
    QCOMPARE(confirm->text(), QString("确定"));

    // The pictures of web addresses arrive; the other stays the default one.
    for (int n : {1, 2})
        QTRY_VERIFY(QFile::exists(UserConfig::UrlToLocalPath(QUrl(giftUrl(n)))));
    QVERIFY(ScorePictureSource::localPath("file:///etc/hostname").isEmpty());
    QVERIFY(!QFile::exists(UserConfig::UrlToLocalPath(QUrl("file:///etc/hostname"))));
    auto *view = dialog->findChild<ScoreChooseGiftQmlView *>();
    QObject *giftModel = view->rootObject()->findChild<QObject *>("ScoreGiftModel");
    QVERIFY(giftModel);
    // Reads one row of the QML list model by calling its get function, since the model's roles are
    // not reachable from C++ as plain properties.
    auto urlOf = [giftModel](int row) {
        QJSValue entry;
        QMetaObject::invokeMethod(giftModel, "get", Q_RETURN_ARG(QJSValue, entry), Q_ARG(int, row));
        return entry.property("url").toString();
    };
    // The picture file existing is not enough: the model has to be switched to its local address
    // as well.
    QTRY_COMPARE(urlOf(0),
                 QUrl::fromLocalFile(UserConfig::UrlToLocalPath(QUrl(giftUrl(1)))).toString());
    QTRY_COMPARE(urlOf(1),
                 QUrl::fromLocalFile(UserConfig::UrlToLocalPath(QUrl(giftUrl(2)))).toString());
    QCOMPARE(urlOf(2), QString("../../Image/Score/default_img.png"));

    // A second list while the dialog is open: it keeps its gifts.
    push(123, giftList({1}));
    QTest::qWait(300);
    QCOMPARE(alive<ScoreChooseGiftWidget>(m_canvas).size(), 1);
    QCOMPARE(giftModel->property("count").toInt(), 3);

    // A selection that is no gift keeps the button off; the middle gift turns it on.
    QSignalSpy selected(view, &ScoreChooseGiftQmlView::selectedItemChanged);
    // Raises the view's own signal with the id 0. It counts as the first of the two selections
    // expected after the click.
    QMetaObject::invokeMethod(view->rootObject(), "selectedItemChanged", Q_ARG(QString, "0"));
    QVERIFY(!confirm->isEnabled());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(300, 147));
    QTRY_COMPARE(selected.size(), 2);
    // The middle place shows item 1, the first of the pushed list, and not item 2.
    QCOMPARE(selected.last().first().toString(), QString("1"));
    QVERIFY(confirm->isEnabled());
    QCOMPARE(view->getChoosedItemId(), qint64(1));
    QTest::qWait(300); // the pictures' repaint
    grab(dialog, "score-choose-gift.png");

    // Refused: a toast over the dialog, which stays for another try.
    *m_refuseTargets = 1;
    confirm->click();
    QTRY_COMPARE(toastTexts(dialog), QStringList{"选择奖品失败,请重试!"});
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(finished.isEmpty());

    // Accepted: the dialog closes and the class hears of the gift.
    *m_refuseTargets = 0;
    // The refused attempt went to the same address, so it is dropped to leave just the accepted
    // request to be counted.
    m_room.service()->clearRequests();
    confirm->click();
    // The dialog is closed by the answer to the request and not by the click, so this has to wait.
    QTRY_VERIFY(!dialog);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().item_id, qint64(1));
    QCOMPARE(finished.first().item_name, QString("铅笔"));
    const QList<RecordedRequest> sent = requestsTo(kSetTargetPath);
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    QCOMPARE(body.value("uid").toInt(), int(LS::Test::kDemoStudent.uid));
    QCOMPARE(body.value("target_item_id").toInt(), 1);
    QCOMPARE(body.value("course_id").toString(), m_room.courseId());

    // A list without gifts opens nothing: it could be neither confirmed nor closed.
    push(123, giftList({}));
    QTest::qWait(500);
    QVERIFY(alive<ScoreChooseGiftWidget>(m_canvas).isEmpty());
}

// ---- Congratulations ----

void tst_ScoreFlow::congratulationsQueueOneAtATime()
{
    openClassroom(6);
    // Each message claims another name; the room's name of its sender is shown, and a
    // sender the room does not know gets no pop-up.
    Zontra::Test::Participant &red = m_room.participant(10004, 6, "<b>小红</b>");
    Zontra::Test::Participant &gang = m_room.participant(10006, 6, "小刚");
    Zontra::Test::Participant &li = m_room.participant(10008, 6, "小丽");
    new ScoreStudentObject(m_canvas);
    const QString web = giftUrl(2);
    const QString local = QStringLiteral("file:///etc/hostname");
    // Removed so that finding the file later proves it was fetched for a pop-up.
    QFile::remove(UserConfig::UrlToLocalPath(QUrl(web)));

    // Pairs the participant that sends with what its message claims: uid and name are content the
    // sender is free to choose.
    struct Command
    {
        Zontra::Test::Participant *from;
        uint32_t uid;
        const char *claimed;
        QString url;
    };
    const Command commands[] = {{&red, 99999, "小明", web},
                                {&red, red.uid(), "小明", web},
                                {&gang, gang.uid(), "<b>小红</b>", local},
                                {&li, li.uid(), "老师", web}};
    for (const Command &command : commands) {
        ScoreSyncCmd cmd;
        cmd.uid = command.uid;
        cmd.user_name = QString::fromUtf8(command.claimed);
        cmd.item_url = command.url;
        // All four are sent before the first pop-up is looked at, so the queue really has to hold
        // some back.
        QCOMPARE(RoomFixture::sendControl(*command.from, 0, cmd), 0);
    }

    // Gives null unless exactly one pop-up is visible, so two at the same time would never pass
    // the waits below.
    auto current = [this]() -> CongratulationWidget * {
        const auto shown = alive<CongratulationWidget>(m_canvas);
        return shown.size() == 1 ? shown.first().data() : nullptr;
    };
    auto textOf = [](CongratulationWidget *popup) {
        return popup->findChild<QLabel *>("CongratulationWidget_line1")->text();
    };
    QElapsedTimer clock;
    QTRY_VERIFY(current());
    clock.start();
    CongratulationWidget *first = current();
    QLabel *line = first->findChild<QLabel *>("CongratulationWidget_line1");
    // Shown as it stands, shortened so that the whole sentence fits, and set apart for
    // direction.
    QCOMPARE(line->textFormat(), Qt::PlainText);
    // U+2068 and U+2069 isolate the name, so its writing direction cannot reorder the sentence.
    // The tags appear as plain characters, and the long name is cut to begin with <b and end in an
    // ellipsis.
    QVERIFY2(line->text().startsWith(QStringLiteral("恭喜\u2068<b")) &&
                 line->text().endsWith(QStringLiteral("…\u2069小朋友获得奖励")),
             qPrintable(line->text()));
    QVERIFY(line->width() <= 166);
    QTRY_VERIFY(QFile::exists(UserConfig::UrlToLocalPath(QUrl(web))));
    QTRY_COMPARE(first->y(), 55); // slid in below the top
    // Centred on the canvas, using the same integer division for both halves.
    QCOMPARE(first->x(), m_canvas->width() / 2 - first->width() / 2);
    QTest::qWait(300);
    grab(m_window.get(), "score-congratulation.png");
    QVERIFY(m_canvas->rect().contains(first->geometry()));
    QVERIFY(line->geometry().right() < first->width());

    // The next one waits for the first to fade out, and so does the third.
    QString previous = textOf(first);
    for (const char *name : {"小刚", "小丽"}) {
        // A change of text is the sign of the next pop-up, which works because the names differ.
        // The third sender claimed the first one's name, but 小刚 is what must appear.
        QTRY_VERIFY_WITH_TIMEOUT(current() && textOf(current()) != previous, 5000);
        // The clock starts when the test sees a pop-up, so this is the time until its successor is
        // seen, and it is restarted for each round.
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(alive<CongratulationWidget>(m_canvas).size(), 1);
        QCOMPARE(textOf(current()),
                 QStringLiteral("恭喜\u2068%1\u2069小朋友获得奖励").arg(QString::fromUtf8(name)));
        previous = textOf(current());
        clock.restart();
    }
    QVERIFY(!QFile::exists(UserConfig::UrlToLocalPath(QUrl(local))));
    // The local address must not turn into a request to the service either.
    for (const RecordedRequest &request : m_room.service()->requests())
        QVERIFY2(!request.path.contains("hostname"), qPrintable(request.path));
}

// ---- The teacher ----

void tst_ScoreFlow::teacherGiftDialog()
{
    openClassroom(9);
    m_room.participant(10004, 6, "小红");
    m_room.settle();
    auto *teacher = new ScoreTeacherObject(m_canvas);
    ScoreUserGiftInfoManager *manager = teacher->giftInfoManager();

    // The class's state fails at first; the dialog shown again asks for it again.
    *m_giftInfoFailures = 2; // the state and the dialog's own permission request
    teacher->showStartWidget();
    // Searched right after the call without waiting, as the dialog is created and shown while the
    // call runs.
    auto *dialog = m_canvas->findChild<ScoreUserGiftWidget *>();
    QVERIFY(dialog && dialog->isVisible());
    auto *button = dialog->findChild<QPushButton *>("CommonBtn1");
    QTRY_COMPARE(m_giftInfoFailures->load(), 0);
    QTest::qWait(200);
    // An empty caption means the class's state is still unknown. The short wait lets the failed
    // answers arrive first.
    QVERIFY(button->text().isEmpty());
    dialog->close();
    teacher->showStartWidget();
    // Counts hidden dialogs too, so this shows that the same one is reused and none is left
    // behind.
    QCOMPARE(m_canvas->findChildren<ScoreUserGiftWidget *>().size(), 1);
    QTRY_COMPARE(button->text(), QString("开启奖励"));
    QVERIFY(manager->item(10004) && manager->item(10004)->inClass());

    // Opening the reward asks the students in class to choose.
    m_room.service()->clearRequests();
    button->click();
    QTRY_COMPARE(button->text(), QString("发奖卡"));
    const QList<RecordedRequest> tips = requestsTo(kTipsPath);
    QCOMPARE(tips.size(), 1);
    // The service lists 10002 and 10004, but only 10004 is asked to choose.
    QCOMPARE(QJsonDocument::fromJson(tips.first().body).object().value("stu_uids").toArray(),
             QJsonArray{10004});
    QCOMPARE(manager->item(10004)->getDisplayName(), QString("选择礼物中"));

    // The student's choice, then the gift reached.
    push(124, {{"uid", 10004}, {"gift_name", "拼图"}});
    // Push 124 replaces the choosing caption with the gift's name, and push 122 then clears the
    // gift, so the student is due for a reminder to choose the next one.
    QTRY_COMPARE(manager->item(10004)->getDisplayName(), QString("拼图"));
    push(122, {{"uid", 10004}, {"user_name", "小红"}, {"item_url", giftUrl(3)}});
    QTRY_VERIFY(!manager->item(10004)->hasGift());
    QCOMPARE(manager->item(10004)->getDisplayName(), QString("提醒选择礼物"));

    // The teacher sees the congratulations too.
    ScoreSyncCmd cmd;
    cmd.uid = 10004;
    cmd.user_name = "小红";
    cmd.item_url = giftUrl(3);
    emit m_room.bridge()->signal_sync_score(cmd);
    // Compared without waiting because the signal is emitted here directly, not sent through the
    // room.
    QCOMPARE(alive<CongratulationWidget>(m_canvas).size(), 1);
}

QTEST_MAIN(tst_ScoreFlow)
#include "tst_scoreflow.moc"
