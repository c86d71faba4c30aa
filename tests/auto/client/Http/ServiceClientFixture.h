#pragma once

// Shared set-up of the service-client tests: a local service on loopback that
// every service host of the installation points at, a logged-in user and the
// HTTP engine's thread.

#include "Http/Global/GlobalNetworkManager.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"

#include "LocalService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace ServiceClientTest {

using LS::Test::LocalService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

constexpr int kWaitMs = 10000;
constexpr quint32 kUid = 10001;
inline QByteArray token()
{
    return QByteArrayLiteral("tok-10001");
}

class Fixture
{
public:
    // Call from initTestCase: before anything reads the installation settings.
    bool start()
    {
        if (!m_resources.isValid() || !service.start())
            return false;
        const QString base = service.baseUrl();
        QFile ini(m_resources.filePath(QStringLiteral("hosts.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        QString text;
        for (const char *key : {"HTTP_COURSE_SERVICE_HOST_PD", "HTTP_COURSE_SERVICE_HOST_PD_V2",
                                "HTTP_COURSE_SERVICE_HOST_PD_V3", "HTTP_COURSE_SERVICE_HOST_PD_V4",
                                "HTTP_ROOM_SERVICE_HOST_PD"})
            text += QLatin1String(key) + QLatin1Char('=') + base + QLatin1Char('\n');
        // The domain and upload files are asked for here and not found.
        text += QStringLiteral("CONTENT_BASE_URL=%1cdn/\n").arg(base);
        ini.write(text.toUtf8());
        ini.close();
        LS::InstallSettings::SetResourcesDir(m_resources.path());
        LS::GlobalNetworkManager::GetInstance()->startThread();
        return true;
    }

    static void logIn()
    {
        LS::UserConfig *user = LS::UserConfig::Create(QStringLiteral("13800000001"));
        user->SetUid(kUid);
        user->SetToken(QString::fromLatin1(token()));
    }

    // The next request the service saw on that path, waiting for it to arrive.
    RecordedRequest take(const QString &path)
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            const QList<RecordedRequest> seen = service.requests();
            for (int i = m_taken; i < seen.size(); ++i) {
                if (seen.at(i).path == path) {
                    m_taken = i + 1;
                    return seen.at(i);
                }
            }
            QTest::qWait(10);
        }
        return RecordedRequest();
    }

    void reset()
    {
        service.clearRoutes();
        service.clearRequests();
        m_taken = 0;
    }

    LocalService service;

private:
    QTemporaryDir m_resources;
    int m_taken = 0;
};

// A reply the engine cannot read as HTTP: the connection closes at once.
inline ScriptedReply dropped()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

inline ScriptedReply jsonReply(const QByteArray &body, int status = 200, bool gzip = false)
{
    ScriptedReply reply = ScriptedReply::json(body, status);
    reply.gzip = gzip;
    return reply;
}

inline QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Compact bodies are one line; the indented form puts every key on its own line.
inline bool isCompact(const QByteArray &body)
{
    return !body.trimmed().contains('\n');
}

} // namespace ServiceClientTest
