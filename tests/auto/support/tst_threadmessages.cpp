// Messages the client's worker threads log while a test runs.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

const char kScenarios[] = "LS_THREAD_MESSAGE_SCENARIOS";

void logFromAWorker()
{
    std::thread([] { qWarning("logged while the application goes"); }).join();
}

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

// One function of the scenarios below in a program of its own: what QtTest made of it.
Run runScenario(const QString &function)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kScenarios), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    Run run;
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace

// Tests whose verdict is itself the result: each runs in a child process of the test below.
class ThreadMessageScenarios : public QObject
{
    Q_OBJECT

private slots:
    // The first row's worker logs and is done before that row ends; the second row expects the
    // same words and runs the event loop. The message belongs to the first row, so the second
    // row's expectation is not met.
    void rowMessage_data()
    {
        QTest::addColumn<bool>("sends");
        QTest::newRow("sends") << true;
        QTest::newRow("expects") << false;
    }

    void rowMessage()
    {
        QFETCH(bool, sends);
        if (sends) {
            std::thread([] { qWarning("sent in the first row"); }).join();
            return;
        }
        QTest::ignoreMessage(QtWarningMsg, "sent in the first row");
        QCoreApplication::processEvents();
    }

    // A worker logs while the application object is being destroyed.
    void applicationGoes()
    {
        qAddPostRoutine(logFromAWorker);
        delete QCoreApplication::instance();
    }
};

class tst_ThreadMessages : public QObject
{
    Q_OBJECT

private slots:
    void rowsPassWhileAWorkerLogs_data();
    void rowsPassWhileAWorkerLogs();
    void lastRowEndsTheWorker();
    void workerMessageReachesTheTestLog();
    void workerMessageWithoutTheEventLoop();
    void messageStaysInTheRowThatSentIt();
    void messageWhileTheApplicationGoesIsWritten();

private:
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

// The test log names each message's function and data row; the rows change on the main thread
// while the worker's messages keep coming.
void tst_ThreadMessages::rowsPassWhileAWorkerLogs_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < 3000; ++i)
        QTest::addRow("row %d", i) << i;
}

void tst_ThreadMessages::rowsPassWhileAWorkerLogs()
{
    QFETCH(int, row);
    if (row == 0) {
        m_worker = std::thread([this] {
            int n = 0;
            while (!m_stop.load())
                qDebug("worker message %d", n++);
        });
    }
    QVERIFY(row >= 0);
}

void tst_ThreadMessages::lastRowEndsTheWorker()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

// What a worker logs still reaches the test's log, where a test can expect it.
void tst_ThreadMessages::workerMessageReachesTheTestLog()
{
    QTest::ignoreMessage(QtWarningMsg, "from the worker");
    std::thread([] { qWarning("from the worker"); }).join();
    QCoreApplication::processEvents();
}

// A test that never runs the event loop still sees its worker's message in its own function.
void tst_ThreadMessages::workerMessageWithoutTheEventLoop()
{
    QTest::ignoreMessage(QtWarningMsg, "from a worker, no event loop");
    std::thread([] { qWarning("from a worker, no event loop"); }).join();
}

void tst_ThreadMessages::messageStaysInTheRowThatSentIt()
{
    const Run run = runScenario(QStringLiteral("rowMessage"));
    QVERIFY2(run.output.contains(
                 "QWARN  : ThreadMessageScenarios::rowMessage(sends) sent in the first row"),
             run.output.constData());
    QVERIFY2(run.output.contains("FAIL!  : ThreadMessageScenarios::rowMessage(expects) Not all "
                                 "expected messages were received"),
             run.output.constData());
    QCOMPARE(run.exitCode, 1);
}

void tst_ThreadMessages::messageWhileTheApplicationGoesIsWritten()
{
    const Run run = runScenario(QStringLiteral("applicationGoes"));
    QVERIFY2(run.output.contains("logged while the application goes"), run.output.constData());
    QCOMPARE(run.exitCode, 0);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kScenarios)) {
        // A scenario may delete it.
        new QCoreApplication(argc, argv);
        ThreadMessageScenarios scenarios;
        const int failures = QTest::qExec(&scenarios, argc, argv);
        delete QCoreApplication::instance();
        return failures;
    }
    QCoreApplication application(argc, argv);
    tst_ThreadMessages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_threadmessages.moc"
