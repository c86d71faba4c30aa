#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace LS {
namespace Test {

struct RecordedRequest;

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
    // The bytes of an open file as a store serves them: the whole file, or the one byte range
    // the request's Range header asks for (206 with Content-Range; 416 with "bytes */<size>"
    // when the range lies beyond the end). A Range header that is malformed, names another unit
    // or asks for several ranges is ignored, as HTTP allows: the whole file follows.
    static ScriptedReply
    file(QIODevice &file, const RecordedRequest &request, const QByteArray &contentType);
};

} // namespace Test
} // namespace LS
