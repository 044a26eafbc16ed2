#pragma once
// Starts the loopback SMTP server of smtp_server.py (settings on its stdin, no password on a
// command line), reads what it received, and stops it by its PID. Also makes a throw-away
// certificate for 127.0.0.1 with openssl.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ReceivedMail {
    QString from;
    QStringList to;
    QString subject;
    QStringList headers;
    QString body;
    QString data;   // the message as it came over the wire
    bool tls = false;
    QString login;
};

class SmtpTestServer {
public:
    SmtpTestServer() = default;
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // `config` as smtp_server.py reads it; "outdir" is filled in. False when it did not come up.
    bool start(QJsonObject config);
    void stop();
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QList<ReceivedMail> mails() const;
    QStringList authLog() const;   // one JSON line per login attempt

    // A certificate and key for 127.0.0.1 in `dir`; false when openssl failed.
    static bool makeCertificate(const QString &dir, QString &cert, QString &key);

private:
    QTemporaryDir m_out;
    QProcess m_process;
    int m_port = 0;
};
