#include "Base/QuitOnSignal.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

// A program ends on SIGTERM and Ctrl+C (SIGINT): in order when its interface thread answers,
// and also when that thread waits on something that never comes.
class tst_QuitOnSignal : public QObject
{
    Q_OBJECT

private slots:
    void endsOnSignal_data();
    void endsOnSignal();
};

void tst_QuitOnSignal::endsOnSignal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("inOrder"); // the program ended by itself, after its quit ran
    QTest::addColumn<int>("withinMs");

    const int grace = LS::QuitOnSignal::GraceMs;
    QTest::newRow("SIGTERM, thread answers") << "answers" << QList<int>{SIGTERM} << true << grace;
    QTest::newRow("Ctrl+C, thread answers") << "answers" << QList<int>{SIGINT} << true << grace;
    QTest::newRow("SIGTERM, thread blocked")
        << "blocked" << QList<int>{SIGTERM} << false << grace + 3000;
    QTest::newRow("Ctrl+C twice, thread blocked")
        << "blocked" << QList<int>{SIGINT, SIGINT} << false << 2000;
}

void tst_QuitOnSignal::endsOnSignal()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, sent);
    QFETCH(bool, inOrder);
    QFETCH(int, withinMs);

    QProcess program;
    program.start(QStringLiteral(LS_SIGNAL_HELPER), {mode});
    QVERIFY(program.waitForStarted(5000));
    const auto killed = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("ready\n"), 10000);
    QElapsedTimer clock;
    for (int signalNumber : sent) {
        clock.start();
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QTest::qWait(300);
    }
    QVERIFY2(program.state() == QProcess::NotRunning || program.waitForFinished(withinMs),
             "the program did not end");
    QVERIFY2(clock.elapsed() <= withinMs, qPrintable(QString::number(clock.elapsed())));
    said += program.readAllStandardOutput();
    if (inOrder) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(said.contains("quit\n"));
    } else {
        // Killed by the signal, as it would have been without a handler.
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    }
}

QTEST_GUILESS_MAIN(tst_QuitOnSignal)
#include "tst_quitonsignal.moc"
