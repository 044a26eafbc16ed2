#pragma once
// One HTTP/1.x request as the monitoring server reads it off a connection, and the incremental
// parser that builds it within fixed bounds: a request line and headers of at most a few kilobytes,
// GET and HEAD only, no body. Anything else ends as a 4xx status for the connection to answer
// before it closes. Plain value, UI thread.

#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpRequest {
    QByteArray method;
    QByteArray target;      // as sent: "/audio/1/x.mp3?x"
    QByteArray path;        // the target without its query, still percent-encoded
    QByteArray query;
    int minorVersion = 1;   // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> headers;   // names in lower case, values trimmed

    // The value of the first header of that lower-case name (empty: none).
    QByteArray header(const QByteArray &name) const;
    bool keepAlive() const;
};

class HttpRequestParser {
public:
    static constexpr int kMaxTarget = 2048;
    static constexpr int kMaxHeaderBlock = 8192;   // request line and headers together
    static constexpr int kMaxHeaderCount = 64;

    enum class Result { NeedMore, Complete, Failed };

    // Takes what arrived; bytes after a complete request stay in `input` for the next one.
    Result feed(QByteArray &input);
    const HttpRequest &request() const { return m_request; }
    // The status a failed request gets: 400, 405, 413, 414, 431 or 505.
    int failure() const { return m_failure; }
    void reset();

private:
    Result fail(int status);
    Result parseBlock(const QByteArray &block);
    bool parseRequestLine(const QByteArray &line);

    HttpRequest m_request;
    int m_failure = 0;
};
