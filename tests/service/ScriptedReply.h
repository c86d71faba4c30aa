#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace LS {
namespace Test {

// What the local service answers to one request, including the ways a real
// service misbehaves (slow, silent, cut short).
struct ScriptedReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool gzip = false;
    int delayMs = 0;
    int chunkDelayMs = 0;
    int chunkSize = 1024;
    bool stallAfterHeaders = false;
    qint64 stallAfterBytes = -1;
    bool dropConnection = false;
    // The request is read and never answered; the connection stays open until the client
    // goes, and nothing after it on that connection is answered either.
    bool neverAnswer = false;
    bool truncate = false;
    QString redirectTo;

    // Replaces a header of that name (any case), or appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);

    static ScriptedReply json(const QByteArray &body, int status = 200);
    static ScriptedReply text(const QByteArray &body, int status = 200);
};

} // namespace Test
} // namespace LS
