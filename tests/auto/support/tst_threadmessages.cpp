// Messages the client's worker threads log while a test runs.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

class tst_ThreadMessages : public QObject
{
    Q_OBJECT

private slots:
    void rowsPassWhileAWorkerLogs_data();
    void rowsPassWhileAWorkerLogs();
    void lastRowEndsTheWorker();
    void workerMessageReachesTheTestLog();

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

QTEST_GUILESS_MAIN(tst_ThreadMessages)
#include "tst_threadmessages.moc"
