// A test whose checks all pass: run under a tracer (strace), the leak checker cannot stop its
// threads at exit and crashes, as its own tracer now and then does by itself.
#include <QObject>
#include <QTest>

class TracerProbe : public QObject
{
    Q_OBJECT

private slots:
    void passes() { QVERIFY(true); }
};

QTEST_APPLESS_MAIN(TracerProbe)

#include "tracerprobe.moc"
