#include "monitoring/HttpConnection.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

HttpConnection::HttpConnection(QTcpSocket *socket, Handler handler, const Limits &limits)
    : m_socket(socket), m_handler(std::move(handler)), m_limits(limits)
{
    m_socket->setParent(this);
    m_idle.setSingleShot(true);
    m_stall.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &HttpConnection::idleTimedOut);
    connect(&m_stall, &QTimer::timeout, this, &HttpConnection::close);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::writeMore);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpConnection::close);
    m_socket->setReadBufferSize(HttpRequestParser::kMaxHeaderBlock * 2);
}

void HttpConnection::start(int refusal)
{
    if (refusal) {
        answer(HttpResponse::error(refusal), false, false);
        return;
    }
    m_idle.start(m_limits.idleMs);
    if (m_socket->bytesAvailable() > 0)
        readRequests();
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::readRequests()
{
    if (m_closed)
        return;
    if (m_lingering) {
        m_socket->readAll();
        return;
    }
    // What a client sends while its answer goes out waits in the socket: one request at a time.
    while (!m_sending && !m_closeAfter) {
        const qint64 room = HttpRequestParser::kMaxHeaderBlock + 1 - m_input.size();
        if (room > 0)
            m_input += m_socket->read(room);
        const HttpRequestParser::Result result = m_parser.feed(m_input);
        if (result == HttpRequestParser::Result::NeedMore) {
            if (m_socket->bytesAvailable() == 0)
                return;
            continue;
        }
        m_idle.stop();
        if (result == HttpRequestParser::Result::Failed) {
            answer(HttpResponse::error(m_parser.failure()), false, false);
            return;
        }
        const HttpRequest request = m_parser.request();
        m_parser.reset();
        ++m_requests;
        const bool keepAlive = request.keepAlive() && m_requests < m_limits.maxRequests;
        answer(m_handler(request, *this), request.method == "HEAD", keepAlive);
        if (m_closed)
            return;
    }
}

void HttpConnection::answer(const HttpResponse &response, bool headOnly, bool keepAlive)
{
    bool closing = !keepAlive;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpResponse::reason(response.status)
                      + "\r\n";
    for (const auto &[name, value] : response.headers) {
        if (name == "Connection" && value == "close")
            closing = true;
        else
            head += name + ": " + value + "\r\n";
    }
    const qint64 length = response.filePath.isEmpty() ? response.body.size() : response.fileLength;
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += closing ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    m_closeAfter = closing;
    m_sending = true;
    if (!headOnly && response.filePath.isEmpty())
        head += response.body;   // one write, one segment for a short answer
    m_socket->write(head);
    if (!headOnly) {
        if (!response.filePath.isEmpty()) {
            m_file = std::make_unique<QFile>(response.filePath);
            if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(response.fileOffset)) {
                close();   // the file went between the listing and now: nothing sane to send
                return;
            }
            m_fileLeft = response.fileLength;
        }
    }
    writeMore();
}

// Tops the socket's buffer up to kMaxBuffered from the file and hands it to the kernel at once
// (no round of the event loop for what fits); the answer ends once all is sent. What the socket
// reports meanwhile (bytesWritten from inside flush) finds the guard up and waits for this round.
void HttpConnection::writeMore()
{
    if (m_closed || !m_sending || m_writing)
        return;
    m_stall.start(m_limits.stallMs);
    m_writing = true;
    bool filled = true;
    while (filled) {
        filled = false;
        while (m_file && m_fileLeft > 0 && m_socket->bytesToWrite() < kMaxBuffered) {
            const QByteArray chunk = m_file->read(std::min(kChunk, m_fileLeft));
            if (chunk.isEmpty()) {
                m_writing = false;
                close();   // shorter than it was: the client sees a short answer and asks again
                return;
            }
            m_fileLeft -= chunk.size();
            m_socket->write(chunk);
            filled = true;
        }
        if (m_socket->bytesToWrite() > 0)
            m_socket->flush();
        if (m_closed || !filled || m_socket->bytesToWrite() >= kMaxBuffered)
            break;
    }
    m_writing = false;
    if (m_closed || m_fileLeft > 0 || m_socket->bytesToWrite() > 0)
        return;
    endAnswer();
}

void HttpConnection::endAnswer()
{
    m_stall.stop();
    m_file.reset();
    m_sending = false;
    if (m_closeAfter) {
        linger();
        return;
    }
    m_idle.start(m_limits.idleMs);
    if (m_socket->bytesAvailable() > 0 || !m_input.isEmpty())
        QTimer::singleShot(0, this, &HttpConnection::readRequests);
}

// A request begun and not finished gets 408; a quiet connection between requests simply closes.
void HttpConnection::idleTimedOut()
{
    if (m_lingering) {
        close();
        return;
    }
    if (m_input.trimmed().isEmpty() && m_socket->bytesAvailable() == 0) {
        close();
        return;
    }
    m_input.clear();
    answer(HttpResponse::error(408), false, false);
}

// The answer is with the kernel: the sending side closes and what the client still sends is read
// and dropped for a moment, so that its unread request does not reset the connection before the
// client has read the answer.
void HttpConnection::linger()
{
    if (m_closed)
        return;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        close();
        return;
    }
    m_lingering = true;
    m_idle.start(kLingerMs);
    // TLS may still hold encrypted bytes: it sends them and its closing alert, then disconnects.
    if (qobject_cast<QSslSocket *>(m_socket)) {
        m_socket->disconnectFromHost();
        return;
    }
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_socket->readAll();
}

void HttpConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_idle.stop();
    m_stall.stop();
    m_file.reset();
    m_socket->abort();
    emit finished();
}
