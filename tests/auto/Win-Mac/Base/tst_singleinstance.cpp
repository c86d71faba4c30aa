#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/InstanceMark.h"
#include "Base/SingleApplication.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <grp.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LS;

namespace {

// Users of the machine other than the one running the tests; the second exists nowhere.
constexpr uid_t kFirstUser = 65534;
constexpr uid_t kSecondUser = 54321;

// Runs its program as another user, with that user as its group.
class ProcessAs : public QProcess
{
public:
    explicit ProcessAs(uid_t uid) : m_uid(uid) {}

protected:
    void setupChildProcess() override
    {
        if (setgroups(0, nullptr) != 0 || setgid(m_uid) != 0 || setuid(m_uid) != 0)
            _exit(126);
    }

private:
    uid_t m_uid;
};

} // namespace

// Two processes meeting through the mark and the local socket. Marks and sockets
// live in the temporary folder, which each run gets to itself.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondInstanceSeesFirst();
    void messagesReachHolder_data();
    void messagesReachHolder();
    void appExitEndsHolder();
    void noMarkNoMessage();
    void staleMarkAfterKill();
    void createFindsKeyTaken_data();
    void createFindsKeyTaken();
    void marksPerUser_data();
    void marksPerUser();
    void foreignObjectAtKey_data();
    void foreignObjectAtKey();

private:
    std::unique_ptr<QProcess> startHolder(const QString &id);
    std::unique_ptr<QProcess> startAs(uid_t uid, const QStringList &arguments);
    std::unique_ptr<QProcess> markAs(uid_t uid, const QString &mode, const QString &id);
    QByteArray runAs(uid_t uid, const QStringList &arguments);
    bool isRunningFor(uid_t uid, const QString &id)
    {
        return runAs(uid, {QStringLiteral("query"), id}) == "running";
    }
    void endAs(uid_t uid, QProcess &process, const QString &mode, const QString &id);
    void shareTemporaryFolder(const QTemporaryDir &shared);
    QString id() const { return QLatin1String(UPLOADER_IDENTTIFIER); }

    QTemporaryDir m_tmp;
    QProcessEnvironment m_sharedEnv; // a temporary folder every user may write to, as /tmp
    QString m_userHelper;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void tst_SingleInstance::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>(); // for the spies on QProcess::finished
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QCOMPARE(QDir::tempPath(), m_tmp.path());
}

void tst_SingleInstance::cleanup()
{
    SingleApplication::DestroySingleApp();
    // Holders leave on "app_exit" and take their mark with them; a killed one would
    // leave its segment behind for good once the temporary folder is gone.
    for (auto &process : m_processes) {
        QSignalSpy done(process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        if (!AppChannel::SendAppMsg(id(), QLatin1String(APP_EXIT_MSG)) || !done.wait(10000))
            process->kill();
        process->waitForFinished(3000);
    }
    m_processes.clear();
}

std::unique_ptr<QProcess> tst_SingleInstance::startHolder(const QString &id)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(LS_INSTANCE_HELPER), {QStringLiteral("hold"), id});
    if (!process->waitForReadyRead(5000) || process->readLine().trimmed() != "ready")
        return nullptr;
    return process;
}

void tst_SingleInstance::secondInstanceSeesFirst()
{
    QVERIFY(!AppChannel::IsAppRunning(id()));
    auto holder = startHolder(id());
    QVERIFY(holder);
    QVERIFY(AppChannel::IsAppRunning(id()));
    // The client never marks itself.
    QVERIFY(!AppChannel::IsAppRunning(QLatin1String(MAIN_APP_IDENTIFIER)));

    QProcess second;
    second.start(QStringLiteral(LS_INSTANCE_HELPER), {QStringLiteral("hold"), id()});
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitCode(), 3);
    QCOMPARE(second.readAll().trimmed(), QByteArray("running"));
    // The second instance leaving does not remove the first one's mark.
    QVERIFY(AppChannel::IsAppRunning(id()));
    m_processes.push_back(std::move(holder));
}

void tst_SingleInstance::messagesReachHolder_data()
{
    QTest::addColumn<bool>("throughInstance");
    QTest::addColumn<QString>("message");
    QTest::newRow("sendMessage") << true << QString::fromLatin1(APP_SHOW_MSG);
    QTest::newRow("SendAppMsg") << false << QString::fromLatin1(APP_SHOW_MSG);
    QTest::newRow("several words, one text") << false << QStringLiteral("hello there, 你好");
}

void tst_SingleInstance::messagesReachHolder()
{
    QFETCH(bool, throughInstance);
    QFETCH(QString, message);
    auto holder = startHolder(id());
    QVERIFY(holder);
    if (throughInstance) {
        SingleApplication *second = SingleApplication::CreateSingleApp(id());
        QVERIFY(second->isRunning());
        QVERIFY(second->sendMessage(message));
    } else {
        QVERIFY(AppChannel::SendAppMsg(id(), message));
    }
    QVERIFY(holder->waitForReadyRead(5000));
    QCOMPARE(QString::fromUtf8(holder->readLine()).trimmed(), QStringLiteral("message:") + message);
    QCOMPARE(holder->state(), QProcess::Running);
    m_processes.push_back(std::move(holder));
}

void tst_SingleInstance::appExitEndsHolder()
{
    auto holder = startHolder(id());
    QVERIFY(holder);
    QVERIFY(AppChannel::SendAppMsg(id(), QLatin1String(APP_EXIT_MSG)));
    QVERIFY(holder->waitForFinished(5000));
    QCOMPARE(holder->exitStatus(), QProcess::NormalExit);
    QCOMPARE(holder->exitCode(), 0);
    // The message is announced before the loop ends.
    QCOMPARE(holder->readAll().trimmed(), QByteArray("message:app_exit"));
    QVERIFY(!AppChannel::IsAppRunning(id()));
}

void tst_SingleInstance::noMarkNoMessage()
{
    QVERIFY(!AppChannel::SendAppMsg(id(), QLatin1String(APP_SHOW_MSG)));
    SingleApplication *first = SingleApplication::CreateSingleApp(id());
    QVERIFY(!first->isRunning());
    QVERIFY(!first->sendMessage(QLatin1String(APP_SHOW_MSG)));
    // A second call keeps the first instance, whatever id it names.
    QCOMPARE(SingleApplication::CreateSingleApp(QStringLiteral("other")), first);
    QCOMPARE(SingleApplication::GetSingleApp(), first);
}

void tst_SingleInstance::staleMarkAfterKill()
{
    auto holder = startHolder(id());
    QVERIFY(holder);
    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(5000));
    // socket left behind
    QVERIFY(QFileInfo::exists(QDir::tempPath() + QLatin1Char('/') + InstanceMark::UserKey(id())));

    QVERIFY(!AppChannel::IsAppRunning(id()));
    SingleApplication *fresh = SingleApplication::CreateSingleApp(id());
    QVERIFY(!fresh->isRunning());
    QSignalSpy spy(fresh, &SingleApplication::messageAvailable);

    // The new instance can be reached although the dead one left its socket.
    QProcess sender;
    QSignalSpy senderDone(&sender, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    sender.start(QStringLiteral(LS_INSTANCE_HELPER),
                 {QStringLiteral("send"), id(), QLatin1String(APP_SHOW_MSG)});
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().first().toString(), QLatin1String(APP_SHOW_MSG));
    QVERIFY(!senderDone.isEmpty() || senderDone.wait(5000));
    QCOMPARE(sender.exitCode(), 0);
}

void tst_SingleInstance::createFindsKeyTaken_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("leftover of a killed owner") << false;
    QTest::newRow("mark of a live instance") << true;
}

// A new key file can land on the inode of a deleted one whose segment outlived its
// killed owner: the key is taken before any mark was seen.
void tst_SingleInstance::createFindsKeyTaken()
{
    QFETCH(bool, live);
    const QString key = QStringLiteral("taken");
    QSharedMemory other(InstanceMark::UserKey(key));
    QSharedMemory memory(InstanceMark::UserKey(key));
    key_t taken = -1;
    int leftover = -1;
    const auto removeLeftover = qScopeGuard([&] {
        if (leftover != -1 && shmget(taken, 0, 0400) == leftover)
            shmctl(leftover, IPC_RMID, nullptr);
    });
    if (live) {
        QVERIFY(InstanceMark::Create(other));
    } else {
        QFile keyFile(memory.nativeKey());
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        keyFile.close();
        taken = ftok(QFile::encodeName(memory.nativeKey()).constData(), 'Q');
        leftover = shmget(taken, 1, IPC_CREAT | 0600); // or one that a killed program left
        QVERIFY(leftover != -1);
    }

    QCOMPARE(InstanceMark::Create(memory), !live);
    QVERIFY(memory.isAttached());
    QCOMPARE(other.isAttached(), live);
    // Whichever holds it, the mark counts as running for a third party.
    QVERIFY(AppChannel::IsAppRunning(key));
    memory.detach();
    QCOMPARE(AppChannel::IsAppRunning(key), live);
}

std::unique_ptr<QProcess> tst_SingleInstance::startAs(uid_t uid, const QStringList &arguments)
{
    auto process = std::make_unique<ProcessAs>(uid);
    process->setProcessEnvironment(m_sharedEnv);
    process->start(m_userHelper, arguments);
    return process;
}

std::unique_ptr<QProcess>
tst_SingleInstance::markAs(uid_t uid, const QString &mode, const QString &id)
{
    auto process = startAs(uid, {mode, id});
    if (!process->waitForReadyRead(5000) || process->readLine().trimmed() != "ready")
        return nullptr;
    return process;
}

QByteArray tst_SingleInstance::runAs(uid_t uid, const QStringList &arguments)
{
    auto process = startAs(uid, arguments);
    if (!process->waitForFinished(5000) || process->exitCode() != 0)
        return "failed";
    return process->readAll().trimmed();
}

void tst_SingleInstance::endAs(uid_t uid, QProcess &process, const QString &mode, const QString &id)
{
    if (mode == QLatin1String("hold"))
        runAs(uid, {QStringLiteral("send"), id, QLatin1String(APP_EXIT_MSG)});
    else
        process.closeWriteChannel();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
}

// The test's own folders are its user's alone: the other users get a temporary folder open to
// all, as /tmp is, and the helper program in reach.
void tst_SingleInstance::shareTemporaryFolder(const QTemporaryDir &shared)
{
    QVERIFY(shared.isValid());
    const QString tmp = shared.filePath(QStringLiteral("tmp"));
    m_userHelper = shared.filePath(QStringLiteral("helper"));
    QVERIFY(QDir().mkdir(tmp));
    QVERIFY(QFile::copy(QStringLiteral(LS_INSTANCE_HELPER), m_userHelper));
    QCOMPARE(chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    QCOMPARE(chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    QCOMPARE(chmod(QFile::encodeName(m_userHelper).constData(), 0755), 0);
    m_sharedEnv = QProcessEnvironment::systemEnvironment();
    m_sharedEnv.insert(QStringLiteral("TMPDIR"), tmp);
}

void tst_SingleInstance::marksPerUser_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("id");
    QTest::newRow("client: mark alone") << "mark" << QString::fromLatin1(MAIN_APP_IDENTIFIER);
    QTest::newRow("log uploader: mark and channel")
        << "hold" << QString::fromLatin1(UPLOADER_IDENTTIFIER);
}

// Two users of one machine run the program at once; one of them is killed and starts again.
void tst_SingleInstance::marksPerUser()
{
    if (geteuid() != 0)
        QSKIP("running programs as other users needs root");
    QFETCH(QString, mode);
    QFETCH(QString, id);
    QTemporaryDir shared(QStringLiteral("/tmp/ls-users-XXXXXX"));
    shareTemporaryFolder(shared);
    if (QTest::currentTestFailed())
        return;

    auto first = markAs(kFirstUser, mode, id);
    QVERIFY(first);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));
    // The killed program's mark stands in nobody's way, nor counts as a running program.
    auto second = markAs(kSecondUser, mode, id);
    QVERIFY(second);
    QVERIFY(!isRunningFor(kFirstUser, id));
    first = markAs(kFirstUser, mode, id);
    QVERIFY(first);
    QVERIFY(isRunningFor(kFirstUser, id));
    QVERIFY(isRunningFor(kSecondUser, id));

    if (mode == QLatin1String("hold")) {
        // Each user's message reaches that user's program alone.
        QCOMPARE(runAs(kSecondUser, {QStringLiteral("send"), id, QLatin1String(APP_SHOW_MSG)}),
                 QByteArray());
        QVERIFY(second->waitForReadyRead(5000));
        QCOMPARE(second->readLine().trimmed(), QByteArray("message:app_show"));
        QCOMPARE(first->bytesAvailable(), 0);
    }

    endAs(kSecondUser, *second, mode, id);
    QVERIFY(!isRunningFor(kSecondUser, id));
    QVERIFY(isRunningFor(kFirstUser, id));
    endAs(kFirstUser, *first, mode, id);
    QVERIFY(!isRunningFor(kFirstUser, id));
}

void tst_SingleInstance::foreignObjectAtKey_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("lock"); // in the way of the mark's lock rather than of the mark
    QTest::newRow("client: a segment at the mark's key")
        << "mark" << QString::fromLatin1(MAIN_APP_IDENTIFIER) << false;
    QTest::newRow("log uploader: a lock at the key of the mark's lock")
        << "hold" << QString::fromLatin1(UPLOADER_IDENTTIFIER) << true;
}

// A user's key file can get the inode of a file deleted long ago whose program was killed and
// left its segment or lock behind: at the same key, another user's, and removable by its owner
// alone. It stands in the way of no program.
void tst_SingleInstance::foreignObjectAtKey()
{
    if (geteuid() != 0)
        QSKIP("running programs as other users needs root");
    QFETCH(QString, mode);
    QFETCH(QString, id);
    QFETCH(bool, lock);
    QTemporaryDir shared(QStringLiteral("/tmp/ls-users-XXXXXX"));
    shareTemporaryFolder(shared);
    if (QTest::currentTestFailed())
        return;
    // The key file as the other user's program names it, made before it starts.
    const QSharedMemory probe(id + QLatin1Char('_') + QString::number(kSecondUser));
    QString name = QFileInfo(probe.nativeKey()).fileName();
    if (lock)
        name.replace(QLatin1String("qipc_sharedmemory_"), QLatin1String("qipc_systemsem_"));
    QVERIFY(name.startsWith(QLatin1String("qipc_systemsem_")) == lock);
    const QByteArray path =
        QFile::encodeName(QDir(m_sharedEnv.value(QStringLiteral("TMPDIR"))).filePath(name));
    QFile keyFile(QString::fromLocal8Bit(path));
    QVERIFY(keyFile.open(QIODevice::WriteOnly));
    keyFile.close();
    QCOMPARE(chown(path.constData(), kSecondUser, kSecondUser), 0);
    const key_t key = ftok(path.constData(), 'Q');
    const auto get = [&](int flags) {
        return lock ? semget(key, 1, flags | 0600) : shmget(key, 1, flags | 0600);
    };
    int object = get(IPC_CREAT | IPC_EXCL);
    const bool ours = object != -1; // or a leftover of this machine's is there already
    if (!ours)
        object = get(0);
    QVERIFY(object != -1);
    const auto removeObject = qScopeGuard([&] {
        if (ours)
            lock ? semctl(object, 0, IPC_RMID) : shmctl(object, IPC_RMID, nullptr);
    });

    auto program = markAs(kSecondUser, mode, id);
    QVERIFY(program);
    QVERIFY(isRunningFor(kSecondUser, id));
    endAs(kSecondUser, *program, mode, id);
    QVERIFY(!isRunningFor(kSecondUser, id));
    // Not the program's to remove.
    struct shmid_ds info = {};
    QVERIFY(lock ? semctl(object, 0, GETVAL) != -1 : shmctl(object, IPC_STAT, &info) == 0);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
