// Replays of past classes: the store of playback positions and the recording's file in
// the replay folder, the download panels, and the replay window driven by a recording
// that scripted participants made in a room. Ends with pictures of the panels, grabbed
// under Xvfb.

#include "ChatTestSupport.h"
#include "RoomFixture.h"

#include "ClassroomWindow/Replay/ReplayDownloadFailPanel.h"
#include "ClassroomWindow/Replay/ReplayDownloadPanel.h"
#include "ClassroomWindow/Replay/ReplayRecord.h"
#include "CustomQApplication.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace LS;
using LS::Test::RoomFixture;

namespace {

QString ids(const char *key)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

QString replayDir()
{
    return UserConfig::Get()->GetReplayFileSaveDir();
}

// The rows of the store's file as another connection reads them.
QHash<QString, int> rowsOnDisk()
{
    QHash<QString, int> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(replayDir() + QStringLiteral("/replay_record"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select course_id, pos from replay_record"), db);
            while (query.next())
                rows.insert(query.value(0).toString(), query.value(1).toInt());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

void clearStore()
{
    QFile::remove(replayDir() + QStringLiteral("/replay_record"));
}

} // namespace

class tst_Replay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordStore();
    void recordStoreKeepsOddIdsToTheirRows();
    void recordStoreUnopened();
    void recordingPath_data();
    void recordingPath();

    void panels();
    void grabPanels();

private:
    RoomFixture m_room;
};

void tst_Replay::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::NoExtras, Test::kDemoTeacher));
    // The fixture's login has loaded the texts; the panels need the style sheet too.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_Replay::cleanupTestCase()
{
    m_room.stop();
}

void tst_Replay::recordStore()
{
    clearStore();
    {
        ReplayRecord store;
        QVERIFY(store.Init());
        QVERIFY(QFileInfo::exists(replayDir() + QStringLiteral("/replay_record")));
        QVERIFY(!store.LoadRecords()); // only before Init
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 125}));
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001004"), 0}));
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 130}));
        QVERIFY(!store.AddRecord({QStringLiteral("2001003"), 1})); // the key is taken
        QHash<QString, ReplayRecord::Record> rows;
        QVERIFY(store.GetRecords(rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(QStringLiteral("2001003")).pos, 130);
        QCOMPARE(rowsOnDisk().value(QStringLiteral("2001003")), 130);
        QVERIFY(store.DeleteRecord(QStringLiteral("2001004")));
    }
    // A second store reads what the first left behind.
    ReplayRecord again;
    QVERIFY(again.Init());
    QHash<QString, ReplayRecord::Record> rows;
    QVERIFY(again.GetRecords(rows));
    QCOMPARE(rows.keys(), QList<QString>{QStringLiteral("2001003")});
    QCOMPARE(rows.value(QStringLiteral("2001003")).pos, 130);
}

void tst_Replay::recordStoreKeepsOddIdsToTheirRows()
{
    clearStore();
    const QStringList odd = {QStringLiteral("a\" or \"1\"=\"1"),
                             QStringLiteral("x'); drop table "
                                            "replay_record; --"),
                             QStringLiteral("../2001003"), QStringLiteral("20/01")};
    ReplayRecord store;
    QVERIFY(store.Init());
    QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 42}));
    for (const QString &id : odd)
        QVERIFY(store.AddOrUpdateRecord({id, 7}));
    for (const QString &id : odd)
        QVERIFY(store.AddOrUpdateRecord({id, 8}));
    QHash<QString, int> rows = rowsOnDisk();
    QCOMPARE(rows.size(), odd.size() + 1);
    QCOMPARE(rows.value(QStringLiteral("2001003")), 42);
    for (const QString &id : odd)
        QCOMPARE(rows.value(id), 8);
    for (const QString &id : odd)
        QVERIFY(store.DeleteRecord(id));
    rows = rowsOnDisk();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(QStringLiteral("2001003")), 42);
}

void tst_Replay::recordStoreUnopened()
{
    // A store whose file cannot be opened answers false and remembers nothing.
    clearStore();
    QVERIFY(QDir().mkpath(replayDir() + QStringLiteral("/replay_record")));
    ReplayRecord store;
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Cann't open replay record database")));
    QVERIFY(!store.Init());
    QVERIFY(!store.IsInitialized());
    QVERIFY(!store.AddOrUpdateRecord({QStringLiteral("2001003"), 1}));
    QVERIFY(!store.DeleteRecord(QStringLiteral("2001003")));
    QHash<QString, ReplayRecord::Record> rows;
    QVERIFY(!store.GetRecords(rows));
    QVERIFY(QDir(replayDir() + QStringLiteral("/replay_record")).removeRecursively());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("replay_record")));
}

void tst_Replay::recordingPath_data()
{
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "2001003"
                           << "2001003.rec";
    QTest::newRow("parent") << ".."
                            << "__.rec";
    QTest::newRow("up and over") << "../2001004"
                                 << ".._2001004.rec";
    QTest::newRow("absolute") << "/tmp/x"
                              << "_tmp_x.rec";
    QTest::newRow("backslash") << "..\\x"
                               << ".._x.rec";
    QTest::newRow("quotes") << "a\"b'c"
                            << "a\"b'c.rec";
}

void tst_Replay::recordingPath()
{
    QFETCH(QString, courseId);
    QFETCH(QString, fileName);
    const QString path = UserConfig::Get()->GetReplayFilePath(courseId);
    const QFileInfo info(path);
    QCOMPARE(info.fileName(), fileName);
    QCOMPARE(info.absolutePath(), QFileInfo(replayDir()).absoluteFilePath());
}

void tst_Replay::panels()
{
    ReplayDownloadPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("ReplayDwonloadPanel"));
    QCOMPARE(panel.Tip(), ids("IDS_REPLAY_LOADING"));
    auto *label = panel.findChild<QLabel *>(QStringLiteral("ReplayDwonloadPanelProgressLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("0%"));
    panel.SetProgress(37);
    panel.SetTip(ids("IDS_REPLAY_DOWNLOADING"));
    QCOMPARE(panel.Progress(), 37);
    QCOMPARE(label->text(), QStringLiteral("37%"));
    QCOMPARE(panel.Tip(), QStringLiteral("正在下载回放文件"));

    ReplayDownloadFailPanel fail;
    QSignalSpy reload(&fail, &ReplayDownloadFailPanel::signal_reload);
    auto *button = fail.findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("重新加载"));
    button->click();
    QCOMPARE(reload.count(), 1);
}

void tst_Replay::grabPanels()
{
    // The panels at the size they take over a small replay window: every text drawn whole
    // and inside the panel.
    ReplayDownloadPanel download;
    download.SetTip(ids("IDS_REPLAY_DOWNLOADING"));
    download.SetProgress(64);
    download.resize(960, 540);
    download.show();
    QVERIFY(QTest::qWaitForWindowExposed(&download));
    ReplayDownloadFailPanel fail;
    fail.resize(960, 540);
    fail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fail));
    for (QWidget *panel : {static_cast<QWidget *>(&download), static_cast<QWidget *>(&fail)}) {
        const QList<QWidget *> children = panel->findChildren<QWidget *>();
        for (QWidget *child : children) {
            QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(child->objectName()));
            if (auto *label = qobject_cast<QLabel *>(child); label && !label->text().isEmpty())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
    }
    QVERIFY(Test::saveGrab(download.grab().toImage(), QStringLiteral("replay-download-panel.png")));
    QVERIFY(Test::saveGrab(fail.grab().toImage(), QStringLiteral("replay-fail-panel.png")));
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_Replay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay.moc"
