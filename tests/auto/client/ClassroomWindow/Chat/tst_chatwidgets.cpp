// The chat's parts on their own, without a room: the word tree and the built-in list,
// the markup of chat lines, the input box's rules, the tool row and the emotion picker,
// the panel's bans and modes, and the unread badges with the chat buttons.

#include "ChatTestSupport.h"
#include "SkinTestSupport.h"

#include "ClassroomWindow/ChatCountView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/ChatEmotionView.h"
#include "ClassroomWindow/ChatIcon.h"
#include "ClassroomWindow/ChatInputView.h"
#include "ClassroomWindow/ChatToolbarView.h"
#include "ClassroomWindow/CustomChatBtn.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/SensityWordTree.h"
#include "ClassroomWindow/SensityWordUtility.h"
#include "CustomQApplication.h"

#include "Base/Locale.h"
#include "Common/ToastWidget.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace LS;

namespace {

std::u32string u32(const QString &text)
{
    const QVector<uint> codes = text.toUcs4();
    return std::u32string(codes.cbegin(), codes.cend());
}

QString fromU32(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), int(text.size()));
}

QString ids(const char *key)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

// Types `script` into the box: "[:n:]" inserts emotion n, everything else is typed.
void type(ChatInputView *box, const QString &script)
{
    static const QRegularExpression token(QStringLiteral("\\[:(\\d+):\\]"));
    int from = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(script);
    const auto typeText = [box](const QString &text) { Test::typeText(box, text); };
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        typeText(script.mid(from, match.capturedStart() - from));
        box->insertEmotion(match.captured(1).toInt());
        from = match.capturedEnd();
    }
    typeText(script.mid(from));
}

// What the box would send now.
QString boxMessage(const ChatInputView *box)
{
    return box->buildChatMessage(box->document()->toHtml());
}

void pressReturn(ChatInputView *box, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(box, Qt::Key_Return, modifiers);
}

// The centre of a scene item of `view`, in the coordinates of `host`.
QPoint itemCentre(QmlWidget *view, const QString &name, QWidget *host)
{
    QQuickItem *item = Test::findQuickItem(view->rootObject(), name);
    if (!item)
        return QPoint(-1, -1);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return view->mapTo(host, centre.toPoint());
}

} // namespace

class tst_ChatWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void wordTree_data();
    void wordTree();
    void longWordsAreFreedWithoutRecursion();
    void longRunsOfSkippedCharacters_data();
    void longRunsOfSkippedCharacters();
    void builtInListLoadsOnItsThread();

    void markup_data();
    void markup();
    void messageListRows();
    void peerLineWhileScrolledUp();

    void buildChatMessage_data();
    void buildChatMessage();
    void limits_data();
    void limits();
    void interval_data();
    void interval();
    void sendKeys();
    void pasting();
    void banNotice();

    void toolbar();
    void emotionPicker();
    void panelBans();
    void panelModes();

    void badge_data();
    void badge();
    void chatButtons();
};

void tst_ChatWidgets::initTestCase()
{
    Test::applySkin();
}

void tst_ChatWidgets::cleanup()
{
    ChatInputView::setClock({});
}

void tst_ChatWidgets::wordTree_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");

    const QStringList ab{QStringLiteral("ab")};
    QTest::newRow("folded and skipped inside") << ab << QStringLiteral("xA-By") << "A-B";
    QTest::newRow("skipped at the start is kept") << ab << QStringLiteral("x.ab") << ".ab";
    QTest::newRow("shorter word wins") << QStringList{QStringLiteral("ab"), QStringLiteral("abc")}
                                       << QStringLiteral("zabc") << "ab";
    QTest::newRow("restart after the start")
        << QStringList{QStringLiteral("aab")} << QStringLiteral("aaab") << "aab";
    QTest::newRow("one character")
        << QStringList{QStringLiteral("笨")} << QStringLiteral("你真笨啊") << "笨";
    QTest::newRow("Chinese with punctuation inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("你是笨，蛋吗") << "笨，蛋";
    QTest::newRow("emotion inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("笨\uFFFC蛋") << "笨\uFFFC蛋";
    QTest::newRow("letter inside stops it")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("笨啊蛋") << "";
    QTest::newRow("list word with capitals, match starts at the blank")
        << QStringList{QStringLiteral("Stupid")} << QStringLiteral("so STUPID!") << " STUPID";
    QTest::newRow("list word with blank and dash")
        << QStringList{QStringLiteral("Stu-pid  X")} << QStringLiteral("stupidx") << "stupidx";
    QTest::newRow("list word of punctuation only")
        << QStringList{QStringLiteral("!!")} << QStringLiteral("wow!!") << "";
    QTest::newRow("beyond the basic plane")
        << QStringList{QStringLiteral("😀x")} << QStringLiteral("a😀 X") << "😀 X";
    // Characters that show nothing, a combining mark, and compatibility forms, on either
    // side.
    const QStringList stupid{QStringLiteral("stupid")};
    QTest::newRow("zero-width space inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("你笨\u200B蛋") << "笨\u200B蛋";
    QTest::newRow("zero-width joiner inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("你笨\u200D蛋") << "笨\u200D蛋";
    QTest::newRow("soft hyphen inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("你笨\u00AD蛋") << "笨\u00AD蛋";
    // Fillers that count as letters and still show nothing.
    QTest::newRow("Hangul filler inside")
        << QStringList{QStringLiteral("笨蛋")} << QStringLiteral("你笨\u3164蛋") << "笨\u3164蛋";
    QTest::newRow("halfwidth Hangul filler inside")
        << stupid << QStringLiteral("xstu\uFFA0pid") << "stu\uFFA0pid";
    QTest::newRow("Hangul choseong and jungseong fillers inside")
        << stupid << QStringLiteral("s\u115Ftu\u1160pid") << "s\u115Ftu\u1160pid";
    QTest::newRow("Hangul filler in the list word")
        << QStringList{QStringLiteral("笨\u3164蛋")} << QStringLiteral("你笨蛋") << "笨蛋";
    QTest::newRow("combining mark on a letter")
        << stupid << QStringLiteral("xstu\u0301pid") << "stu\u0301pid";
    QTest::newRow("fullwidth letters in the text")
        << stupid << QStringLiteral("ｘＳＴＵＰＩＤ！") << "ＳＴＵＰＩＤ";
    QTest::newRow("fullwidth letters in the list")
        << QStringList{QStringLiteral("ｓｔｕｐｉｄ")} << QStringLiteral("xstupid") << "stupid";
    QTest::newRow("empty text") << ab << QString() << "";
    QTest::newRow("no words") << QStringList() << QStringLiteral("ab") << "";
}

void tst_ChatWidgets::wordTree()
{
    QFETCH(QStringList, words);
    QFETCH(QString, text);
    QFETCH(QString, found);
    Base::SensityWordTree tree;
    for (const QString &word : words)
        tree.AddSensityWord(u32(word));
    QCOMPARE(fromU32(tree.ContainSensityWord(u32(text))), found);
}

void tst_ChatWidgets::longWordsAreFreedWithoutRecursion()
{
    // A node per character: freeing this by recursion would overflow the stack.
    auto *tree = new Base::SensityWordTree;
    tree->AddSensityWord(std::u32string(2000000, U'a'));
    tree->AddSensityWord(u32(QStringLiteral("ab")));
    QCOMPARE(fromU32(tree->ContainSensityWord(u32(QStringLiteral("cab")))), QStringLiteral("ab"));
    delete tree;
}

void tst_ChatWidgets::longRunsOfSkippedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // A million blanks: crossing them again from each of their positions would not end
    // within the test's time.
    const QString blanks(1 << 20, QLatin1Char(' '));
    QTest::newRow("blanks before a letter no word starts with")
        << blanks + QStringLiteral("x") << "";
    QTest::newRow("blanks inside a word that does not go on")
        << QStringLiteral("a") + blanks + QStringLiteral("a") + blanks + QStringLiteral("c") << "";
    QTest::newRow("word after the blanks")
        << blanks + QStringLiteral("x") + blanks + QStringLiteral("ab")
        << blanks + QStringLiteral("ab");
}

void tst_ChatWidgets::longRunsOfSkippedCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    Base::SensityWordTree tree;
    tree.AddSensityWord(u32(QStringLiteral("ab")));
    QCOMPARE(fromU32(tree.ContainSensityWord(u32(text))), found);
}

void tst_ChatWidgets::builtInListLoadsOnItsThread()
{
    // Nobody is logged in, so there is nowhere to download to: the built-in list serves.
    SensityWordUtility filter;
    QVERIFY(filter.ContainSensityWord(QStringLiteral("去死")).isEmpty());
    filter.DownloadSensityWordFile();
    QTRY_VERIFY(filter.IsLoaded());
    QVERIFY(filter.wait(5000));
    QCOMPARE(filter.ContainSensityWord(QStringLiteral("你去·死吧")), QStringLiteral("去·死"));
    QCOMPARE(filter.ContainSensityWord(QStringLiteral("FUCK")), QStringLiteral("FUCK"));
    QVERIFY(filter.ContainSensityWord(QStringLiteral("你好")).isEmpty());

    // Loading again while loaded does nothing; unloading lets every text pass.
    filter.LoadSensityWordFile();
    QVERIFY(!filter.isRunning());
    filter.UnLoad();
    QVERIFY(!filter.IsLoaded());
    QVERIFY(filter.ContainSensityWord(QStringLiteral("去死")).isEmpty());
}

void tst_ChatWidgets::markup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString img = QStringLiteral("<img src='../../../../../Emotion/%1.png'>");
    QTest::newRow("emotion 12") << QStringLiteral("hi[:12:]") << "hi" + img.arg(12);
    QTest::newRow("first and last") << QStringLiteral("[:1:][:48:]") << img.arg(1) + img.arg(48);
    QTest::newRow("zero stays text") << QStringLiteral("[:0:]") << "[:0:]";
    QTest::newRow("49 stays text") << QStringLiteral("[:49:]") << "[:49:]";
    QTest::newRow("leading zero stays text") << QStringLiteral("[:012:]") << "[:012:]";
    QTest::newRow("letters stay text") << QStringLiteral("[:ab:]") << "[:ab:]";
    QTest::newRow("lone opener") << QStringLiteral("a [: b") << "a [: b";
    QTest::newRow("lone closer") << QStringLiteral("a :] b") << "a :] b";
    QTest::newRow("markup characters")
        << QStringLiteral("<b>&amp;</b>") << "&lt;b&gt;&amp;amp;&lt;/b&gt;";
    QTest::newRow("quotes") << QStringLiteral("\"x\" 'y'") << "&quot;x&quot; &#39;y&#39;";
    QTest::newRow("attribute text cannot leave the tag")
        << QStringLiteral("[:1:]' onerror='alert(1)") << img.arg(1) + "&#39; onerror=&#39;alert(1)";
    QTest::newRow("broken tag inside a code")
        << QStringLiteral("[:<img src=x:]") << "[:&lt;img src=x:]";
    QTest::newRow("line breaks") << QStringLiteral("一\n二") << "一<br>二";
}

void tst_ChatWidgets::markup()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    ChatDisplayView view(nullptr);
    QCOMPARE(view.parseChatMessage(text), html);
}

void tst_ChatWidgets::messageListRows()
{
    QWidget host;
    auto *view = new ChatDisplayView(&host);
    QVERIFY(view->rootObject());
    QCOMPARE(view->size(), QSize(270, 281));
    view->insertMessage(-1, ChatDisplayView::SystemChatMessage, QStringLiteral("发送失败！"));
    // Without a room every sender is unknown: "UID:" and the student look.
    view->insertMessage(4242, ChatDisplayView::PeerChatMessage, QStringLiteral("<i>[:3:]"));
    const QList<QVariantMap> rows = Test::chatRows(view);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("id").toInt(), -1);
    QCOMPARE(rows[0].value("type").toInt(), int(ChatDisplayView::SystemChatMessage));
    QCOMPARE(rows[0].value("name").toString(), QString());
    QCOMPARE(rows[1].value("id").toInt(), 4242);
    QCOMPARE(rows[1].value("name").toString(), QStringLiteral("UID:4242"));
    QCOMPARE(rows[1].value("identity").toInt(), int(ChatDisplayView::StudentIdentity));
    QCOMPARE(rows[1].value("message").toString(),
             QStringLiteral("&lt;i&gt;<img src='../../../../../Emotion/3.png'>"));
}

void tst_ChatWidgets::peerLineWhileScrolledUp()
{
    QWidget host;
    auto *view = new ChatDisplayView(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QObject *list = Test::chatMessageView(view);
    const auto atEnd = [list] {
        QVariant end;
        QMetaObject::invokeMethod(list, "atEnd", Q_RETURN_ARG(QVariant, end));
        return end.toBool();
    };
    QQuickItem *button =
        Test::findQuickItem(view->rootObject(), QStringLiteral("newMessageButton"));
    QVERIFY(list && button);
    for (int i = 0; i < 30; ++i)
        view->insertMessage(-1, ChatDisplayView::SystemChatMessage, QString::number(i));
    QTRY_VERIFY(atEnd());
    // At the end, a peer line keeps the list there.
    view->insertMessage(7, ChatDisplayView::PeerChatMessage, QStringLiteral("跟上"));
    QTRY_VERIFY(atEnd());
    QVERIFY(!list->property("newMessage").toBool());

    const auto scrollUp = [&] {
        list->setProperty("contentY", 0);
        QTRY_VERIFY(!atEnd());
    };
    scrollUp();
    view->insertMessage(7, ChatDisplayView::PeerChatMessage, QStringLiteral("新的"));
    QCOMPARE(list->property("contentY").toReal(), 0.0);
    QVERIFY(list->property("newMessage").toBool());
    QTRY_COMPARE(button->opacity(), 1.0);

    // Own and system lines always go to the end, which hides the button.
    for (const auto type : {ChatDisplayView::MyChatMessage, ChatDisplayView::SystemChatMessage}) {
        view->insertMessage(7, type, QStringLiteral("x"));
        QTRY_VERIFY(atEnd());
        QVERIFY(!list->property("newMessage").toBool());
        QTRY_COMPARE(button->opacity(), 0.0);
        scrollUp();
    }

    // The button goes to the end too.
    view->insertMessage(7, ChatDisplayView::PeerChatMessage, QStringLiteral("再来"));
    QTRY_COMPARE(button->opacity(), 1.0);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(atEnd());
    QVERIFY(!list->property("newMessage").toBool());
}

void tst_ChatWidgets::buildChatMessage_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("message");

    const QString twoParagraphs =
        QStringLiteral("<html><body><p> 一  <img src=\"emotion://7\"/></p><p>二<br/><span>x</span>"
                       "<img src=\"http://a/b.png\"/> </p></body></html>");
    QTest::newRow("student simplified") << false << twoParagraphs << "一 [:7:] 二";
    QTest::newRow("staff keeps lines") << true << twoParagraphs << "一  [:7:]\n二";
    QTest::newRow("not XML") << true << QStringLiteral("<p>a<br></p>") << "";
    QTest::newRow("no paragraph") << true << QStringLiteral("<html>a</html>") << "";
}

void tst_ChatWidgets::buildChatMessage()
{
    QFETCH(bool, staff);
    QFETCH(QString, html);
    QFETCH(QString, message);
    ChatInputView box;
    box.setIdentity(staff);
    QCOMPARE(box.buildChatMessage(html), message);
}

void tst_ChatWidgets::limits_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");

    const QString han = QStringLiteral("汉");
    QTest::newRow("student, 20 Chinese characters fit")
        << false << han.repeated(20) << QString() << han.repeated(20);
    QTest::newRow("student, the 21st is lost")
        << false << han.repeated(21) << QString() << han.repeated(20);
    QTest::newRow("student, emotions 1-9 take 5 bytes")
        << false << QStringLiteral("[:5:]").repeated(13) << QString()
        << QStringLiteral("[:5:]").repeated(12);
    QTest::newRow("student, emotions 10-48 take 6 bytes")
        << false << QStringLiteral("[:12:]").repeated(11) << QString()
        << QStringLiteral("[:12:]").repeated(10);
    QTest::newRow("student, text around an emotion")
        << false << QStringLiteral("a[:3:]b c") << QString() << QStringLiteral("a[:3:]b c");
    QTest::newRow("staff, 150 bytes")
        << true << QString(151, QLatin1Char('a')) << QString() << QString(150, QLatin1Char('a'));
    QTest::newRow("staff, a long paste keeps its beginning")
        << true << QString() << QStringLiteral("0123456789").repeated(300)
        << QStringLiteral("0123456789").repeated(15);
    QTest::newRow("staff, a paste after text")
        << true << QStringLiteral("你好") << han.repeated(60) << "你好" + han.repeated(48);
}

void tst_ChatWidgets::limits()
{
    QFETCH(bool, staff);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    ChatInputView box;
    box.setIdentity(staff);
    type(&box, typed);
    if (!pasted.isEmpty())
        QVERIFY(box.pasteTextMessage(pasted));
    QCOMPARE(boxMessage(&box), message);
    QVERIFY(boxMessage(&box).toUtf8().size() <= box.maxMessageBytes());
}

void tst_ChatWidgets::interval_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<qint64>("firstMs");
    QTest::addColumn<qint64>("secondMs");
    QTest::addColumn<bool>("sent");

    QTest::newRow("student, 4.1 s but 5 whole seconds") << false << 10900ll << 15000ll << true;
    QTest::newRow("student, 4 whole seconds") << false << 10900ll << 14900ll << false;
    QTest::newRow("staff, next second") << true << 10900ll << 11000ll << true;
    QTest::newRow("staff, same second") << true << 10100ll << 10999ll << false;
}

void tst_ChatWidgets::interval()
{
    QFETCH(bool, staff);
    QFETCH(qint64, firstMs);
    QFETCH(qint64, secondMs);
    QFETCH(bool, sent);
    qint64 now = firstMs;
    ChatInputView::setClock([&now] { return now; });
    ChatInputView box;
    box.setIdentity(staff);
    QSignalSpy sends(&box, &ChatInputView::inputSent);
    QSignalSpy fast(&box, &ChatInputView::inputFast);
    type(&box, QStringLiteral("一"));
    pressReturn(&box);
    QCOMPARE(sends.count(), 1);
    QVERIFY(box.toPlainText().isEmpty());

    now = secondMs;
    type(&box, QStringLiteral("二"));
    pressReturn(&box);
    QCOMPARE(sends.count(), sent ? 2 : 1);
    QCOMPARE(fast.count(), sent ? 0 : 1);
    // A refused send leaves the text for later.
    QCOMPARE(box.toPlainText(), sent ? QString() : QStringLiteral("二"));
}

void tst_ChatWidgets::sendKeys()
{
    qint64 now = 100000;
    ChatInputView::setClock([&now] { return now; });
    ChatInputView box;
    QSignalSpy sends(&box, &ChatInputView::inputSent);

    // A student: Shift+Return sends; the shortcut with Return or V does nothing.
    type(&box, QStringLiteral("ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("贴"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    pressReturn(&box, Qt::ControlModifier);
    QCOMPARE(box.document()->blockCount(), 1);
    QCOMPARE(box.toPlainText(), QStringLiteral("ab"));
    pressReturn(&box, Qt::ShiftModifier);
    QCOMPARE(sends.count(), 1);
    QCOMPARE(sends.last().at(0).toString(), QStringLiteral("ab"));

    // Blanks only: nothing is sent, the box is emptied.
    now += 10000;
    type(&box, QStringLiteral("   "));
    pressReturn(&box);
    QCOMPARE(sends.count(), 1);
    QVERIFY(box.toPlainText().isEmpty());

    // Staff: the shortcut with Return starts a new line; two paragraphs are two lines.
    now += 10000;
    box.setIdentity(true);
    type(&box, QStringLiteral("一"));
    pressReturn(&box, Qt::ControlModifier);
    type(&box, QStringLiteral("二"));
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(sends.count(), 2);
    QCOMPARE(sends.last().at(0).toString(), QStringLiteral("一\n二"));

    // A non-breaking space still builds a line.
    now += 10000;
    box.insertPlainText(QStringLiteral("a\u00A0b"));
    pressReturn(&box);
    QCOMPARE(sends.count(), 3);
    QCOMPARE(sends.last().at(0).toString(), QStringLiteral("a\u00A0b"));
}

void tst_ChatWidgets::pasting()
{
    ChatInputView box;
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral(
        "<html><body><!--StartFragment--><p>你好<a href=\"https://x\">链接</a>"
        "<img src=\"emotion://3\"/><img src=\"emotion://99\"/><img src=\"file:///etc/x.png\"/>"
        "<span>略</span></p><p>二</p></body></html>"));
    data->setText(QStringLiteral("plain"));
    QGuiApplication::clipboard()->setMimeData(data);

    // Students paste in no way.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY(box.toPlainText().isEmpty());

    box.setIdentity(true);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(boxMessage(&box), QStringLiteral("你好链接[:3:]二"));
    box.clear();

    // HTML that is not XML: its text instead.
    auto *loose = new QMimeData;
    loose->setHtml(QStringLiteral("<meta charset=utf-8><b>x"));
    loose->setText(QStringLiteral("plain"));
    QGuiApplication::clipboard()->setMimeData(loose);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(boxMessage(&box), QStringLiteral("plain"));
    QVERIFY(!box.pasteHtmlMessage(QStringLiteral("<html><body>no paragraph</body></html>")));
}

void tst_ChatWidgets::banNotice()
{
    ChatInputView box;
    type(&box, QStringLiteral("typed"));
    auto *label = box.findChild<QLabel *>(QStringLiteral("ProhibitLabel"));
    QVERIFY(label);
    QVERIFY(label->isHidden());
    box.setProhibit(true);
    QVERIFY(!box.isEnabled());
    QVERIFY(box.toPlainText().isEmpty());
    QVERIFY(box.placeholderText().isEmpty());
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), ids("IDS_CHAT_FORBIDDEN"));
    QCOMPARE(label->geometry(), box.rect());
    box.setProhibit(false);
    QVERIFY(box.isEnabled());
    QCOMPARE(box.placeholderText(), ids("IDS_CHAT_TIP"));
    QVERIFY(label->isHidden());
}

void tst_ChatWidgets::toolbar()
{
    ChatToolbarView bar;
    QCOMPARE(bar.size(), QSize(270, 40));
    QPushButton *emotion = bar.toolButton(ChatToolbarView::EmotionButton);
    QVERIFY(emotion);
    QCOMPARE(emotion->objectName(), QStringLiteral("ChatEmotionButton"));
    QCOMPARE(emotion->toolTip(), ids("IDS_EMOJI"));
    QVERIFY(!bar.prohibitButton());
    bar.setIdentity(false);
    QVERIFY(!bar.prohibitButton());

    QSignalSpy tools(&bar, &ChatToolbarView::toolButtonClicked);
    QSignalSpy bans(&bar, &ChatToolbarView::prohibitButtonClicked);
    bar.show();
    QTest::mouseClick(emotion, Qt::LeftButton);
    QCOMPARE(tools.count(), 1);
    QCOMPARE(tools.last().at(0).toInt(), 1);

    bar.setIdentity(true);
    QPushButton *ban = bar.prohibitButton();
    QVERIFY(ban);
    bar.setIdentity(true);
    bar.setIdentity(false);
    QCOMPARE(bar.prohibitButton(), ban);
    QCOMPARE(bar.findChildren<QPushButton *>().size(), 2);
    QTRY_VERIFY(ban->x() > emotion->x() + 200); // at the right end

    bar.setProhibit(true);
    QVERIFY(!emotion->isEnabled());
    QVERIFY(ban->isEnabled());
    bar.setProhibit(false);
    QVERIFY(emotion->isEnabled());

    QCOMPARE(ban->toolTip(), ids("IDS_GLOBAL_PROHIBIT_ON"));
    QTest::mouseClick(ban, Qt::LeftButton);
    QCOMPARE(bans.count(), 1);
    QCOMPARE(bans.last().at(0).toBool(), true);
    bar.setGlobalProhibit(true);
    QVERIFY(ban->isChecked());
    QCOMPARE(ban->toolTip(), ids("IDS_GLOBAL_PROHIBIT_OFF"));
    bar.setGlobalProhibit(false);
    QVERIFY(!ban->isChecked());
    QCOMPARE(ban->toolTip(), ids("IDS_GLOBAL_PROHIBIT_ON"));
}

void tst_ChatWidgets::emotionPicker()
{
    QWidget host;
    host.resize(400, 500);
    auto *panel = new PublicChatView(&host);
    panel->move(20, 20);
    host.show();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    ChatEmotionView *picker = panel->emotionView();
    ChatInputView *box = panel->inputView();
    QCOMPARE(picker->size(), QSize(264, 153));
    QCOMPARE(picker->pos(), QPoint(3, 127));
    QVERIFY(picker->isHidden());

    // The grid: 48 cells, 6 a row, more than the picker shows at once.
    QQuickItem *grid = Test::findQuickItem(picker->rootObject(), QStringLiteral("emotionGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->property("contentHeight").toInt(), 8 * 30 + 7 * 3);
    QVERIFY(grid->height() < grid->property("contentHeight").toReal());
    QQuickItem *seventh = Test::findQuickItem(picker->rootObject(), QStringLiteral("emotion7"));
    QTRY_COMPARE(seventh->position(), QPointF(0, 33));
    QCOMPARE(Test::findQuickItem(picker->rootObject(), QStringLiteral("emotion2"))->x(), 41.0);

    QPushButton *button = panel->toolbarView()->toolButton(ChatToolbarView::EmotionButton);
    QWindow *window = host.windowHandle();
    const auto openPickerAnd = [&](const std::function<void()> &act) {
        bool acted = false;
        QTimer::singleShot(0, &host, [&] {
            QTRY_VERIFY(picker->isVisible());
            QTRY_COMPARE(picker->rootObject()->property("rootScale").toReal(), 1.0);
            act();
            acted = true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(acted);
        QTRY_VERIFY(picker->isHidden());
    };

    // A cell: its number goes into the box, which takes the focus.
    openPickerAnd([&] {
        const QPoint cell = itemCentre(picker, QStringLiteral("emotion7"), &host);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, cell);
    });
    QCOMPARE(boxMessage(box), QStringLiteral("[:7:]"));
    QVERIFY(box->hasFocus());

    // A press outside closes it and reaches only the picker, not the box beneath.
    box->clear();
    int boxPresses = 0;
    struct PressCounter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &boxPresses;
    box->viewport()->installEventFilter(&counter);
    QSignalSpy chosen(picker, &ChatEmotionView::emotionChosen);
    openPickerAnd([&] {
        const QPoint inBox = box->mapTo(&host, QPoint(20, 20));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inBox);
    });
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), -1);
    QCOMPARE(boxPresses, 0);
    QVERIFY(box->toPlainText().isEmpty());

    // A banned student cannot open it.
    panel->setProhibit(true);
    QVERIFY(!button->isEnabled());
}

void tst_ChatWidgets::panelBans()
{
    QWidget host;
    auto *panel = new PublicChatView(&host);
    ChatDisplayView *list = panel->displayView();
    ChatInputView *box = panel->inputView();
    QPushButton *emotion = panel->toolbarView()->toolButton(ChatToolbarView::EmotionButton);
    const QString on = ids("IDS_PROHIBIT_ON");
    const QString off = ids("IDS_PROHIBIT_OFF");
    const auto banned = [&] {
        return !box->isEnabled() && !emotion->isEnabled() && panel->focusProxy() == nullptr;
    };
    const auto free = [&] {
        return box->isEnabled() && emotion->isEnabled() && panel->focusProxy() == box;
    };

    // The room's first state: allowed adds nothing.
    panel->setGlobalProhibit(false, true);
    QVERIFY(Test::chatMessages(list).isEmpty());
    QVERIFY(free());

    // Either ban keeps the student banned while the other holds.
    panel->setProhibit(true);
    QVERIFY(banned());
    panel->setGlobalProhibit(true, false);
    panel->setGlobalProhibit(true, false);
    QCOMPARE(Test::chatMessages(list), QStringList{on});
    panel->setProhibit(false);
    QVERIFY(banned());
    panel->setGlobalProhibit(false, false);
    QVERIFY(free());
    QCOMPARE(Test::chatMessages(list), (QStringList{on, off}));
    panel->setGlobalProhibit(true, true);
    QCOMPARE(Test::chatMessages(list), (QStringList{on, off, on}));
    for (const QVariantMap &row : Test::chatRows(list)) {
        QCOMPARE(row.value("id").toInt(), -1);
        QCOMPARE(row.value("type").toInt(), int(ChatDisplayView::SystemChatMessage));
    }

    // Staff: never banned; the ban button shows the room.
    QWidget staffHost;
    auto *staff = new PublicChatView(&staffHost);
    staff->setIdentity(true);
    QVERIFY(staff->inputView()->isStaff());
    staff->setProhibit(true);
    staff->setGlobalProhibit(true, true);
    QVERIFY(staff->inputView()->isEnabled());
    QPushButton *ban = staff->toolbarView()->prohibitButton();
    QVERIFY(ban && ban->isChecked());
    QCOMPARE(Test::chatMessages(staff->displayView()), QStringList{on});
    QSignalSpy clicks(staff, &PublicChatView::prohibitButtonClicked);
    staffHost.show();
    QTest::mouseClick(ban, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toBool(), false);
    staff->onProhibitButtonClicked(false);
    QCOMPARE(Test::chatMessages(staff->displayView()), (QStringList{on, off}));
}

void tst_ChatWidgets::panelModes()
{
    QWidget host;
    host.resize(800, 600);
    auto *panel = new PublicChatView(&host);
    QCOMPARE(panel->objectName(), QStringLiteral("PublicChatView"));
    QVERIFY(!panel->isStandalone());
    QCOMPARE(panel->size(), QSize(290, 442));
    QCOMPARE(panel->displayView()->pos(), QPoint(10, 41));
    QCOMPARE(panel->toolbarView()->pos(), QPoint(10, 322));
    QCOMPARE(panel->inputView()->pos(), QPoint(23, 362));
    QVERIFY(panel->styleSheet().contains(QLatin1String("PublicChatFrame2x.png")));
    host.show();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Embedded, the top strip does not drag.
    const QPoint at = panel->pos();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseMove(panel, QPoint(150, 40));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(150, 40));
    QCOMPARE(panel->pos(), at);

    panel->setParent(nullptr);
    QScopedPointer<PublicChatView> standalone(panel);
    QVERIFY(panel->isStandalone());
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->size(), QSize(272, 412));
    QCOMPARE(panel->displayView()->pos(), QPoint(1, 31));
    QCOMPARE(panel->toolbarView()->pos(), QPoint(1, 312));
    QCOMPARE(panel->inputView()->pos(), QPoint(14, 352));
    QVERIFY(panel->windowFlags() & Qt::Tool);
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(panel->styleSheet().contains(QLatin1String("PublicChatStandaloneFrame2x.png")));
    panel->setParent(nullptr);
    QVERIFY(panel->isStandalone());

    panel->move(100, 100);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const auto drag = [panel](QPoint from, QPoint by) {
        QMouseEvent press(QEvent::MouseButtonPress, from, panel->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &press);
        const QPoint to = from + by;
        QMouseEvent move(QEvent::MouseMove, to, panel->mapToGlobal(from) + by, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, panel->mapToGlobal(from) + by,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &release);
    };
    drag(QPoint(269, 29), QPoint(30, 40));
    QCOMPARE(panel->pos(), QPoint(130, 140));
    drag(QPoint(100, 30), QPoint(30, 40)); // below the strip
    QCOMPARE(panel->pos(), QPoint(130, 140));

    panel->setParent(&host);
    standalone.take();
    QVERIFY(!panel->isStandalone());
    QCOMPARE(panel->size(), QSize(290, 442));
    QVERIFY(!(panel->windowFlags() & Qt::Tool));
}

void tst_ChatWidgets::badge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "1";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99";
    QTest::newRow("250") << 250 << "99";
}

void tst_ChatWidgets::badge()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    ChatCountView badge;
    QCOMPARE(badge.size(), QSize(26, 26));
    for (int i = 0; i < count; ++i)
        badge.increaseCount();
    QCOMPARE(badge.count(), count);

    // What the badge should look like, drawn the same way.
    QImage expected(26, 26, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    if (!shown.isEmpty()) {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0x4f, 0x4f, 230));
        painter.drawEllipse(QRect(0, 0, 26, 26));
        painter.setPen(Qt::white);
        painter.setFont(badge.font());
        painter.drawText(QRect(0, 0, 26, 26), Qt::AlignCenter, shown);
    }
    QImage drawn(26, 26, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    badge.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(drawn, expected);

    badge.clearCount();
    QCOMPARE(badge.count(), 0);
}

void tst_ChatWidgets::chatButtons()
{
    CustomChatBtn share;
    QCOMPARE(share.size(), QSize(55, 55));
    auto *back = share.findChild<QFrame *>(QStringLiteral("ScreenShareChatBtnBackView"));
    QVERIFY(back);
    share.show();
    QVERIFY(QTest::qWaitForWindowExposed(&share));
    QCOMPARE(back->geometry(), QRect(10, 10, 35, 35));
    QCOMPARE(share.button()->geometry(), QRect(18, 17, 19, 20));
    QCOMPARE(share.countView()->pos(), QPoint(29, 0));
    QCOMPARE(share.button()->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy shareClicks(&share, &CustomChatBtn::signal_clicked);
    share.increaseCount();
    share.increaseCount();
    QTest::mouseClick(share.button(), Qt::LeftButton);
    QCOMPARE(shareClicks.count(), 1);
    QCOMPARE(share.countView()->count(), 0);
    share.increaseCount();
    QTest::mouseClick(&share, Qt::LeftButton, Qt::NoModifier, QPoint(3, 50));
    QCOMPARE(shareClicks.count(), 2);
    QCOMPARE(share.countView()->count(), 0);

    ChatIcon icon;
    QCOMPARE(icon.size(), QSize(50, 50));
    QCOMPARE(icon.toolTip(), ids("IDS_CHAT"));
    QCOMPARE(icon.getIcon()->geometry(), QRect(0, 10, 40, 40));
    QCOMPARE(icon.countView()->pos(), QPoint(19, 5));
    icon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&icon));
    QSignalSpy iconClicks(&icon, &ChatIcon::clicked);
    icon.increaseCount();
    QTest::mouseClick(icon.getIcon(), Qt::LeftButton);
    QCOMPARE(iconClicks.count(), 1);
    QCOMPARE(icon.countView()->count(), 0);
    icon.increaseCount();
    QTest::mouseClick(&icon, Qt::LeftButton, Qt::NoModifier, QPoint(45, 2));
    QCOMPARE(iconClicks.count(), 2);
    QCOMPARE(icon.countView()->count(), 0);
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_ChatWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatwidgets.moc"
