#include "DiskSpaceManager.h"
#include "GlobalConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool MakeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class tst_DiskSpace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    // First: the check pass is then the first user of the settings store, as at start-up.
    void settingsSavedWithoutCleanExit();
    void cacheDirs();
    void ageLimit_data();
    void ageLimit();
    void checkPassTiers_data();
    void checkPassTiers();
    void clearAllKeepsTemp();
    void clearAllTwiceAndStop();
};

void tst_DiskSpace::cleanup()
{
    LS::DiskSpaceManager::setFreeSpaceFunction(
        [](const QString &) { return 100 * LS::DiskSpaceManager::kOneGiB; });
    LS::DiskSpaceManager::setClockFunction([] { return QDateTime::currentDateTime(); });
}

// The check thread ends after its pass; a store it made must still save deferred
// changes, long before the program exits.
void tst_DiskSpace::settingsSavedWithoutCleanExit()
{
    LS::DiskSpaceManager *manager = LS::DiskSpaceManager::GetInstance();
    manager->StartCheck();
    QVERIFY(manager->wait(10000));

    LS::GlobalConfig::GetInstance()->SetSelectCamera(QStringLiteral("deferred-camera"));
    QFile ini(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
              QStringLiteral("/userdata.ini"));
    const auto onDisk = [&ini] {
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        const bool saved = ini.readAll().contains("CAMERA=deferred-camera");
        ini.close();
        return saved;
    };
    QTRY_VERIFY_WITH_TIMEOUT(onDisk(), 5000);
    // The settings hold the remembered account: readable by their owner alone.
    QCOMPARE(ini.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_DiskSpace::cacheDirs()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("13800000001/coursewares")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral(".hidden")));
    QVERIFY(MakeFile(root.filePath(QStringLiteral("userdata.ini"))));

    const QString account = root.filePath(QStringLiteral("13800000001"));
    QCOMPARE(LS::DiskSpaceManager::getCacheDirs(root.path() + QLatin1Char('/'), false),
             (QStringList{account + QStringLiteral("/coursewares"),
                          account + QStringLiteral("/replays")}));
    QCOMPARE(
        LS::DiskSpaceManager::getCacheDirs(root.path(), true),
        (QStringList{account + QStringLiteral("/coursewares"), account + QStringLiteral("/replays"),
                     account + QStringLiteral("/temp")}));
    QVERIFY(LS::DiskSpaceManager::getCacheDirs(root.filePath(QStringLiteral("missing")), true)
                .isEmpty());
    QVERIFY(LS::DiskSpaceManager::getCacheDirs(QString(), true).isEmpty());
}

void tst_DiskSpace::ageLimit_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("days");
    const qint64 gib = LS::DiskSpaceManager::kOneGiB;
    QTest::newRow("nothing free") << qint64(0) << 3;
    QTest::newRow("just under 1 GiB") << gib - 1 << 3;
    QTest::newRow("1 GiB") << gib << 30;
    QTest::newRow("plenty") << 500 * gib << 30;
    QTest::newRow("unknown volume") << qint64(-1) << 3;
}

void tst_DiskSpace::ageLimit()
{
    QFETCH(qint64, free);
    QFETCH(int, days);
    QCOMPARE(LS::DiskSpaceManager::ageLimitDays(free), days);
}

void tst_DiskSpace::checkPassTiers_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<bool>("deleted");
    const qint64 gib = LS::DiskSpaceManager::kOneGiB;
    QTest::newRow("low space, 2 days") << gib / 2 << 2 << false;
    QTest::newRow("low space, 3 days") << gib / 2 << 3 << true;
    QTest::newRow("ample space, 29 days") << 10 * gib << 29 << false;
    QTest::newRow("ample space, 30 days") << 10 * gib << 30 << true;
}

// Entries are made now and the pass runs with its clock moved forward by their age. Ages are
// counted in calendar days (the midnights passed since an entry was made), so the clock is set
// to noon of the day that many days after the entries' day: a run near midnight counts alike.
void tst_DiskSpace::checkPassTiers()
{
    QFETCH(qint64, free);
    QFETCH(int, ageDays);
    QFETCH(bool, deleted);

    // The store's data cache folder is the application-data folder; put an account there.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString account = appData + QStringLiteral("/13800000002");
    const QStringList entries{account + QStringLiteral("/coursewares/course-1/index.html"),
                              account + QStringLiteral("/replays/r.rep"),
                              account + QStringLiteral("/temp/t.bin")};
    QDate made;
    for (int attempt = 0; attempt < 2 && !made.isValid(); ++attempt) {
        QDir(account).removeRecursively();
        const QDate day = QDate::currentDate();
        for (const QString &entry : entries)
            QVERIFY(MakeFile(entry));
        // Midnight passed while they were made: make them again, all on one day.
        if (QDate::currentDate() == day)
            made = day;
    }
    QVERIFY(made.isValid());

    QStringList asked;
    LS::DiskSpaceManager::setFreeSpaceFunction([&asked, free](const QString &folder) {
        asked << folder;
        return free;
    });
    const QDateTime later(made.addDays(ageDays), QTime(12, 0));
    LS::DiskSpaceManager::setClockFunction([later] { return later; });

    LS::DiskSpaceManager *manager = LS::DiskSpaceManager::GetInstance();
    manager->StartCheck();
    QVERIFY(manager->wait(10000));

    QCOMPARE(asked.size(), 3);
    QCOMPARE(QFileInfo::exists(account + QStringLiteral("/coursewares/course-1")), !deleted);
    QCOMPARE(QFile::exists(entries.at(1)), !deleted);
    QCOMPARE(QFile::exists(entries.at(2)), !deleted);
    // The folders themselves stay.
    QVERIFY(QFileInfo(account + QStringLiteral("/coursewares")).isDir());
    QDir(account).removeRecursively();
}

void tst_DiskSpace::clearAllKeepsTemp()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString account = appData + QStringLiteral("/13800000003");
    const QStringList cleared{account + QStringLiteral("/coursewares/c/page.html"),
                              account + QStringLiteral("/replays/r1.rep")};
    const QString kept = account + QStringLiteral("/temp/download.part");
    for (const QString &file : cleared + QStringList{kept})
        QVERIFY(MakeFile(file));

    LS::DiskSpaceManager *manager = LS::DiskSpaceManager::GetInstance();
    QSignalSpy finished(manager, &LS::DiskSpaceManager::clearAllCacheFinished);
    manager->clearAllCache();
    QVERIFY(finished.wait(10000));
    QVERIFY(!QFileInfo::exists(account + QStringLiteral("/coursewares/c")));
    QVERIFY(!QFile::exists(cleared.at(1)));
    QVERIFY(QFile::exists(kept));
    QDir(account).removeRecursively();
}

void tst_DiskSpace::clearAllTwiceAndStop()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString account = appData + QStringLiteral("/13800000004");
    for (int i = 0; i < 200; ++i)
        QVERIFY(MakeFile(account + QStringLiteral("/coursewares/f%1").arg(i)));

    LS::DiskSpaceManager *manager = LS::DiskSpaceManager::GetInstance();
    QSignalSpy started(manager, &LS::DiskSpaceManager::clearAllCacheStart);
    QSignalSpy finished(manager, &LS::DiskSpaceManager::clearAllCacheFinished);
    manager->clearAllCache();
    manager->clearAllCache();
    QCOMPARE(started.count(), 1);
    // A stop detaches the task; it still ends, is released and reports its end.
    manager->stopTaskIfRunning();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    // A new clear-all can start once the old one is gone.
    manager->clearAllCache();
    QCOMPARE(started.count(), 2);
    QVERIFY(finished.wait(10000));
    QVERIFY(QDir(account + QStringLiteral("/coursewares")).isEmpty());
    QDir(account).removeRecursively();
}

QTEST_GUILESS_MAIN(tst_DiskSpace)

#include "tst_diskspace.moc"
