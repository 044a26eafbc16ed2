/*
 * Cuts one request at a time off the front of a connection's input and checks it while filling an
 * HttpRequest. Nothing is parsed until the blank line that ends the headers has arrived; then the
 * request line is read first, the headers next, and the rules that need both come last. The first
 * broken rule stores its status and ends the parse. The caller must copy the request and call
 * reset() before feeding the next one, because headers are appended to what is already there.
 */
#include "monitoring/HttpRequest.h"

#include <cctype>

namespace {
bool isToken(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || QByteArray("!#$%&'*+-.^_`|~").contains(c)))
            return false;
    return true;
}

// A request target in origin form: a "/" followed by visible ASCII only (no space, no control
// character, no byte above 126: those must come percent-encoded).
bool isOriginForm(const QByteArray &target)
{
    if (!target.startsWith('/'))
        return false;
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    return true;
}
} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool HttpRequest::keepAlive() const
{
    // The two versions have opposite defaults: 1.0 closes unless asked to stay open, 1.1 stays
    // open unless asked to close.
    const QByteArray connection = header("connection").toLower();
    if (minorVersion == 0)
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

void HttpRequestParser::reset()
{
    m_request = HttpRequest{};
    m_failure = 0;
}

HttpRequestParser::Result HttpRequestParser::fail(int status)
{
    m_failure = status;
    return Result::Failed;
}

HttpRequestParser::Result HttpRequestParser::feed(QByteArray &input)
{
    // A failure sticks: until reset(), further calls leave the input untouched and fail again.
    if (m_failure)
        return Result::Failed;
    // Blank lines before a request are tolerated (RFC 9112, 2.2).
    while (input.startsWith("\r\n"))
        input.remove(0, 2);
    const qsizetype end = input.indexOf("\r\n\r\n");
    if (end < 0) {
        // HttpConnection lets the input grow to kMaxHeaderBlock + 1 bytes; that one extra byte is
        // what makes this test true. With no CRLF yet, the request line alone filled the bound
        // (414), otherwise the headers did (431).
        if (input.size() > kMaxHeaderBlock)
            return fail(input.indexOf("\r\n") < 0 ? 414 : 431);
        return Result::NeedMore;
    }
    // The four bytes of the blank line count too, so the largest accepted `end` is 8188. When the
    // first CRLF is the one at `end`, the block holds a request line and no headers.
    if (end + 4 > kMaxHeaderBlock)
        return fail(input.indexOf("\r\n") >= end ? 414 : 431);
    const QByteArray block = input.left(end + 2);   // every line with its CRLF
    input.remove(0, end + 4);
    return parseBlock(block);
}

HttpRequestParser::Result HttpRequestParser::parseBlock(const QByteArray &block)
{
    QList<QByteArray> lines = block.split('\n');
    lines.removeLast();   // what follows the last LF: nothing
    if (!lines.front().endsWith('\r'))
        return fail(400);
    // parseRequestLine has already stored the status, so it must not be overwritten here.
    if (!parseRequestLine(lines.front().chopped(1)))
        return Result::Failed;
    if (lines.size() - 1 > kMaxHeaderCount)
        return fail(431);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r'))
            return fail(400);   // a bare LF
        line.chop(1);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        if (colon <= 0 || !isToken(name))
            return fail(400);   // no name, a space before the colon, a folded line
        const QByteArray value = line.mid(colon + 1).trimmed();
        for (char c : value)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return fail(400);
        m_request.headers.append({name, value});
    }
    if (m_request.method != "GET" && m_request.method != "HEAD")
        return fail(405);
    // No body is taken: a request that brings one is refused rather than left in the stream.
    const QByteArray length = m_request.header("content-length");
    // An explicit "Content-Length: 0" passes, since it announces no body.
    if (!m_request.header("transfer-encoding").isEmpty() || (!length.isEmpty() && length != "0"))
        return fail(413);
    if (m_request.minorVersion == 1 && m_request.header("host").isEmpty())
        return fail(400);
    return Result::Complete;
}

bool HttpRequestParser::parseRequestLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    // Splitting on each single space means a doubled space yields a fourth, empty part and so a
    // 400.
    if (parts.size() != 3 || !isToken(parts[0])) {
        fail(400);
        return false;
    }
    if (parts[1].size() > kMaxTarget) {
        fail(414);
        return false;
    }
    if (parts[2] == "HTTP/1.1")
        m_request.minorVersion = 1;
    else if (parts[2] == "HTTP/1.0")
        m_request.minorVersion = 0;
    else {
        // "HTTP/2.0" gets 505, while a word that is not an HTTP version at all gets 400.
        fail(parts[2].startsWith("HTTP/") ? 505 : 400);
        return false;
    }
    if (!isOriginForm(parts[1])) {
        fail(400);
        return false;
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    // Only the first "?" separates: "/a?b?c" gives path "/a" and query "b?c".
    const qsizetype question = m_request.target.indexOf('?');
    m_request.path = question < 0 ? m_request.target : m_request.target.left(question);
    m_request.query = question < 0 ? QByteArray() : m_request.target.mid(question + 1);
    return true;
}
