/*
 * Runs the file helpers against real files in a temporary folder and checks both the returned flag
 * and what is left on disk. The folder belongs to the test object and is not emptied between
 * tests, so each test works under names of its own. The cases that return false matter as much as
 * the successes: they fix what must survive a refused or failed copy or delete.
 */
#include "Base/FileUtility.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using LS::FileUtility;

namespace {

// Creates missing parent folders first, so tests can name nested paths directly. A failed QVERIFY
// returns from this helper only; the calling test is marked as failed but runs on. The file is
// closed, and so flushed, when the helper returns.
void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An unreadable or absent file gives the same empty array as an empty file, so compare with
// non-empty content when existence matters.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FileUtility : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void copyFileWithBackup();
    void copyFileRestoresOnFailure();
    void copyDirectory();
    void deleteDir();
    void md5_data();
    void md5();
    void checkFileMd5();
    void createDir();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_FileUtility::copyFileWithBackup()
{
    WriteFile(path("src.txt"), "new");
    WriteFile(path("dst.txt"), "old");

    // With the last argument false an existing target is a failure, and its content stays
    // untouched.
    QVERIFY(!FileUtility::CopyFileToPath(path("src.txt"), path("dst.txt"), false));
    QCOMPARE(ReadFile(path("dst.txt")), QByteArray("old"));

    QVERIFY(FileUtility::CopyFileToPath(path("src.txt"), path("dst.txt"), true));
    QCOMPARE(ReadFile(path("dst.txt")), QByteArray("new"));
    // The backup is gone once the copy succeeded.
    QCOMPARE(QDir(m_dir.path()).entryList({"dst.txt.*"}, QDir::Files), QStringList());

    // Copying a file onto itself counts as success. An absent source fails, and the target from
    // the step before must still read "new".
    QVERIFY(FileUtility::CopyFileToPath(path("src.txt"), path("src.txt"), true));
    QVERIFY(!FileUtility::CopyFileToPath(path("absent.txt"), path("dst.txt"), true));
    QCOMPARE(ReadFile(path("dst.txt")), QByteArray("new"));
}

void tst_FileUtility::copyFileRestoresOnFailure()
{
    // The copy fails because the source is a folder; the old target must come back.
    QVERIFY(QDir().mkpath(path("srcdir")));
    WriteFile(path("keep.txt"), "precious");
    QVERIFY(!FileUtility::CopyFileToPath(path("srcdir"), path("keep.txt"), true));
    QCOMPARE(ReadFile(path("keep.txt")), QByteArray("precious"));
}

void tst_FileUtility::copyDirectory()
{
    WriteFile(path("tree/a.txt"), "a");
    WriteFile(path("tree/sub/b.txt"), "b");
    WriteFile(path("tree/.hidden"), "h");
    WriteFile(path("out/a.txt"), "old a");

    // Subfolders are copied along and the existing out/a.txt is replaced, but hidden files are
    // left out without making the call fail.
    QVERIFY(FileUtility::CopyDirectoryFiles(path("tree"), path("out"), true));
    QCOMPARE(ReadFile(path("out/a.txt")), QByteArray("a"));
    QCOMPARE(ReadFile(path("out/sub/b.txt")), QByteArray("b"));
    QVERIFY(!QFile::exists(path("out/.hidden")));

    // Without overwriting, files that already exist in the target make the whole call return
    // false, and the older "a" stays.
    WriteFile(path("tree/a.txt"), "changed");
    QVERIFY(!FileUtility::CopyDirectoryFiles(path("tree"), path("out"), false));
    QCOMPARE(ReadFile(path("out/a.txt")), QByteArray("a"));

    QVERIFY(FileUtility::UpdateFile(path("tree"), path("out")));
    QCOMPARE(ReadFile(path("out/a.txt")), QByteArray("changed"));
    QVERIFY(!FileUtility::UpdateFile(path("no-tree"), path("out")));
}

void tst_FileUtility::deleteDir()
{
    WriteFile(path("del/a.txt"), "a");
    WriteFile(path("del/sub/b.txt"), "b");
    QVERIFY(FileUtility::DeleteDir(path("del")));
    QVERIFY(!QFileInfo::exists(path("del")));

    // Hidden files are not deleted. The visible a.txt goes, .secret stays and keeps its folder in
    // place, so the result is false although part of the work was done.
    WriteFile(path("hid/a.txt"), "a");
    WriteFile(path("hid/.secret"), "s");
    QVERIFY(!FileUtility::DeleteDir(path("hid")));
    QVERIFY(!QFile::exists(path("hid/a.txt")));
    QVERIFY(QFile::exists(path("hid/.secret")));

    // A link to a folder outside is removed as a link; the folder it names survives.
    WriteFile(path("outside/keep.txt"), "k");
    QVERIFY(QDir().mkpath(path("linked")));
    QVERIFY(QFile::link(path("outside"), path("linked/ln")));
    QVERIFY(FileUtility::DeleteDir(path("linked")));
    QVERIFY(QFile::exists(path("outside/keep.txt")));

    // An empty path is refused, whereas a folder that does not exist counts as already deleted.
    QVERIFY(!FileUtility::DeleteDir(QString()));
    QVERIFY(FileUtility::DeleteDir(path("never-existed")));
}

void tst_FileUtility::md5_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one block") << QByteArray(4096, 'x');
    // 3 * 4096 + 17 is 12305 bytes, so a reader working in 4096-byte steps must also hash a last
    // short read of 17 bytes.
    QTest::newRow("blocks and a tail") << QByteArray(3 * 4096 + 17, 'y');
}

void tst_FileUtility::md5()
{
    QFETCH(QByteArray, content);
    WriteFile(path("hash.bin"), content);
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    // The file and the in-memory variants must agree with Qt's own digest, written as lower-case
    // hex.
    QCOMPARE(FileUtility::GetFileMd5(path("hash.bin")), expected);
    QCOMPARE(FileUtility::GetFileUrlMd5(content), expected);
}

void tst_FileUtility::checkFileMd5()
{
    WriteFile(path("c.txt"), "abc");
    // This is the MD5 of "abc" in lower case. The comparison is case-sensitive, so the same digest
    // in upper case does not match.
    const QString md5 = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    QVERIFY(FileUtility::CheckFileMd5(path("c.txt"), md5));
    QVERIFY(!FileUtility::CheckFileMd5(path("c.txt"), md5.toUpper()));
    QVERIFY(!FileUtility::CheckFileMd5(path("none.txt"), md5));
    // A folder passes whatever digest is given; a missing file does not.
    QVERIFY(FileUtility::CheckFileMd5(m_dir.path(), QStringLiteral("whatever")));

    // The expected message has to be announced before the call that logs it, and the test fails if
    // it never comes. The result is checked for null, not just for empty.
    QTest::ignoreMessage(QtCriticalMsg, "get file md5 failed because file cannot open");
    QVERIFY(FileUtility::GetFileMd5(path("none.txt")).isNull());
}

void tst_FileUtility::createDir()
{
    QVERIFY(FileUtility::CreateDir(path("x/y/z")));
    QVERIFY(QFileInfo(path("x/y/z")).isDir());
    QVERIFY(FileUtility::CreateDir(path("x/y/z")));
}

QTEST_GUILESS_MAIN(tst_FileUtility)
#include "tst_fileutility.moc"
