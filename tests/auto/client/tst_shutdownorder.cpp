// The client's shut-down: a call still in flight when the event loop has ended is answered while
// the log and the real-time bridge still live, so its receiver may use both.
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GlobalSetup.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/ServiceHostSetup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class tst_ShutdownOrder : public QObject
{
    Q_OBJECT

private slots:
    void replyInFlightAtQuit();
};

void tst_ShutdownOrder::replyInFlightAtQuit()
{
    // The data folder's path includes the application name, so the name is set before anything
    // looks that folder up; the log is sought there at the end.
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    // A service that takes every call and never answers.
    QTcpServer service;
    // Port 0 lets the system choose a free port, which is read back into the base address below.
    QVERIFY(service.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    connect(&service, &QTcpServer::newConnection, this, [&] {
        // One signal may stand for several waiting connections, so the queue is drained each time.
        while (QTcpSocket *socket = service.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket,
                    [socket, &received] { received += socket->readAll(); });
        }
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(service.serverPort());
    QVERIFY(LS::Test::pointClientAt(base, qEnvironmentVariable("LS_TEST_SCRATCH") +
                                              QStringLiteral("/Resources")));

    GlobalInit();
    LS::ZoneFrameWrapper *bridge = LS::ZoneFrameWrapper::GetInstance();
    QVERIFY(bridge->GetZoneFrameInterface());

    LS::HttpRequest request;
    request.setUrl(base + QStringLiteral("slow"));
    LS::HttpReply *reply = LS::GlobalNetworkManager::GetInstance()->get(request);
    int answers = 0;
    bool bridgeLived = false;
    connect(reply, &LS::HttpReply::finished, reply, [&] {
        // Counted rather than flagged, so that a reply finishing twice fails the test too.
        ++answers;
        qInfo() << "the last reply ended at shut-down";
        bridgeLived = bridge->GetZoneFrameInterface() != nullptr;
        reply->deleteLater();
    });
    // The call must have reached the service before the shut-down, or it would not be in flight.
    // The space after the path ends it in the request line "GET /slow HTTP/1.1".
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("GET /slow "), 10000);

    // No event loop runs between this call and the checks, so the reply has to finish before it
    // returns.
    GlobalUnInit();
    QCOMPARE(answers, 1);
    QVERIFY(bridgeLived);
    const QDir logs(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                    QStringLiteral("/log"));
    const QStringList files = logs.entryList({QStringLiteral("Classroom_*.txt")}, QDir::Files);
    // Exactly one log is expected: a file left in the folder by an earlier run would make two and
    // fail here.
    QCOMPARE(files.size(), 1);
    QFile log(logs.filePath(files.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("the last reply ended at shut-down"));
}

QTEST_MAIN(tst_ShutdownOrder)

#include "tst_shutdownorder.moc"
