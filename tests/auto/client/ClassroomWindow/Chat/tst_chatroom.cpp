// The chat panel in a room: the client under test plus scripted participants, the far
// side read from what they received. The panel is driven from the bridge's signals as
// the classroom will drive it. Ends with pictures of the panel and the share window's
// chat button, grabbed under Xvfb.

#include "ChatTestSupport.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"

#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/ChatEmotionView.h"
#include "ClassroomWindow/ChatInputView.h"
#include "ClassroomWindow/ChatToolbarView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/CustomChatBtn.h"
#include "ClassroomWindow/Helper.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/SensityWordUtility.h"
#include "ClassroomWindow/SuperSwineMan.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "LocalService.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <deque>
#include <memory>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kTeacher = 30001;
constexpr uint32_t kStudent = 10004;
constexpr uint32_t kAssistant = 20001;
// Used both to script the route and to remove it in cleanup(), so the two cannot drift apart.
const char kWordListPath[] = "/cdn/client/SensityWords/sensi_words.txt";

// Looks up the interface text by its key, so the tests compare with whatever wording the loaded
// locale has.
QString ids(const char *key)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

// Builds the payload with the same event class and converter the client uses. The uid inside the
// text is separate from the sender the room reports, so callers pass the uid of the participant
// that sends it.
std::string chatJson(uint32_t uid, const QString &text)
{
    ChatEvent event;
    event.uid = qint32(uid);
    event.SetMsg(text);
    return ConvertSyncCmdToJson(&event).toStdString();
}

// The chat lines a participant received, decoded, as (uid field, text).
QList<QPair<int, QString>> received(const Participant &participant)
{
    QList<QPair<int, QString>> lines;
    for (const auto &event : participant.eventsOf("chat_message")) {
        // Conversion can give null, and the room's chat events may hold commands of other types;
        // both are skipped. The type check is what makes the static_cast below valid.
        const std::shared_ptr<BaseCmd> cmd =
            ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
        if (!cmd || cmd->type != ChatEvent::kType)
            continue;
        const auto *chat = static_cast<const ChatEvent *>(cmd.get());
        lines << qMakePair(int(chat->uid), chat->Msg());
    }
    return lines;
}

QStringList toasts(QWidget *parent)
{
    QStringList texts;
    // Hidden toasts are left out, so a list with exactly one text means exactly one notice is on
    // screen. The text is read from the first label inside the toast.
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (toast->isVisible())
            texts << toast->findChild<QLabel *>()->text();
    }
    return texts;
}

// The chat panel inside a stand-in for the classroom window, wired to the bridge as the
// canvas wires it: received lines, the own speak bit, the room's chat bit and the ban
// button.
class ChatRoom
{
public:
    explicit ChatRoom(bool staff)
    {
        host.resize(600, 560);
        host.setObjectName(QStringLiteral("ChatHost"));
        host.setStyleSheet(QStringLiteral("QWidget#ChatHost { background: #5b7a99; }"));
        // The host owns the panel, so destroying a ChatRoom destroys the panel and its input box
        // with it.
        panel = new PublicChatView(&host);
        panel->move(20, 20);
        panel->setIdentity(staff);
        ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
        // The panel is the context object of these connections. The bridge is a singleton that
        // outlives the ChatRoom, and Qt drops the connections when the panel goes, so no lambda
        // runs with a dead this.
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_chat_message, panel,
                         [this](uint sender, uint, uchar, const QByteArray &data) {
                             const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(data);
                             if (!cmd || cmd->type != ChatEvent::kType)
                                 return;
                             // The row is credited to the sender reported by the room, not to the
                             // uid written inside the message.
                             panel->insertMessage(int(sender),
                                                  static_cast<const ChatEvent *>(cmd.get())->Msg());
                         });
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_user_chat_state_change, panel,
                         [this](uint uid, bool set) {
                             // Changes to other users' speak bits arrive here as well and must not
                             // touch our panel. A set bit means that speaking is allowed, hence
                             // the negation.
                             if (uid == Helper::getUserId())
                                 panel->setProhibit(!set);
                         });
        // Bit 0x100 of the room mode is taken as the room-wide ban. The last argument separates
        // the first state after entering (true) from a later change (false).
        QObject::connect(
            bridge, &ZoneFrameWrapper::signal_on_room_state_init_notify, panel,
            [this](uint, ushort mode, ushort) { panel->setGlobalProhibit(mode & 0x100, true); });
        QObject::connect(
            bridge, &ZoneFrameWrapper::signal_on_room_state_change_notify, panel,
            [this](uint, ushort mode, ushort) { panel->setGlobalProhibit(mode & 0x100, false); });
        // The button only asks. It changes nothing in the panel here; the panel follows when the
        // room's state change comes back through the connection above. The bridge takes "chat
        // allowed", so the ban is negated.
        QObject::connect(panel, &PublicChatView::prohibitButtonClicked, panel,
                         [](bool ban) { ZoneFrameWrapper::GetInstance()->SetRoomChatState(!ban); });
    }

    void show()
    {
        host.show();
        panel->show();
    }

    ChatInputView *box() const { return panel->inputView(); }
    ChatDisplayView *list() const { return panel->displayView(); }
    QList<QVariantMap> rows() const { return Test::chatRows(list()); }
    QStringList messages() const { return Test::chatMessages(list()); }

    // Goes through key events rather than a direct call, so the box's own handling runs: the word
    // filter, the mini game and the clearing of the text.
    void send(const QString &text)
    {
        box()->setFocus();
        Test::typeText(box(), text);
        QTest::keyClick(box(), Qt::Key_Return);
    }

    QWidget host;
    PublicChatView *panel = nullptr;
};

} // namespace

class tst_ChatRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sendAndReceive();
    void lineOfSomebodyWhoLeft();
    void personalAndRoomWideBans();
    void staffAreNotBanned_data();
    void staffAreNotBanned();
    void refusedSendKeepsTheText();
    void wordList_data();
    void wordList();
    void loaderEndsBeforeTheBox();
    void miniGame_data();
    void miniGame();
    void pictures();

private:
    // By default our user enters with the speak bit set; pass 0 to enter without it.
    bool enter(ChatRoom &chat, int role, uint32_t state = Zontra::USER_CHAT);

    // One room service serves the whole run: started in initTestCase, left after each test and
    // stopped at the end.
    RoomFixture m_room;
    qint64 m_now = 1000000;
};

void tst_ChatRoom::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions.
    QVERIFY(m_room.start(RoomFixture::Push | RoomFixture::FileStore, Test::kDemoTeacher));
    Test::applySkin();
}

void tst_ChatRoom::init()
{
    // Every send of a test comes long enough after the one before.
    ChatInputView::setClock([this] { return m_now += 60000; });
}

void tst_ChatRoom::cleanup()
{
    // cleanup() also runs after a failed test, which returns early from its own body, so whatever
    // must not leak into the next test is undone here. The random source matters most: miniGame's
    // lambda refers to that test's local variables, which are gone by now.
    m_room.leave();
    ChatInputView::setClock({});
    Helper::setRandomSource({});
    m_room.service()->removeRoute(QStringLiteral("GET"), QLatin1String(kWordListPath));
}

void tst_ChatRoom::cleanupTestCase()
{
    m_room.stop();
}

bool tst_ChatRoom::enter(ChatRoom &chat, int role, uint32_t state)
{
    // The ChatRoom already exists at this point, so its connections are in place before the first
    // room state arrives.
    if (!m_room.enter(role, state))
        return false;
    // The connection in ChatRoom handles later changes of the speak bit; the state we enter with
    // is applied by hand.
    chat.panel->setProhibit(!(state & Zontra::USER_CHAT));
    chat.show();
    // The list of words has been fetched and read.
    return m_room.waitFor([&] { return chat.box()->wordFilter()->IsLoaded(); });
}

void tst_ChatRoom::sendAndReceive()
{
    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    // The untidy blanks are deliberate: the row further down expects them trimmed and collapsed to
    // "李 老师".
    Participant &teacher =
        m_room.participant(kTeacher, Zontra::ROLE_TEACHER, "  李   老师 ", Zontra::USER_CHAT);
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    Participant &assistant = m_room.participant(kAssistant, Zontra::ROLE_ASSISTANT, "助教小周");
    m_room.settle();
    const uint32_t self = m_room.uid();
    QCOMPARE(Helper::getUserId(), self);

    // Own line: every participant receives it with our uid; our list shows it as ours.
    chat.send(QStringLiteral("大家好"));
    // An emotion has two forms: it travels as [:12:] and is shown in our list as an img tag. Both
    // are checked below.
    chat.box()->insertEmotion(12);
    QTest::keyClick(chat.box(), Qt::Key_Return);
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 2; }));
    const QList<QPair<int, QString>> expected{{int(self), QStringLiteral("大家好")},
                                              {int(self), QStringLiteral("[:12:]")}};
    QCOMPARE(received(student), expected);
    QCOMPARE(received(teacher), expected);
    QCOMPARE(chat.messages(),
             (QStringList{QStringLiteral("大家好"),
                          QStringLiteral("<img src='../../../../../Emotion/12.png'>")}));
    const QVariantMap own = chat.rows().first();
    QCOMPARE(own.value("id").toUInt(), self);
    QCOMPARE(own.value("type").toInt(), int(ChatDisplayView::MyChatMessage));
    QCOMPARE(own.value("name").toString(),
             Helper::displayUserName(UserConfig::Get()->GetNickName()));

    // Lines of others, with the names and looks the room gives them.
    QCOMPARE(teacher.sendChat(0, chatJson(kTeacher, QStringLiteral("同学们好\n请看黑板"))), 0);
    // These two lines cover what a peer's text goes through on its way into the list: emotion
    // codes become images, and markup is escaped so that it shows as typed. The teacher's line
    // above covers the line break, which becomes <br>.
    QCOMPARE(student.sendChat(0, chatJson(kStudent, QStringLiteral("老师好[:3:]"))), 0);
    QCOMPARE(assistant.sendChat(0, chatJson(kAssistant, QStringLiteral("<b>&"))), 0);
    // Two rows of our own and three from the others.
    QVERIFY(m_room.waitFor([&] { return chat.rows().size() == 5; }));
    const QList<QVariantMap> rows = chat.rows();
    const struct
    {
        uint32_t uid;
        const char *name;
        ChatDisplayView::ChatIdentityType identity;
        const char *message;
    } peers[] = {
        {kTeacher, "李 老师", ChatDisplayView::TeacherIdentity, "同学们好<br>请看黑板"},
        {kStudent, "小红", ChatDisplayView::StudentIdentity,
         "老师好<img src='../../../../../Emotion/3.png'>"},
        {kAssistant, "助教小周", ChatDisplayView::AssistantIdentity, "&lt;b&gt;&amp;"},
    };
    for (int i = 0; i < 3; ++i) {
        // Rows 0 and 1 are our own lines, so the peers start at row 2, in the order they sent.
        const QVariantMap &row = rows.at(2 + i);
        QCOMPARE(row.value("id").toUInt(), peers[i].uid);
        QCOMPARE(row.value("type").toInt(), int(ChatDisplayView::PeerChatMessage));
        QCOMPARE(row.value("name").toString(), QString::fromUtf8(peers[i].name));
        QCOMPARE(row.value("identity").toInt(), int(peers[i].identity));
        QCOMPARE(row.value("message").toString(), QString::fromUtf8(peers[i].message));
    }
    // Our own lines never come back to us.
    QCOMPARE(chat.rows().size(), 5);
}

void tst_ChatRoom::lineOfSomebodyWhoLeft()
{
    // The line and the leave come in that order: the line is shown as its sender sent it,
    // named and marked as the teacher, however late the client takes the two.
    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    {
        // A local object instead of one kept by the fixture: its destructor at the closing brace
        // takes the teacher out of the room right after the line is sent.
        Participant leaving(m_room.roomId(), kTeacher, Zontra::ROLE_TEACHER, "李老师");
        QCOMPARE(leaving.sendChat(0, chatJson(kTeacher, QStringLiteral("再见"))), 0);
    }
    // Both have reached the client before this thread takes the line (the library's thread
    // could be slower than this one on a loaded machine).
    Zontra::Test::drain();
    QVERIFY(m_room.waitFor([&] { return chat.rows().size() == 1; }));
    const QVariantMap row = chat.rows().first();
    // By now the teacher has left, so name and identity must not depend on the sender still being
    // in the room.
    QCOMPARE(row.value("name").toString(), QStringLiteral("李老师"));
    QCOMPARE(row.value("identity").toInt(), int(ChatDisplayView::TeacherIdentity));
    QCOMPARE(row.value("message").toString(), QStringLiteral("再见"));
}

void tst_ChatRoom::personalAndRoomWideBans()
{
    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    Participant &teacher = m_room.participant(kTeacher, Zontra::ROLE_TEACHER, "李老师");
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();
    const uint32_t self = m_room.uid();
    QPushButton *emotion = chat.panel->toolbarView()->toolButton(ChatToolbarView::EmotionButton);

    // The teacher takes our speak bit: the room refuses at once, and the panel follows.
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, self, Zontra::USER_CHAT), 0);
    // Calls the helper directly, past the panel, which may not know of the ban yet: the refusal
    // has to come from the room itself.
    QVERIFY(!Helper::sendChatMessage(QStringLiteral("还能说吗")));
    QVERIFY(m_room.waitFor([&] { return chat.panel->isProhibit(); }));
    QVERIFY(!chat.box()->isEnabled());
    QVERIFY(!emotion->isEnabled());
    QVERIFY(chat.box()->findChild<QLabel *>(QStringLiteral("ProhibitLabel"))->isVisible());

    // The room-wide ban on top; lifting the personal one leaves us banned.
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_SET_ROOM_BITS, 0, Zontra::ROOM_CHAT_FORBIDDEN), 0);
    // The two bans are kept apart. For a student the box is enabled only when neither applies, so
    // each is lifted in turn to show that one alone still blocks.
    QVERIFY(m_room.waitFor([&] { return chat.panel->isGlobalProhibit(); }));
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, self, Zontra::USER_CHAT), 0);
    QVERIFY(m_room.waitFor([&] { return !chat.panel->isProhibit(); }));
    QVERIFY(!chat.box()->isEnabled());
    // The room-wide ban also holds for a student whose own speak bit was never taken.
    QCOMPARE(student.sendChat(0, chatJson(kStudent, QStringLiteral("x"))),
             int(Zontra::ERR_TEXT_CHAT_LOCKED));

    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_CLEAR_ROOM_BITS, 0, Zontra::ROOM_CHAT_FORBIDDEN), 0);
    QVERIFY(m_room.waitFor([&] { return !chat.panel->isGlobalProhibit(); }));
    QVERIFY(chat.box()->isEnabled());
    QVERIFY(emotion->isEnabled());
    // Only the room-wide ban writes notices into the list; taking and returning the personal speak
    // bit added no row.
    QCOMPARE(chat.messages(), (QStringList{ids("IDS_PROHIBIT_ON"), ids("IDS_PROHIBIT_OFF")}));

    chat.send(QStringLiteral("我又能说话了"));
    // Exactly one line also proves that the refused one from the start of the test never reached
    // the others.
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
    QCOMPARE(received(student).first().second, QStringLiteral("我又能说话了"));
}

void tst_ChatRoom::staffAreNotBanned_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("teacher") << int(Zontra::ROLE_TEACHER);
    QTest::newRow("assistant") << int(Zontra::ROLE_ASSISTANT);
}

void tst_ChatRoom::staffAreNotBanned()
{
    QFETCH(int, role);
    ChatRoom chat(true);
    // Entering a banned room: the first state adds its line.
    QVERIFY(enter(chat, role, 0));
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();
    QPushButton *ban = chat.panel->toolbarView()->prohibitButton();
    QVERIFY(ban);

    // The ban button bans the whole room through the bridge; the room's answer sets it.
    QTest::mouseClick(ban, Qt::LeftButton);
    // Waits for the room's answer, because the click alone does not set the panel's state.
    QVERIFY(m_room.waitFor([&] { return chat.panel->isGlobalProhibit(); }));
    QVERIFY(ban->isChecked());
    // The tooltip names what the next click would do, so during a ban it offers to lift it.
    QCOMPARE(ban->toolTip(), ids("IDS_GLOBAL_PROHIBIT_OFF"));
    QCOMPARE(chat.messages(), QStringList{ids("IDS_PROHIBIT_ON")});
    QCOMPARE(student.sendChat(0, chatJson(kStudent, QStringLiteral("x"))),
             int(Zontra::ERR_TEXT_CHAT_LOCKED));

    // Staff still chat, and a cleared speak bit changes nothing for them.
    chat.panel->setProhibit(true);
    QVERIFY(chat.box()->isEnabled());
    chat.send(QStringLiteral("安静"));
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
    QCOMPARE(chat.rows().last().value("type").toInt(), int(ChatDisplayView::MyChatMessage));

    // The same button lifts the ban, again by way of the room.
    QTest::mouseClick(ban, Qt::LeftButton);
    QVERIFY(m_room.waitFor([&] { return !chat.panel->isGlobalProhibit(); }));
    QVERIFY(!ban->isChecked());
    QCOMPARE(chat.messages().last(), ids("IDS_PROHIBIT_OFF"));
}

void tst_ChatRoom::refusedSendKeepsTheText()
{
    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();

    // Makes just the next send fail, with code 7, so the second Return below gets through without
    // further setup.
    Zontra::Test::failNext(Zontra::Test::SendChatMessage, 7);
    Test::typeText(chat.box(), QStringLiteral("第一句"));
    chat.box()->insertEmotion(5);
    QTest::keyClick(chat.box(), Qt::Key_Return);
    // The failed line itself is not listed, only the system notice about it.
    QCOMPARE(chat.messages(), QStringList{ids("IDS_SEND_FAILED")});
    QCOMPARE(chat.rows().first().value("type").toInt(), int(ChatDisplayView::SystemChatMessage));
    // Converts the box's HTML back into the form that is sent, which shows that the emotion
    // survived the failure as well as the words.
    QCOMPARE(chat.box()->buildChatMessage(chat.box()->document()->toHtml()),
             QStringLiteral("第一句[:5:]"));

    // Sent again, it goes through.
    QTest::keyClick(chat.box(), Qt::Key_Return);
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
    QCOMPARE(received(student).first().second, QStringLiteral("第一句[:5:]"));
    QVERIFY(chat.box()->toPlainText().isEmpty());
    // The failure notice and the line that finally went through.
    QCOMPARE(chat.rows().size(), 2);
}

void tst_ChatRoom::wordList_data()
{
    QTest::addColumn<QByteArray>("served"); // empty: the demo list; "404": a failure
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");

    // The first entry has a blank and capitals, the second line is empty, one entry holds a NUL,
    // and the last has no line end.
    static const char crlfList[] = "Foo Bar\r\n\r\n" // blanks and capitals still match
                                   "\xe5\xa5\xbd\xe5\x9d\x8f\r\n"
                                   "nul\0ignored\r\n"
                                   "last";
    // The length is given because the text contains a NUL, where the constructor would otherwise
    // stop. The 1 taken off is the literal's own terminator.
    const QByteArray crlf(crlfList, sizeof crlfList - 1);
    // The reported match includes the blank before the word but, as "foo-bar!" shows below, not
    // the punctuation after it. The expected texts must be kept to the character.
    QTest::newRow("demo list, Latin with case") << QByteArray() << "You are STUPID"
                                                << " STUPID";
    QTest::newRow("demo list, Chinese with punctuation") << QByteArray() << "你是笨…蛋"
                                                         << "笨…蛋";
    QTest::newRow("demo list, clean") << QByteArray() << "你是好学生"
                                      << "";
    QTest::newRow("scripted list, CRLF") << crlf << "foo-bar!"
                                         << "foo-bar";
    QTest::newRow("scripted list, Chinese") << crlf << "好 坏"
                                            << "好 坏";
    QTest::newRow("scripted list, cut at NUL") << crlf << "NUL"
                                               << "NUL";
    QTest::newRow("scripted list, last line") << crlf << "the last"
                                              << " last";
    // A downloaded list replaces the demo list and is not added to it, so a word found only in the
    // demo list passes.
    QTest::newRow("scripted list, demo word passes") << crlf << "stupid"
                                                     << "";
    // With no download the client falls back to a list of its own, which has this word but not the
    // one in the next row.
    QTest::newRow("failed download, built-in list") << QByteArray("404") << "去死吧"
                                                    << "去死";
    QTest::newRow("failed download, demo word passes") << QByteArray("404") << "stupid"
                                                       << "";
}

void tst_ChatRoom::wordList()
{
    QFETCH(QByteArray, served);
    QFETCH(QString, text);
    QFETCH(QString, found);
    LS::Test::LocalService *service = m_room.service();
    // Removes the copy an earlier row may have left; otherwise the existence check below could
    // pass or fail on an old file.
    QFile::remove(SensityWordUtility::DownloadPath());
    // The route has to be in place before the ChatRoom is built, because the box starts loading
    // the list by itself.
    if (served == "404")
        service->addRoute(QStringLiteral("GET"), QLatin1String(kWordListPath),
                          LS::Test::ScriptedReply::text("gone", 404));
    else if (!served.isEmpty())
        service->addRoute(QStringLiteral("GET"), QLatin1String(kWordListPath),
                          LS::Test::ScriptedReply::text(served));

    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();
    QCOMPARE(chat.box()->wordFilter()->ContainSensityWord(text), found);
    const QString copy = SensityWordUtility::DownloadPath();
    // A failed download must not leave its error body behind as a word list.
    QCOMPARE(QFile::exists(copy), served != "404");

    chat.send(text);
    m_room.settle();
    if (found.isEmpty()) {
        QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
        return;
    }
    // Refused with a notice that leaves the text in view; the text stays for editing and
    // nothing leaves.
    QCOMPARE(toasts(chat.panel), QStringList{ids("IDS_CHAT_HAS_SENSITY_WORD")});
    const ToastWidget *toast = chat.panel->findChild<ToastWidget *>();
    // mapTo brings the toast into the panel's coordinates, the ones the box's geometry is compared
    // in.
    QVERIFY(!QRect(toast->mapTo(chat.panel, QPoint()), toast->size())
                 .intersects(chat.box()->geometry()));
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(chat.host.grab().save(QStringLiteral(LS_GRAB_DIR "/chat-word-refused.png")));
    QCOMPARE(chat.box()->toPlainText(), text);
    // The room was settled after the send, so a line that had slipped out would have arrived by
    // now.
    QVERIFY(received(student).isEmpty());
    QVERIFY(chat.rows().isEmpty());
}

void tst_ChatRoom::loaderEndsBeforeTheBox()
{
    // A long list keeps the loader busy; a line sent meanwhile passes, and the box can go
    // while the loader reads.
    // Appended piece by piece: a whole line built first would set the list's capacity to its
    // exact length at every append, and each append would copy the whole list.
    QByteArray big;
    // 400000 * 12 is enough: the longest line, "word399999" with its line end, takes 11 bytes.
    big.reserve(400000 * 12);
    for (int i = 0; i < 400000; ++i) {
        big += "word";
        big += QByteArray::number(i);
        big += '\n';
    }
    // Put last on purpose: it can be found only when the whole list has been read.
    big += "stupid";
    m_room.service()->addRoute(QStringLiteral("GET"), QLatin1String(kWordListPath),
                               LS::Test::ScriptedReply::text(big));
    // Enters through the fixture and not through enter(), which would wait for the list to load.
    QVERIFY(m_room.enter(Zontra::ROLE_STUDENT));
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();

    // Shown only once the loader runs: showing the box takes the interface thread long enough,
    // in an instrumented build, for the whole list to be read meanwhile.
    auto chat = std::make_unique<ChatRoom>(false);
    // The QPointer turns null when the filter is destroyed, which is how the test sees that it
    // went together with the box.
    QPointer<SensityWordUtility> filter = chat->box()->wordFilter();
    // Accepting "loaded" too keeps a fast machine from waiting until the timeout; the next line
    // then reports that case by name.
    QVERIFY(m_room.waitFor([&] { return filter->isRunning() || filter->IsLoaded(); }));
    QVERIFY2(filter->isRunning(), "the list was read before the test could look");
    chat->show();
    // The word is on the list but passes, because the filter is still loading.
    chat->send(QStringLiteral("stupid"));
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
    // Destroys the box while its loader may still be reading; this has to return without a crash
    // or a hang.
    chat.reset();
    QVERIFY(!filter);

    // Left to finish, the same list is read whole.
    ChatRoom second(false);
    // Reading a list this long may take far longer than the usual wait, hence 60 seconds.
    QVERIFY(m_room.waitFor([&] { return second.box()->wordFilter()->IsLoaded(); }, 60000));
    QCOMPARE(second.box()->wordFilter()->ContainSensityWord(QStringLiteral("stupid")),
             QStringLiteral("stupid"));
}

void tst_ChatRoom::miniGame_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("classroom");
    QTest::addColumn<QList<quint32>>("draws");
    QTest::addColumn<bool>("opened");

    // 1 << 30 is a quarter of the 32-bit range: a draw just below it wins for sixes, the value
    // itself does not.
    const quint32 quarter = 1u << 30;
    const quint32 eighth = 0x20000000; // scales to 10 of 80
    QTest::newRow("the words, always")
        << ids("IDS_HAVE_A_RELAX") << true << QList<quint32>() << true;
    // The rows pin the order of the draws: the first decides for sixes, and the second is taken
    // only if that did not open the game and decides for ones. So "1" wins with {0, eighth - 1},
    // as (2^29 - 1) * 80 / 2^32 is just under 10.
    QTest::newRow("sixes, lucky") << "666" << true << QList<quint32>{quarter - 1} << true;
    QTest::newRow("sixes, unlucky") << "6666" << true << QList<quint32>{quarter, 0} << false;
    QTest::newRow("one, lucky") << "1" << true << QList<quint32>{0, eighth - 1} << true;
    QTest::newRow("ones, unlucky") << "111" << true << QList<quint32>{0, eighth} << false;
    // 6666666666 is above 4294967295, the largest 32-bit value, so the text is not taken as a
    // number and nothing is drawn. The eleven ones fail in the same way.
    QTest::newRow("ten sixes do not fit") << "6666666666" << true << QList<quint32>() << false;
    QTest::newRow("eleven ones do not fit") << "11111111111" << true << QList<quint32>() << false;
    // Both draws are taken and both would win, so it is the text alone that keeps the game shut:
    // the sign counts, although the number would be 666.
    QTest::newRow("a sign") << "+666" << true << QList<quint32>{0, 0} << false;
    QTest::newRow("other digits") << "616" << true << QList<quint32>{0, 0} << false;
    QTest::newRow("no classroom") << "666" << false << QList<quint32>() << false;
    QTest::newRow("no classroom, the words")
        << ids("IDS_HAVE_A_RELAX") << false << QList<quint32>() << false;
}

void tst_ChatRoom::miniGame()
{
    QFETCH(QString, message);
    QFETCH(bool, classroom);
    QFETCH(QList<quint32>, draws);
    QFETCH(bool, opened);
    std::deque<quint32> queue(draws.cbegin(), draws.cend());
    int drawn = 0;
    // Draws are counted even when the queue has run out, so an extra one shows up in the check
    // below. It gets the highest value, which does not win. The cast keeps both returns the same
    // type, as the lambda's return type is deduced.
    Helper::setRandomSource([&] {
        ++drawn;
        if (queue.empty())
            return quint32(0xFFFFFFFF);
        const quint32 value = queue.front();
        queue.pop_front();
        return value;
    });
    std::unique_ptr<ClassroomWindow> window;
    if (classroom)
        window = std::make_unique<ClassroomWindow>();

    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();
    chat.send(message);

    // The exact count matters as much as the outcome: it shows which texts reach the random choice
    // at all.
    QCOMPARE(drawn, draws.size());
    QCOMPARE(chat.panel->isHidden(), opened);
    // Without a window the left side is false, which is what the two rows without a classroom
    // expect.
    QCOMPARE(window && window->findChild<SuperSwineMan *>() != nullptr, opened);
    // The line is sent and shown in every case.
    QVERIFY(m_room.waitFor([&] { return received(student).size() == 1; }));
    QCOMPARE(chat.rows().size(), 1);
    QCOMPARE(chat.rows().first().value("type").toInt(), int(ChatDisplayView::MyChatMessage));
}

void tst_ChatRoom::pictures()
{
    ChatRoom chat(false);
    QVERIFY(enter(chat, Zontra::ROLE_STUDENT));
    Participant &teacher = m_room.participant(kTeacher, Zontra::ROLE_TEACHER, "李老师");
    Participant &assistant = m_room.participant(kAssistant, Zontra::ROLE_ASSISTANT, "助教小周");
    Participant &student = m_room.participant(kStudent, Zontra::ROLE_STUDENT, "小红");
    m_room.settle();
    QCOMPARE(teacher.sendChat(0, chatJson(kTeacher, QStringLiteral("同学们好[:1:]\n今天学习分数"))),
             0);
    QCOMPARE(student.sendChat(0, chatJson(kStudent, QStringLiteral("老师好[:12:][:30:]"))), 0);
    QCOMPARE(assistant.sendChat(
                 0, chatJson(kAssistant, QStringLiteral("请大家打开课本第十二页，先看例题，"
                                                        "然后完成练习一和练习二。"))),
             0);
    QVERIFY(m_room.waitFor([&] { return chat.rows().size() == 3; }));
    chat.send(QStringLiteral("明白了[:48:]"));
    // Switched directly on the panel, without the room, just to get both notices into the picture.
    chat.panel->setGlobalProhibit(true, false);
    chat.panel->setGlobalProhibit(false, false);
    // Three lines from the others, one of our own and two notices.
    QVERIFY(m_room.waitFor([&] { return chat.rows().size() == 6; }));
    QCOMPARE(chat.rows().size(), 6);

    // Every bubble fits the list and no text runs out of its bubble.
    QQuickItem *root = chat.list()->rootObject();
    QTRY_VERIFY(Test::findQuickItem(root, QStringLiteral("bubble")));
    const QList<QQuickItem *> texts = Test::findQuickItems(root, QStringLiteral("messageText"));
    QCOMPARE(texts.size(), 6); // every row is in view
    for (QQuickItem *text : texts) {
        QVERIFY(text->width() <= 240);
        const QQuickItem *bubble = text->parentItem();
        // The bubble is mapped into the root item's coordinates, so the limits 0 and 270 apply to
        // where it really appears.
        const QRectF inList =
            bubble->mapRectToItem(root, QRectF(0, 0, bubble->width(), bubble->height()));
        QVERIFY2(inList.left() >= 0 && inList.right() <= 270,
                 qPrintable(text->property("text").toString()));
    }
    QTest::qWait(400); // the rows' grow animation
    QVERIFY(Test::saveGrab(chat.host.grab().toImage(), QStringLiteral("chat-panel.png")));

    // Scrolled up, a new line shows the new-message button.
    QObject *list = Test::chatMessageView(chat.list());
    // Moves the view away from the end, since the button is expected only when the new line would
    // go unseen.
    list->setProperty("contentY", 0);
    QCOMPARE(student.sendChat(0, chatJson(kStudent, QStringLiteral("还有一个问题"))), 0);
    QVERIFY(m_room.waitFor([&] { return list->property("newMessage").toBool(); }));
    QTest::qWait(400); // the button's fade
    QVERIFY(Test::saveGrab(chat.host.grab().toImage(), QStringLiteral("chat-new-message.png")));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");

    // The emotion picker, open.
    QPushButton *button = chat.panel->toolbarView()->toolButton(ChatToolbarView::EmotionButton);
    bool grabbed = false;
    // Queued before the click because the picker is handled inside it: grabbed is checked as soon
    // as mouseClick returns, so the timer has to fire while the click is still running. Emitting
    // emotionChosen then closes the picker.
    QTimer::singleShot(0, &chat.host, [&] {
        ChatEmotionView *picker = chat.panel->emotionView();
        QTRY_COMPARE(picker->rootObject()->property("rootScale").toReal(), 1.0);
        grabbed = Test::saveGrab(chat.host.grab().toImage(), QStringLiteral("chat-emotions.png"));
        emit picker->emotionChosen(-1);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(grabbed);
    QTRY_VERIFY(chat.panel->emotionView()->isHidden());

    // Banned, and the standalone panel the share window hosts.
    chat.panel->setProhibit(true);
    QVERIFY(Test::saveGrab(chat.panel->grab().toImage(), QStringLiteral("chat-banned.png")));
    chat.panel->setParent(nullptr);
    // setParent hides a widget and, with no parent, makes it a window of its own, so it has to be
    // shown again.
    chat.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(chat.panel));
    QVERIFY(Test::saveGrab(chat.panel->grab().toImage(), QStringLiteral("chat-standalone.png")));
    // Hands the panel back to the host, which deletes it at the end of the test.
    chat.panel->setParent(&chat.host);

    // The share window's chat button with its badge, over a desktop.
    QWidget bar;
    bar.setObjectName(QStringLiteral("ShareBar"));
    bar.setStyleSheet(QStringLiteral("QWidget#ShareBar { background: #7a8a9a; }"));
    bar.resize(3 * 55 + 40, 75);
    QList<CustomChatBtn *> buttons;
    // One, two and three digits, to see how the badge copes with each width.
    const int counts[] = {1, 12, 100};
    for (int i = 0; i < 3; ++i) {
        auto *chatButton = new CustomChatBtn(&bar);
        // The buttons stand at x = 10, 75 and 140 on a bar 3 * 55 + 40 = 205 wide.
        chatButton->move(10 + i * 65, 10);
        for (int n = 0; n < counts[i]; ++n)
            chatButton->increaseCount();
        buttons << chatButton;
    }
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(Test::saveGrab(bar.grab().toImage(), QStringLiteral("chat-share-button.png")));
}

int main(int argc, char **argv)
{
    // Written out instead of QTEST_MAIN because the client needs its own application class. It is
    // created before the test object, so it also outlives the room fixture inside it.
    CustomQApplication app(argc, argv);
    tst_ChatRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatroom.moc"
