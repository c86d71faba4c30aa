// Unpacking courseware packages: the tree that comes out, separators, folder
// entries as zip tools write them, empty entries, and packages whose entries would
// leave the target folder.

#include "MainWindow/Schedule/Cache/UncompressZipTask.h"

#include "ZipFixture.h"

#include <QDirIterator>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using LS::UncompressZipTask;
using ZipFixture::Entry;

using FileMap = QMap<QString, QByteArray>;
// Lets addColumn and QFETCH carry a list of entries. FileMap needs no such line, since Qt declares
// a QMap of two built-in types itself.
Q_DECLARE_METATYPE(QList<Entry>)

namespace {

// Everything below dir: files with their content, folders with a trailing "/".
FileMap tree(const QString &dir)
{
    // A sorted map, so two trees compare equal whatever order the file system lists them in.
    FileMap files;
    // Hidden entries are listed too, so a dot-named leftover would show up as a difference.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The trailing slash keeps an empty folder apart from a zero-byte file, as both map to
            // empty content.
            files.insert(relative + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(relative, file.readAll());
    }
    return files;
}

} // namespace

// Each unpack row writes a package from its entries, runs the task on the global thread pool and
// compares the resulting folder with the expected tree. The damaged packages skip the pool and
// call the static uncompress directly, where the return value alone tells the outcome.
class tst_UncompressZip : public QObject
{
    Q_OBJECT

private slots:
    void unpack_data();
    void unpack();
    void damagedOrMissingPackage_data();
    void damagedOrMissingPackage();
};

void tst_UncompressZip::unpack_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<FileMap>("expected");

    // Longer than a 260-byte name buffer; each part within the file system's limit.
    const QByteArray longName = QByteArray(150, 'm') + '/' + QByteArray(150, 'n') + ".txt";
    // "a/b/" has no entry of its own in the package, yet is expected: missing parent folders are
    // made on the way to a file.
    QTest::newRow("nested folders")
        << QList<Entry>{{"a/", {}, 0x10}, {"a/b/c.txt", "deep", 0}, {"top.txt", "top", 0}} << true
        << FileMap{{"a/", {}}, {"a/b/", {}}, {"a/b/c.txt", "deep"}, {"top.txt", "top"}};
    QTest::newRow("backslash separators")
        << QList<Entry>{{"dir\\sub\\f.txt", "f", 0}} << true
        << FileMap{{"dir/", {}}, {"dir/sub/", {}}, {"dir/sub/f.txt", "f"}};
    QTest::newRow("zero-byte file") << QList<Entry>{{"empty.txt", {}, 0}, {"x.txt", "x", 0}} << true
                                    << FileMap{{"empty.txt", {}}, {"x.txt", "x"}};
    QTest::newRow("folder with unix mode bits")
        << QList<Entry>{{"u/", {}, ZipFixture::unixFolder()},
                        {"u/x.txt", "x", ZipFixture::unixFile()}}
        << true << FileMap{{"u/", {}}, {"u/x.txt", "x"}};
    // Here the attributes are 0, so the slash at the end of the name is all that marks a folder.
    QTest::newRow("folder by trailing slash only")
        << QList<Entry>{{"plain/", {}, 0}} << true << FileMap{{"plain/", {}}};
    QTest::newRow("no entries") << QList<Entry>{} << true << FileMap{};
    // The name is 150 + 1 + 150 + 4 = 305 bytes long.
    QTest::newRow("long name") << QList<Entry>{{longName, "long", 0}} << true
                               << FileMap{{QString(150, QLatin1Char('m')) + QLatin1Char('/'), {}},
                                          {QString::fromLatin1(longName), "long"}};
    QTest::newRow("utf-8 name") << QList<Entry>{{"课件/第一页.html", "<p>", 0}} << true
                                << FileMap{{"课件/", {}}, {"课件/第一页.html", "<p>"}};

    // Refused packages: nothing may land outside the folder.
    QTest::newRow("dot-dot entry")
        << QList<Entry>{{"ok.txt", "ok", 0}, {"../evil.txt", "evil", 0}} << false << FileMap{};
    // The first ".." cancels "a", the second climbs out of dest, so the entry would land in
    // work/evil.txt.
    QTest::newRow("dot-dot inside a path")
        << QList<Entry>{{"a/../../evil.txt", "evil", 0}} << false << FileMap{};
    QTest::newRow("dot-dot with backslashes")
        << QList<Entry>{{"..\\evil.txt", "evil", 0}} << false << FileMap{};
    // The scratch folder's path is known only at run time, so unpack() puts it in place of the
    // marker.
    QTest::newRow("absolute entry")
        << QList<Entry>{{"@ABS@/evil.txt", "evil", 0}} << false << FileMap{};
}

void tst_UncompressZip::unpack()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, ok);
    QFETCH(FileMap, expected);

    QTemporaryDir scratch;
    const QString outside = scratch.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    // QFETCH made a local copy of the list, so the row's own data keeps the marker.
    for (Entry &entry : entries)
        entry.name.replace("@ABS@", outside.toUtf8());
    const QString zip = scratch.filePath(QStringLiteral("package.zip"));
    QVERIFY(ZipFixture::write(zip, entries));
    // Two levels below scratch, so an entry climbing one or two folders still lands inside the
    // temporary folder, where the checks below look for it.
    const QString dest = scratch.filePath(QStringLiteral("work/dest"));
    QVERIFY(QDir().mkpath(dest));

    auto *task = new UncompressZipTask(zip, dest);
    // Both spies are attached before the task starts, so neither outcome can be missed.
    QSignalSpy finished(task, &UncompressZipTask::taskFinished);
    QSignalSpy failed(task, &UncompressZipTask::taskFailed);
    QPointer<UncompressZipTask> alive(task);
    QThreadPool::globalInstance()->start(task);
    // This only waits for the worker and runs no events on this thread. The task's end is handled
    // by the event processing in the next wait.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // The task's signal is emitted back on this thread, which then deletes the task.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    // Exactly one of the two signals must come, once. The spies keep their counts after the task
    // is gone.
    QCOMPARE(finished.size(), ok ? 1 : 0);
    QCOMPARE(failed.size(), ok ? 0 : 1);

    // For a refused package the expected column is not compared: "ok.txt" may or may not have been
    // written before the refusal. Only the places outside dest count then.
    if (ok)
        QCOMPARE(tree(dest), expected);
    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("work/evil.txt"))));
    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("evil.txt"))));
    QCOMPARE(tree(outside), FileMap());
}

void tst_UncompressZip::damagedOrMissingPackage_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("missing file") << QByteArray("missing");
    QTest::newRow("not a zip") << QByteArray("garbage");
    QTest::newRow("damaged entry data") << QByteArray("flip");
}

void tst_UncompressZip::damagedOrMissingPackage()
{
    QFETCH(QByteArray, damage);
    QTemporaryDir scratch;
    const QString zip = scratch.filePath(QStringLiteral("p.zip"));
    const QByteArray payload = QByteArray("payload-").repeated(64);
    // The payload is 8 * 64 = 512 bytes, so the byte at offset 100 changed below lies well inside
    // the entry's data.
    QVERIFY(ZipFixture::write(zip, {{"f.txt", payload, 0, true}}));

    QFile file(zip);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == "flip") {
        const int at = bytes.indexOf(payload) + 100; // stored, so the bytes are visible
        // One byte changes and no length does: the package still reads as a zip, but the data no
        // longer fit the checksum stored for the entry. At offset 100 (12 * 8 + 4) the "o" becomes
        // "5".
        bytes[at] = char(bytes[at] ^ 0x5a);
    } else if (damage == "garbage") {
        bytes = "this is not a zip package";
    }
    // Emptied first, so that the shorter garbage text does not keep the tail of the real package
    // behind it.
    file.resize(0);
    file.write(bytes);
    file.close();
    if (damage == "missing")
        QFile::remove(zip);

    QVERIFY(!UncompressZipTask::uncompress(zip, scratch.filePath(QStringLiteral("dest"))));
}

// The guiless main still gives a core application, whose event handling the task's signals need,
// but asks for no display.
QTEST_GUILESS_MAIN(tst_UncompressZip)
#include "tst_uncompresszip.moc"
