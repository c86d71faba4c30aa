// The slide player bridge without a page: messages read from the player, scripts sent
// to it, the commands' completion and the window's memory of positions.

#include "ClassroomWindow/Canvas/PPT/Command/PPTScriptCommand.h"
#include "ClassroomWindow/Canvas/PPT/Command/PPTSyncInfo.h"
#include "ClassroomWindow/Canvas/PPT/PPTPlayerMessage.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

// parse and scripts run once for each row of their data functions; the other tests drive commands,
// sync state and the context directly and listen to their signals.
class tst_PPTBridge : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void scripts_data();
    void scripts();
    void commandCompletion();
    void lastSyncCmd();
    void jsContext();
};

// For refused rows the type column is only a filler, since parse compares it for accepted messages
// alone.
void tst_PPTBridge::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");

    QTest::newRow("type as text") << QStringLiteral("{\"type\":\"1\"}") << false << 0;
    QTest::newRow("fractional type") << QStringLiteral("{\"type\":1.5}") << false << 0;
    QTest::newRow("type 0") << QStringLiteral("{\"type\":0}") << false << 0;
    // 0 and 16 lie just outside the accepted numbers; parse below gets both 1 and 15 through.
    QTest::newRow("type 16") << QStringLiteral("{\"type\":16}") << false << 0;
    QTest::newRow("array") << QStringLiteral("[{\"type\":1}]") << false << 0;
    QTest::newRow("not json") << QStringLiteral("type=1") << false << 0;
    QTest::newRow("no type") << QStringLiteral("{\"slide\":2}") << false << 0;
    QTest::newRow("loading end") << QStringLiteral("{\"type\":3}") << true << 3;
    QTest::newRow("progress")
        << QStringLiteral("{\"type\":14,\"slide\":4,\"step\":2,\"report_progress\":true}") << true
        << 14;
}

void tst_PPTBridge::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, type);
    PPTPlayerMessage message;
    QCOMPARE(PPTPlayerMessage::parse(text, &message), accepted);
    if (accepted)
        QCOMPARE(message.type, type);

    // Members: absent, of another type or fractional read as zero; ids must be text.
    QVERIFY(PPTPlayerMessage::parse(QStringLiteral("{\"type\":1}"), &message));
    QCOMPARE(message.totalSlides, 0);
    QCOMPARE(message.width, 0);
    QCOMPARE(message.eventTrigger, false);
    // One unusable member does not refuse the message: width 4 is kept while height 3.5 and the
    // text version both read as 0.
    QVERIFY(PPTPlayerMessage::parse(
        QStringLiteral("{\"type\":1,\"total_slides\":12,\"width\":4,\"height\":3.5,"
                       "\"event_trigger\":true,\"version\":\"2\"}"),
        &message));
    QCOMPARE(message.totalSlides, 12);
    QCOMPARE(message.width, 4);
    QCOMPARE(message.height, 0);
    QCOMPARE(message.eventTrigger, true);
    QCOMPARE(message.version, 0);
    // The number 5 given as id leaves the id empty. The position is exempt from the whole-number
    // rule and keeps its 1.25.
    QVERIFY(PPTPlayerMessage::parse(
        QStringLiteral("{\"type\":12,\"id\":5,\"is_play\":true,\"pos\":1.25}"), &message));
    QCOMPARE(message.id, QString());
    QCOMPARE(message.isPlay, true);
    QCOMPARE(message.pos, 1.25);
    // Both kinds of quotes and a closing tag are escaped by QJsonDocument on the way in and must
    // come back unchanged.
    const QString xpath = QStringLiteral("//div[@id=\"a'b\"]</script>");
    QVERIFY(PPTPlayerMessage::parse(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), 15},
                                                    {QStringLiteral("slide"), 3},
                                                    {QStringLiteral("xpath"), xpath}})
                              .toJson()),
        &message));
    QCOMPARE(message.slide, 3);
    QCOMPARE(message.xpath, xpath);
}

// The script is built while the row is made, so scripts has nothing left to do but compare two
// texts.
void tst_PPTBridge::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // The builder takes the slide first, the player takes the step first: slide 4, step 2 becomes
    // GotoStep(2, 4, 1). Swapping them would still give a valid script, to the wrong place.
    QTest::newRow("jump") << PPTPlayerScript::gotoStep(4, 2)
                          << QStringLiteral("window.GotoStep(2, 4, 1)");
    QTest::newRow("click count") << PPTPlayerScript::clickCount(7)
                                 << QStringLiteral("Presentation.ClickCount(7)");
    // Milliseconds go in and seconds come out: 12345 becomes 12.345, and 3000 in the next row
    // becomes 3 without trailing zeros. The flag is written as 1 or 0.
    QTest::newRow("media ms") << PPTPlayerScript::setMediaState(QStringLiteral("v1"), true, 12345)
                              << QStringLiteral("window.SetMediaState(\"v1\", 1, 12.345)");
    QTest::newRow("media whole") << PPTPlayerScript::setMediaState(QStringLiteral("v1"), false,
                                                                   3000)
                                 << QStringLiteral("window.SetMediaState(\"v1\", 0, 3)");
    // What another participant sent stays one string literal.
    QTest::newRow("hostile id")
        << PPTPlayerScript::setMediaState(QStringLiteral("a\"); alert(1); (\""), false, 0)
        << QStringLiteral("window.SetMediaState(\"a\\\"); alert(1); (\\\"\", 0, 0)");
    // Place markers in an id are its characters, not places for the other values.
    QTest::newRow("id with %1") << PPTPlayerScript::setMediaState(QStringLiteral("v%1"), true, 500)
                                << QStringLiteral("window.SetMediaState(\"v%1\", 1, 0.5)");
    // If the values were filled in one after another with QString::arg, markers inside the id
    // would be taken for the places of the later values.
    QTest::newRow("id with %3") << PPTPlayerScript::setMediaState(QStringLiteral("%3%2"), false, 0)
                                << QStringLiteral("window.SetMediaState(\"%3%2\", 0, 0)");
    QTest::newRow("zip move") << PPTPlayerScript::activeClick(-1, QString())
                              << QStringLiteral("activeClick(-1,\"\")");
    // Quotes and backslashes are escaped, the slashes and the tag stay as they are; the single
    // backslash at the end becomes two.
    QTest::newRow("hostile xpath")
        << PPTPlayerScript::activeClick(2, QStringLiteral("//a[@x=\"1\"]\");x(\"</script>\\"))
        << QStringLiteral("activeClick(2,\"//a[@x=\\\"1\\\"]\\\");x(\\\"</script>\\\\\")");
    QTest::newRow("trigger") << PPTPlayerScript::runTrigger(9)
                             << QStringLiteral("Presentation.RunTrigger(9)");
}

void tst_PPTBridge::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(script, expected);
}

// A jump is finished by its target position, whatever the flag says. Next and previous have no
// target of their own, so the flag finishes them, whatever the position.
void tst_PPTBridge::commandCompletion()
{
    // Declared first, so it is destroyed last and outlives the commands that are given its
    // address.
    QObject window;
    PPTJumpToCommand jump(4, 2, &window);
    QCOMPARE(jump.script(), QStringLiteral("window.GotoStep(2, 4, 1)"));
    QVERIFY(jump.needSync());
    QSignalSpy jumped(&jump, &PPTScriptCommand::finished);
    jump.setProgress(4, 1, true); // another position, even flagged
    jump.setProgress(3, 2, true);
    QCOMPARE(jumped.count(), 0);
    // The flag is false here, so it is the match with slide 4, step 2 alone that finishes the
    // jump.
    jump.setProgress(4, 2, false);
    QCOMPARE(jumped.count(), 1);

    PPTNextCommand next(&window);
    PPTPrevCommand prev(&window);
    QCOMPARE(next.script(), QStringLiteral("Presentation.Next()"));
    QCOMPARE(prev.script(), QStringLiteral("Presentation.Prev()"));
    for (PPTScriptCommand *command :
         {static_cast<PPTScriptCommand *>(&next), static_cast<PPTScriptCommand *>(&prev)}) {
        QSignalSpy done(command, &PPTScriptCommand::finished);
        command->setProgress(9, 9, false);
        QCOMPARE(done.count(), 0);
        command->setProgress(1, 0, true); // any position, once flagged
        QCOMPARE(done.count(), 1);
    }
}

// Precedence of the three memories: a sent position wins over a received one, and a received one
// over the initial record. With none of them, slide and step are -1.
void tst_PPTBridge::lastSyncCmd()
{
    const auto position = [](int slide, int step) {
        PPTSyncCommand cmd;
        cmd.slide = slide;
        cmd.step = step;
        return cmd;
    };
    PPTSyncInfo info;
    QCOMPARE(info.lastSyncCmd().slide, -1);
    QCOMPARE(info.lastSyncCmd().step, -1);

    info.setInitCmd(position(2, 1));
    QCOMPARE(info.lastSyncCmd().slide, 2);
    info.setLastRecivedCmd(position(5, -1)); // unknown step: not taken
    QCOMPARE(info.lastSyncCmd().slide, 2);
    info.setLastRecivedCmd(position(5, 0));
    QCOMPARE(info.lastSyncCmd().slide, 5);
    info.setLastSendCmd(position(3, 2));
    info.setLastRecivedCmd(position(6, 1)); // newer, but the sent one wins
    QCOMPARE(info.lastSyncCmd().slide, 3);
    QCOMPARE(info.lastSyncCmd().step, 2);
    // The received record is still remembered: 6 is kept here although lastSyncCmd goes on
    // answering with the sent 3.
    QCOMPARE(info.lastRecivedCmd().slide, 6);
}

// Plain values leave through recvdMsg as text, maps and lists through recvdJsonMsg as JSON, so the
// five calls split into three and two.
void tst_PPTBridge::jsContext()
{
    WebEngineJsContext context;
    QSignalSpy texts(&context, &WebEngineJsContext::recvdMsg);
    QSignalSpy values(&context, &WebEngineJsContext::recvdJsonMsg);
    context.onMsg(QStringLiteral("{\"type\":3}"));
    context.onMsg(QVariantMap{{QStringLiteral("type"), 3}});
    // The double 16.0 has to arrive as 16, without a fraction.
    context.onMsg(QVariant(16.0));
    context.onMsg(QVariant(true));
    context.onMsg(QVariantList{1, 2});
    QCOMPARE(texts.count(), 3);
    QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("{\"type\":3}"));
    QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("16"));
    QCOMPARE(texts.at(2).at(0).toString(), QStringLiteral("true"));
    QCOMPARE(values.count(), 2);
    QVERIFY(values.at(0).at(0).value<QJsonValue>().isObject());
    QVERIFY(values.at(1).at(0).value<QJsonValue>().isArray());
}

// Creates a QCoreApplication only, so nothing in this suite may build a widget.
QTEST_GUILESS_MAIN(tst_PPTBridge)
#include "tst_pptbridge.moc"
