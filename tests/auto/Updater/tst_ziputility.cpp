/*
 * Writes small zip archives into a temporary folder, unpacks them with ZipUtility::ZipUncompress
 * and checks the return value, the reported output folder and the files on disk. Data tables feed
 * the tests for entries, archive names and damaged archives; the remaining two tests stand alone.
 * Together they fix a contract: a refused entry turns the result to false, yet good entries after
 * it are still unpacked, and nothing may land outside the output folder.
 */
#include "ZipTestSupport.h"
#include "ZipUtility.h"

#include <QTest>

using namespace LS;
using Test::ZipEntries;
using FileMap = QMap<QString, QString>;

namespace {
// Equal to mode 0755, which the unpacked program files must have exactly.
constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther;
// QFile::permissions also reports the rights of the current user in separate bits. They are masked
// out because kExecutable does not contain them and the comparison would fail.
constexpr QFile::Permissions kAnyone(0x7077); // owner, group and others, not "user"
} // namespace

class tst_ZipUtility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entries_data();
    void entries();
    void archivePath_data();
    void archivePath();
    void damagedArchive_data();
    void damagedArchive();
    void reusesOutputFolder();
    void absoluteName();

private:
    QString readFile(const QString &path);
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_ZipUtility::init()
{
    // Replacing the pointer deletes the previous folder with its contents, so no data row sees
    // files unpacked by another.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString tst_ZipUtility::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<none>");
}

void tst_ZipUtility::entries_data()
{
    QTest::addColumn<ZipEntries>("entries");
    QTest::addColumn<bool>("result");
    // Relative path below the output folder -> content; "<none>" for must-not-exist.
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<QStringList>("executables");

    // 19 characters of folders, 250 of "n" and 4 of suffix make 273. The row using it also checks
    // that no file appears under the name cut to 255 characters.
    const QByteArray longName = "Contents/Resources/" + QByteArray(250, 'n') + ".txt";

    QTest::newRow("nested folders")
        << ZipEntries{{"Contents/", ""},
                      {"Contents/Resources/", ""},
                      {"Contents/Resources/a/b/c.txt", "deep"},
                      {"Contents/Resources/empty/", ""}}
        << true << FileMap{{QStringLiteral("Contents/Resources/a/b/c.txt"), QStringLiteral("deep")}}
        << QStringList();
    // The file comes first, so its parent folders have to be created for it, and the later folder
    // entries must accept folders that already exist.
    QTest::newRow("files before their folders")
        << ZipEntries{{"x/y/z.txt", "z"}, {"x/", ""}, {"x/y/", ""}} << true
        << FileMap{{QStringLiteral("x/y/z.txt"), QStringLiteral("z")}} << QStringList();
    // Both files are called "app", so the folder alone decides which one becomes executable.
    QTest::newRow("program folder made executable")
        << ZipEntries{{"Contents/MacOS/app", "bin"}, {"Contents/Resources/app", "data"}} << true
        << FileMap{{QStringLiteral("Contents/MacOS/app"), QStringLiteral("bin")},
                   {QStringLiteral("Contents/Resources/app"), QStringLiteral("data")}}
        << QStringList{QStringLiteral("Contents/MacOS/app")};
    // Backslashes have to become folder separators before the path is judged, as the tool is
    // expected to be executable just like one stored under Contents/MacOS with slashes.
    QTest::newRow("backslash separators")
        << ZipEntries{{"Contents\\MacOS\\", ""},
                      {"Contents\\MacOS\\tool", "t"},
                      {"Contents\\Resources\\version", "2.0.4"}}
        << true
        << FileMap{{QStringLiteral("Contents/MacOS/tool"), QStringLiteral("t")},
                   {QStringLiteral("Contents/Resources/version"), QStringLiteral("2.0.4")}}
        << QStringList{QStringLiteral("Contents/MacOS/tool")};
    QTest::newRow("parent folder escape")
        << ZipEntries{{"../escaped.txt", "evil"}, {"ok.txt", "fine"}} << false
        << FileMap{{QStringLiteral("../escaped.txt"), QStringLiteral("<none>")},
                   {QStringLiteral("ok.txt"), QStringLiteral("fine")}}
        << QStringList();
    // The first name looks harmless at its start, but "Contents/.." cancels out and the second
    // ".." leaves the output folder. The second name does the same with a backslash.
    QTest::newRow("escape inside the name")
        << ZipEntries{{"Contents/../../escaped.txt", "evil"}, {"..\\escaped2.txt", "evil"}} << false
        << FileMap{{QStringLiteral("../escaped.txt"), QStringLiteral("<none>")},
                   {QStringLiteral("../escaped2.txt"), QStringLiteral("<none>")}}
        << QStringList();
    QTest::newRow("over-long name")
        << ZipEntries{{longName, "cut"}, {"after.txt", "a"}} << false
        << FileMap{{QString::fromLatin1(longName.left(255)), QStringLiteral("<none>")},
                   {QStringLiteral("after.txt"), QStringLiteral("a")}}
        << QStringList();
    // The system's minizip refuses to open an archive without entries.
    QTest::newRow("empty archive") << ZipEntries() << false << FileMap() << QStringList();
}

void tst_ZipUtility::entries()
{
    QFETCH(ZipEntries, entries);
    QFETCH(bool, result);
    QFETCH(FileMap, files);
    QFETCH(QStringList, executables);

    // The name holds several dots. Just the last suffix may be cut off, giving the folder
    // patch_2.0.4 and not patch_2.
    const QString zipPath = m_dir->filePath(QStringLiteral("patches/patch_2.0.4.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(zipPath).path()));
    QVERIFY(Test::WriteZip(zipPath, entries));

    QString outDir;
    QCOMPARE(ZipUtility::ZipUncompress(zipPath, outDir), result);
    // Checked for failing rows too: once the archive name is accepted, the output folder is
    // reported and created even if unpacking returns false.
    QCOMPARE(outDir, m_dir->filePath(QStringLiteral("patches/patch_2.0.4")));
    QVERIFY(QFileInfo(outDir).isDir());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(readFile(outDir + QLatin1Char('/') + it.key()), it.value());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = outDir + QLatin1Char('/') + it.key();
        // Files that must not exist have no permissions to compare, so they are left out here.
        if (QFileInfo::exists(path))
            QCOMPARE(QFileInfo(path).isExecutable(), executables.contains(it.key()));
    }
    // isExecutable above answers for the current user alone; this compares the rights of owner,
    // group and others.
    for (const QString &path : executables)
        QCOMPARE(QFile::permissions(outDir + QLatin1Char('/') + path) & kAnyone, kExecutable);
    if (files.isEmpty() && entries.isEmpty())
        QVERIFY(QDir(outDir).isEmpty());
}

void tst_ZipUtility::absoluteName()
{
    const QString target = m_dir->filePath(QStringLiteral("absolute.txt"));
    const QString zipPath = m_dir->filePath(QStringLiteral("patch.zip"));
    QVERIFY(Test::WriteZip(zipPath, {{QFile::encodeName(target), "evil"}, {"ok.txt", "fine"}}));
    QString outDir;
    QVERIFY(!ZipUtility::ZipUncompress(zipPath, outDir));
    QVERIFY(!QFileInfo::exists(target));
    // The absolute name must not be recreated below the output folder either: the entry is to be
    // refused, not moved.
    QVERIFY(!QFileInfo::exists(outDir + target));
    QCOMPARE(readFile(outDir + QStringLiteral("/ok.txt")), QStringLiteral("fine"));
}

void tst_ZipUtility::archivePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("outDir");

    // An empty outDir column means that the caller's variable must keep its value; the archive is
    // then rejected by its name or because it is missing.
    QTest::newRow("upper-case suffix") << "patch.ZIP" << true << "patch";
    QTest::newRow("other suffix") << "patch.tar" << false << "";
    QTest::newRow("no suffix") << "patch" << false << "";
    // A search for the last dot in the whole path would find the one in "dir.v1" and take
    // "v1/patch" for a suffix.
    QTest::newRow("dot only in the folder") << "dir.v1/patch" << false << "";
    QTest::newRow("missing file") << "" << false << "";
}

void tst_ZipUtility::archivePath()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QString, outDir);

    // Stays in use for the row with an empty name, and no file is ever written there.
    QString path = m_dir->filePath(QStringLiteral("missing.zip"));
    if (!name.isEmpty()) {
        path = m_dir->filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(Test::WriteZip(path, {{"a.txt", "a"}}));
    }
    // A non-empty start value shows whether a rejected call wrote to the output argument; an empty
    // one would hide an assignment of an empty string.
    QString out = QStringLiteral("untouched");
    QCOMPARE(ZipUtility::ZipUncompress(path, out), result);
    QCOMPARE(out, outDir.isEmpty() ? QStringLiteral("untouched") : m_dir->filePath(outDir));
    if (result)
        QCOMPARE(readFile(out + QStringLiteral("/a.txt")), QStringLiteral("a"));
}

void tst_ZipUtility::damagedArchive_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("truncated") << 0;
    QTest::newRow("data corrupted") << 1;
    QTest::newRow("not an archive") << 2;
}

void tst_ZipUtility::damagedArchive()
{
    QFETCH(int, damage);
    const QString zipPath = m_dir->filePath(QStringLiteral("patch.zip"));
    // 16 * 4096 = 65536 bytes, so there is real content to unpack before an error in the data
    // shows.
    const QByteArray content = QByteArray("0123456789abcdef").repeated(4096);
    QVERIFY(Test::WriteZip(zipPath, {{"Contents/Resources/big.bin", content}}));

    QFile file(zipPath);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Cutting the file in half removes the directory that zip readers look for at its end. The
    // corrupted case leaves that directory alone, so the archive still opens and the error has to
    // be found while the entry is unpacked. XOR with a non-zero value is certain to change a byte.
    if (damage == 0) {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == 1) {
        // Inside the compressed data, well past the local header.
        for (int i = 60; i < 90; ++i)
            bytes[i] = char(bytes.at(i) ^ 0x5a);
    } else {
        bytes = "this is not a zip archive";
    }
    // The replacement can be shorter than the archive, so the file is emptied first; otherwise the
    // old tail, with the zip directory, would remain behind it.
    file.resize(0);
    file.write(bytes);
    file.close();

    QString outDir;
    QVERIFY(!ZipUtility::ZipUncompress(zipPath, outDir));
    // Nothing half-written stays under the entry's name.
    QVERIFY(
        !QFileInfo::exists(m_dir->filePath(QStringLiteral("patch/Contents/Resources/big.bin"))));
}

void tst_ZipUtility::reusesOutputFolder()
{
    const QString zipPath = m_dir->filePath(QStringLiteral("patch.zip"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("patch"))));
    QFile old(m_dir->filePath(QStringLiteral("patch/a.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the new content on purpose. If the file were overwritten without being emptied,
    // the result would read "new content that is longer" instead of "new".
    old.write("old content that is longer");
    old.close();
    QVERIFY(Test::WriteZip(zipPath, {{"a.txt", "new"}}));

    QString outDir;
    QVERIFY(ZipUtility::ZipUncompress(zipPath, outDir));
    QCOMPARE(readFile(outDir + QStringLiteral("/a.txt")), QStringLiteral("new"));
}

// Unpacking needs no windows, so the tests run with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(tst_ZipUtility)
#include "tst_ziputility.moc"
