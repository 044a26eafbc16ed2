#pragma once
// The monitoring server: an HTTP server inside the program, for the station's supervision and for
// listening back from another room. Off by default; when the [Http] settings make it active it
// listens on their address and port (HTTPS with the operator's certificate and key), asks for the
// user and password when a user is set, and refuses an address other than the loopback without
// them. Serves the French status page, /status.json, /metrics, the day's journal, the 31-day list of
// recordings and the recordings themselves, found by listing the recorders' folders. Bounded
// everywhere: connections, request sizes, idle clients; handlers only read the records and the
// files stream in chunks, so no client delays the tick or the capture. UI thread.

#include "common/Types.h"
#include "monitoring/BasicLogin.h"
#include "monitoring/HttpConnection.h"
#include "monitoring/RecordingCatalog.h"
#include "monitoring/StatusReport.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <set>

class Clock;
class Journal;
class JournalSink;
class MainViewState;
class QTcpServer;
class Recorders;

class MonitoringServer : public QObject {
    Q_OBJECT

public:
    struct Parts {
        const Recorders &recorders;
        const AppSettings &prefs;
        const FaultStates &faults;
        const MainViewState &view;
        const Journal &journal;
        JournalSink &events;
        const Clock &clock;
    };
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxRefusing = 256;   // connections being told 503 at once; more are dropped
    static constexpr int kMaxLoginLinesPerMinute = 10;
    // The records change at the tick, once a second: the status and the metrics are built at most
    // twice a second, however many clients poll them.
    static constexpr int kReportCacheMs = 500;

    explicit MonitoringServer(const Parts &parts);
    ~MonitoringServer() override;

    // Puts the [Http] settings into force: starts, stops or restarts the server when they changed.
    void applySettings();
    bool listening() const;
    quint16 port() const;
    int connectionCount() const { return int(m_connections.size()); }
    void setLimits(const HttpConnection::Limits &limits) { m_limits = limits; }

private:
    void start(const HttpSettings &http);
    std::unique_ptr<QTcpServer> tlsServer(const HttpSettings &http);
    void stop();
    void acceptConnections();
    HttpResponse respond(const HttpRequest &request, HttpConnection &connection);
    HttpResponse route(const QByteArray &path, const HttpRequest &request);
    HttpResponse audio(const QByteArray &rest, const HttpRequest &request);
    HttpResponse page(const QString &resource, const QByteArray &contentType);
    void journalRefusedLogin(const QString &user, const QString &peer);

    struct CachedBody {
        QElapsedTimer age;
        QByteArray body;
    };
    static const QByteArray &cached(CachedBody &cache, const std::function<QByteArray()> &build);

    Parts m;
    RecordingCatalog m_catalog;
    StatusReport m_report;
    HttpSettings m_running;   // what the server was started with
    bool m_started = false;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<BasicLogin> m_login;
    HttpConnection::Limits m_limits;
    std::set<HttpConnection *> m_connections;
    int m_refusing = 0;
    QElapsedTimer m_loginWindow;
    int m_loginLines = 0;
    int m_loginUnjournaled = 0;
    CachedBody m_status;
    CachedBody m_metrics;
};
