#pragma once

#include "RecordedRequest.h"

#include <functional>

namespace LS {
namespace Test {

// Incremental HTTP/1.1 request parser. Body bytes go straight from the input
// into the request body, so large uploads are copied once, not per read.
class HttpRequestParser
{
public:
    using RequestCallback = std::function<void(RecordedRequest &&)>;
    using ContinueCallback = std::function<void()>;

    HttpRequestParser(RequestCallback onRequest, ContinueCallback onContinueExpected);

    // Returns false once the input is malformed; errorStatus() then says how to answer.
    bool feed(const QByteArray &data);
    int errorStatus() const { return m_errorStatus; }

    static constexpr int MaxHeadSize = 64 * 1024;
    static constexpr qint64 MaxBodySize = Q_INT64_C(1) << 30;

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };
    enum class HeadProgress { Incomplete, Complete, TooLarge };

    HeadProgress feedHead(const QByteArray &input, int pos, QByteArray *leftover);
    int feedBody(const QByteArray &input, int pos);
    int feedLine(const QByteArray &input, int pos, bool *complete);
    bool parseHead();
    bool startBody();
    bool handleChunkSizeLine(const QByteArray &line);
    void finishRequest();
    bool fail(int status);

    RequestCallback m_onRequest;
    ContinueCallback m_onContinueExpected;
    State m_state = State::Head;
    QByteArray m_head;
    QByteArray m_line;
    RecordedRequest m_request;
    qint64 m_remaining = 0;
    int m_errorStatus = 0;
};

} // namespace Test
} // namespace LS
