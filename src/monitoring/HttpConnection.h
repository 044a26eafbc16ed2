#pragma once
// One client of the monitoring server: reads its requests within the parser's bounds, hands each
// complete one to the server's handler and writes the answer, a file part in chunks as the client
// takes them, so a slow reader holds at most one chunk of memory and never delays the event loop.
// A client that sends nothing for `idle` (a request not complete, or nothing after an answer), or
// takes nothing of an answer for `stall`, is dropped. Keeps the connection open between requests
// as HTTP/1.1 allows, up to a bounded count. UI thread.

#include "monitoring/HttpRequest.h"
#include "monitoring/HttpResponse.h"

#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpSocket;

class HttpConnection : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int idleMs = 10000;
        int stallMs = 30000;
        int maxRequests = 1000;
    };
    using Handler = std::function<HttpResponse(const HttpRequest &, HttpConnection &)>;

    // Takes `socket` over (it becomes a child). Nothing happens before start().
    HttpConnection(QTcpSocket *socket, Handler handler, const Limits &limits);
    ~HttpConnection() override;

    // Waits for requests; with `refusal` nonzero the client gets that status at once and is
    // closed (too many connections). `finished` may come before this returns.
    void start(int refusal = 0);

    QTcpSocket *socket() const { return m_socket; }

signals:
    // The connection is over; the server deletes it later.
    void finished();

private:
    void readRequests();
    void answer(const HttpResponse &response, bool headOnly, bool keepAlive);
    void writeMore();
    void endAnswer();
    void idleTimedOut();
    void linger();
    void close();

    static constexpr qint64 kChunk = 64 * 1024;
    static constexpr qint64 kMaxBuffered = 256 * 1024;
    static constexpr int kLingerMs = 2000;

    QTcpSocket *m_socket;
    Handler m_handler;
    Limits m_limits;
    HttpRequestParser m_parser;
    QByteArray m_input;
    QTimer m_idle;    // waiting for a request
    QTimer m_stall;   // waiting for the client to take the answer
    std::unique_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
    bool m_sending = false;
    bool m_closeAfter = false;
    bool m_closed = false;
    bool m_lingering = false;
    bool m_writing = false;   // inside writeMore
    int m_requests = 0;
};
