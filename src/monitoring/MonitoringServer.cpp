/*
 * Serves the monitoring pages, reports and recordings over HTTP or HTTPS. applySettings() compares
 * the wanted settings with those last tried and, when they differ, stops everything and starts
 * again. Each accepted socket is wrapped in an HttpConnection, which calls back respond() for
 * every complete request; that checks the Host header or the login first, and only then lets
 * route() choose the content. Everything a start creates, connections included, is undone by
 * stop(), which is also the first step of a restart and of destruction.
 */
#include "monitoring/MonitoringServer.h"

#include "common/Clock.h"
#include "common/JournalSink.h"
#include "monitoring/ByteRange.h"
#include "recording/Recorders.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {
const QString kPrefix = QStringLiteral("Serveur HTTP : ");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray audioType(const QString &name)
{
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "wav") return "audio/wav";
    if (ext == "ogg") return "audio/ogg";
    if (ext == "flac" || ext == "flc") return "audio/flac";
    if (ext == "mp4" || ext == "m4a") return "audio/mp4";
    if (ext == "wma") return "audio/x-ms-wma";
    if (ext == "au") return "audio/basic";
    if (ext == "aif" || ext == "aiff") return "audio/aiff";
    return "application/octet-stream";
}

// A name as the journal may show it: no control character, at most 64 characters.
QString printable(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isPrint())
            out += c;
    return out.left(64);
}

// "localhost" is the loopback; any other name is refused (the server binds to an address).
QHostAddress hostAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    // An IPv6 address may be written as in a URL: "[::1]" becomes "::1". Text that is no address
    // gives a null QHostAddress, which start() tests for.
    return QHostAddress(t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2) : t);
}

// Whether a Host header names the loopback: an address of 127.0.0.0/8, ::1 or "localhost", with or
// without a port. Without a login the server answers only such requests, so that a page of another
// site whose name was made to point at 127.0.0.1 cannot read it through a browser here.
bool namesLoopback(const QByteArray &host)
{
    QByteArray name = host.trimmed().toLower();
    if (name.startsWith('[')) {
        const qsizetype end = name.indexOf(']');
        if (end < 0)
            return false;
        // For "[::1]:8080" the bracket is found at 4, and mid(1, 3) leaves "::1" without the port.
        name = name.mid(1, end - 1);
    } else if (name.count(':') == 1) {
        name = name.left(name.indexOf(':'));
    }
    if (name == "localhost")
        return true;
    const QHostAddress address(QString::fromLatin1(name));
    return !address.isNull() && address.isLoopback();
}

void addSafetyHeaders(HttpResponse &r)
{
    r.addHeader("Cache-Control", "no-store");
    r.addHeader("X-Content-Type-Options", "nosniff");
    r.addHeader("Referrer-Policy", "no-referrer");
    r.addHeader("X-Frame-Options", "DENY");
}
} // namespace

// m_report is built from m_catalog, so the class must declare m_catalog before it: members are
// initialised in the order of declaration, not in the order written here.
MonitoringServer::MonitoringServer(const Parts &parts)
    : m(parts), m_catalog(parts.recorders, parts.clock),
      m_report(StatusReport::Parts{parts.recorders, parts.prefs, parts.faults, parts.view, parts.journal, parts.clock,
                                   m_catalog},
               parts.clock.now())
{
}

MonitoringServer::~MonitoringServer()
{
    // The connections hold a handler that captures `this`, so they must go while the members it
    // uses still exist. stop() may also write to the journal, which therefore has to outlive this
    // object.
    stop();
}

bool MonitoringServer::listening() const
{
    return m_server && m_server->isListening();
}

quint16 MonitoringServer::port() const
{
    return listening() ? m_server->serverPort() : 0;
}

void MonitoringServer::applySettings()
{
    const HttpSettings &http = m.prefs.Http;
    // Nothing to do when the server is off and stays off, or is on with equal settings. After a
    // failed start m_started is still true, so calling this again with the same settings neither
    // retries nor journals the error a second time; a changed setting, or turning the server off
    // and on, does retry.
    if (m_started == http.Active && (!http.Active || m_running == http))
        return;
    stop();
    if (http.Active)
        start(http);
}

void MonitoringServer::start(const HttpSettings &http)
{
    // Recorded before the checks below, so that a start that fails counts as tried for
    // applySettings().
    m_started = true;
    m_running = http;
    const QHostAddress address = hostAddress(http.Address);
    if (address.isNull()) {
        m.events.addError(kPrefix + QStringLiteral("adresse \"%1\" invalide, serveur arrêté").arg(printable(http.Address)));
        return;
    }
    if (!address.isLoopback() && (http.User.isEmpty() || http.Password.isEmpty())) {
        m.events.addError(kPrefix + QStringLiteral("l'adresse %1 exige un utilisateur et un mot de passe, serveur arrêté")
                                        .arg(address.toString()));
        return;
    }
    // Either file is enough to ask for TLS. With only one of them set, tlsServer() fails and the
    // server stays down, rather than falling back to plain HTTP.
    const bool https = !http.CertificateFile.isEmpty() || !http.KeyFile.isEmpty();
    if (https)
        m_server = tlsServer(http);
    else
        m_server = std::make_unique<QTcpServer>();
    if (!m_server)
        return;
    m_server->setMaxPendingConnections(kMaxConnections);
    // This signal comes once a connection is in the pending queue, which for a QSslServer is after
    // the handshake, so the sockets taken there are ready to carry requests.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &MonitoringServer::acceptConnections);
    if (!m_server->listen(address, quint16(http.Port))) {
        m.events.addError(kPrefix + QStringLiteral("écoute impossible sur %1 port %2 (%3)")
                                        .arg(address.toString())
                                        .arg(http.Port)
                                        .arg(m_server->errorString()));
        m_server.reset();
        return;
    }
    // Connections are accepted from the event loop, so no request can reach respond() between
    // listen() and this line.
    m_login = std::make_unique<BasicLogin>(http.User, http.Password);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                             : address.toString();
    // The port is read back from the server: with 0 in the settings the system picks one, and this
    // shows which.
    m.events.addEvent(kPrefix + QStringLiteral("actif sur %1://%2:%3/%4")
                                    .arg(https ? "https" : "http", host)
                                    .arg(m_server->serverPort())
                                    .arg(m_login->required() ? QStringLiteral(" (identification exigée)") : QString()));
}

// A server that speaks TLS only, with the operator's certificate chain and key (RSA or EC, PEM);
// nullptr, journaled, when they cannot be read.
std::unique_ptr<QTcpServer> MonitoringServer::tlsServer(const HttpSettings &http)
{
    QFile certFile(http.CertificateFile), keyFile(http.KeyFile);
    const bool opened = certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly);
    const QList<QSslCertificate> chain = opened ? QSslCertificate::fromDevice(&certFile, QSsl::Pem)
                                                : QList<QSslCertificate>();
    // At most 1 MiB (1 << 20 bytes) is read, which bounds the memory used if the setting names
    // some large file.
    const QByteArray keyPem = opened ? keyFile.read(1 << 20) : QByteArray();
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    // QSslKey must be told the algorithm and is null when the PEM holds another kind, so the same
    // bytes are tried as RSA and then as EC.
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        m.events.addError(kPrefix + QStringLiteral("certificat \"%1\" ou clé \"%2\" illisible, serveur arrêté")
                                        .arg(printable(http.CertificateFile), printable(http.KeyFile)));
        return nullptr;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // Clients are not asked for a certificate; they identify themselves through the login, if
    // there is one.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto ssl = std::make_unique<QSslServer>();
    ssl->setSslConfiguration(config);
    ssl->setHandshakeTimeout(m_limits.idleMs);
    return ssl;
}

void MonitoringServer::stop()
{
    // Read before the server is destroyed, so that the stop is journaled only if the server had
    // really been listening.
    const bool wasListening = listening();
    // Deleting a connection does not go through its close(), so finished() is not emitted and the
    // set is not changed while this loop walks it. Each socket goes with its connection, being its
    // child.
    for (HttpConnection *c : m_connections)
        delete c;
    m_connections.clear();
    m_refusing = 0;
    m_server.reset();
    m_login.reset();
    m_started = false;
    if (wasListening)
        m.events.addEvent(kPrefix + QStringLiteral("arrêté"));
}

void MonitoringServer::acceptConnections()
{
    // One signal may stand for several waiting sockets, so the queue is emptied each time.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Connections that only receive a refusal do not use up places: with 35 in the set and 3
        // being refused, 32 are active.
        const int active = int(m_connections.size()) - m_refusing;
        int refusal = 0;
        if (active >= kMaxConnections) {
            // Even a 503 holds a connection until it is sent and lingered over, so refusals have
            // their own bound; past it the socket is dropped without an answer.
            if (m_refusing >= kMaxRefusing) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            refusal = 503;
            ++m_refusing;
        }
        auto *connection = new HttpConnection(
            socket, [this](const HttpRequest &r, HttpConnection &c) { return respond(r, c); }, m_limits);
        m_connections.insert(connection);
        // Connected, and the connection inserted, before start(), because finished() may be
        // emitted inside that call. The signal comes from the connection's own code, hence
        // deleteLater() rather than delete. The refusal is counted down only if the connection was
        // still in the set, as stop() resets that count itself.
        connect(connection, &HttpConnection::finished, this, [this, connection, refusal] {
            if (m_connections.erase(connection) && refusal)
                --m_refusing;
            connection->deleteLater();
        });
        connection->start(refusal);
    }
}

HttpResponse MonitoringServer::respond(const HttpRequest &request, HttpConnection &connection)
{
    HttpResponse r;
    QString user;
    const bool loginRequired = m_login && m_login->required();
    if (!loginRequired && !request.header("host").isEmpty() && !namesLoopback(request.header("host"))) {
        // Built with text() rather than error(), here and for the 401, because error() would close
        // the connection. A browser can then repeat the request with its credentials on the same
        // one.
        r = HttpResponse::text(403, "text/plain; charset=utf-8", "403 Forbidden\n");
    } else if (m_login && !m_login->accepts(request.header("authorization"), &user)) {
        // A browser usually sends its first request without credentials and waits for the 401
        // before asking the user, so only a login really tried is journaled.
        if (!request.header("authorization").isEmpty())
            journalRefusedLogin(user, connection.socket()->peerAddress().toString());
        r = HttpResponse::text(401, "text/plain; charset=utf-8", "401 Unauthorized\n");
        r.addHeader("WWW-Authenticate", "Basic realm=\"Korvanel\", charset=\"UTF-8\"");
    } else {
        r = route(request.path, request);
    }
    // Added after the choice of answer, so that the 401 and 403 carry these headers as well as the
    // routed content.
    addSafetyHeaders(r);
    return r;
}

HttpResponse MonitoringServer::route(const QByteArray &path, const HttpRequest &request)
{
    // The path comes without its query but still percent-encoded, and these comparisons are exact:
    // "/app.js?v=2" matches "/app.js", whereas "/app%2Ejs" ends as a 404.
    if (path == "/")
        return page(QStringLiteral(":/monitoring/index.html"), "text/html; charset=utf-8");
    if (path == "/app.js")
        return page(QStringLiteral(":/monitoring/app.js"), "text/javascript; charset=utf-8");
    if (path == "/app.css")
        return page(QStringLiteral(":/monitoring/app.css"), "text/css; charset=utf-8");
    // Status and metrics go through a short cache shared by all clients, so several of them
    // polling do not multiply the work. The journal and the recordings list are built anew for
    // each request.
    if (path == "/status.json")
        return HttpResponse::text(200, "application/json",
                                  cached(m_status, [this] { return json(m_report.status()); }));
    if (path == "/metrics")
        return HttpResponse::text(200, "text/plain; version=0.0.4; charset=utf-8",
                                  cached(m_metrics, [this] { return m_report.metrics(); }));
    if (path == "/journal.json")
        return HttpResponse::text(200, "application/json", json(m_report.journal()));
    if (path == "/recordings.json")
        return HttpResponse::text(200, "application/json", json(m_report.recordings()));
    if (path.startsWith("/audio/"))
        return audio(path.mid(7), request);
    return HttpResponse::text(404, "text/plain; charset=utf-8", "404 Not Found\n");
}

const QByteArray &MonitoringServer::cached(CachedBody &cache, const std::function<QByteArray()> &build)
{
    // An age that is not valid means nothing was built yet. The clock starts after build(), so the
    // time spent building does not shorten the life of the result.
    if (!cache.age.isValid() || cache.age.elapsed() >= kReportCacheMs) {
        cache.body = build();
        cache.age.start();
    }
    return cache.body;
}

// "/audio/<recorder>/<path relative to its folder, percent-encoded>": the decoded path must be
// exactly one of the listed recordings' relative paths; it is never joined onto a folder.
HttpResponse MonitoringServer::audio(const QByteArray &rest, const HttpRequest &request)
{
    const HttpResponse notFound = HttpResponse::text(404, "text/plain; charset=utf-8", "404 Not Found\n");
    // Only the first slash separates the recorder number: "2/jour/10h.mp3" gives 2 and
    // "jour/10h.mp3". Without a slash, left(-1) returns the whole text, and the test on `slash`
    // below rejects it.
    const qsizetype slash = rest.indexOf('/');
    bool ok = false;
    const int number = rest.left(slash).toInt(&ok);
    if (slash < 0 || !ok || !m.recorders.find(number))
        return notFound;
    const QString relative = QUrl::fromPercentEncoding(rest.mid(slash + 1));
    if (relative.isEmpty() || relative.contains(QChar(0)))
        return notFound;
    const CatalogFile *file = m_catalog.find(number, relative);
    if (!file)
        return notFound;
    // The size now: the hour being recorded is served up to its current end.
    const qint64 size = QFileInfo(file->fullPath).size();
    const ByteRange range = ByteRange::parse(request.header("range"), size);
    HttpResponse r;
    r.addHeader("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Unsatisfiable) {
        r.status = 416;
        // The "*" form gives the client the current size, so that it can ask again within it. The
        // body stays empty.
        r.addHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return r;
    }
    r.addHeader("Content-Type", audioType(file->relativePath));
    // Only the path and the span are set here; HttpConnection opens the file itself when it sends.
    // The length is fixed now, so what a running recording appends meanwhile is not sent and the
    // Content-Length stays true.
    r.filePath = file->fullPath;
    r.fileOffset = range.start;
    r.fileLength = range.length;
    if (range.kind == ByteRange::Part) {
        r.status = 206;
        // The header names the last byte, not the one after it: start 900 and length 100 of 1000
        // give "bytes 900-999/1000".
        r.addHeader("Content-Range", "bytes " + QByteArray::number(range.start) + '-'
                                               + QByteArray::number(range.start + range.length - 1) + '/'
                                               + QByteArray::number(size));
    }
    return r;
}

HttpResponse MonitoringServer::page(const QString &resource, const QByteArray &contentType)
{
    // The ":/" paths are Qt resources built into the program, so a failure to open one means it is
    // missing from the build, not from the disk.
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return HttpResponse::error(500);
    HttpResponse r = HttpResponse::text(200, contentType, file.readAll());
    // With 'self' as the default, inline scripts and styles do not run: the page has to take them
    // from "/app.js" and "/app.css".
    r.addHeader("Content-Security-Policy",
                      "default-src 'self'; media-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    return r;
}

// Each refusal is journaled with the name tried, never the password; past ten a minute the rest
// are counted and the count is journaled with the next refusal after that minute.
void MonitoringServer::journalRefusedLogin(const QString &user, const QString &peer)
{
    // The minute is a fixed window opened by a refusal, not a sliding one. With a limit of ten, 25
    // refusals in one window give 10 lines and a count of 15; the first refusal after it journals
    // that count, then its own line as the first of a new window.
    if (!m_loginWindow.isValid() || m_loginWindow.elapsed() >= 60000) {
        if (m_loginUnjournaled > 0)
            m.events.addWarning(kPrefix + QStringLiteral("%1 autres identifications refusées non journalisées")
                                              .arg(m_loginUnjournaled));
        m_loginWindow.start();
        m_loginLines = 0;
        m_loginUnjournaled = 0;
    }
    if (m_loginLines >= kMaxLoginLinesPerMinute) {
        ++m_loginUnjournaled;
        return;
    }
    ++m_loginLines;
    // The name comes from the client and may hold line breaks or be very long, so it is reduced by
    // printable() before it enters the journal.
    m.events.addWarning(kPrefix + QStringLiteral("identification refusée pour l'utilisateur \"%1\" depuis %2")
                                      .arg(printable(user), peer));
}
