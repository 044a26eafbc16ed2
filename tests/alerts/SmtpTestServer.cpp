/*
 * Runs a Python mail server as a child process and exchanges data with it over two channels.
 * Settings go in on its stdin and the port comes back on its stdout, while mails and login
 * attempts are read from files in a temporary directory. That directory belongs to the object, so
 * results stay readable after stop() until the object is destroyed.
 */
#include "SmtpTestServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>

SmtpTestServer::~SmtpTestServer() { stop(); }

bool SmtpTestServer::start(QJsonObject config)
{
    config[QStringLiteral("outdir")] = m_out.path();
    const QString script = QString::fromLocal8Bit(qgetenv("KORVANEL_SOURCE_DIR")) + "/tests/alerts/smtp_server.py";
    // Only stderr is forwarded to the test's output; stdout stays readable here for the READY
    // line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), {script});
    if (!m_process.waitForStarted(10000))
        return false;
    // Compact JSON holds no line break, so the added newline marks the end of the settings.
    m_process.write(QJsonDocument(config).toJson(QJsonDocument::Compact) + '\n');
    // The 20 s limit applies to each wait, not to the whole start; a child that exits also ends
    // the loop.
    while (m_process.waitForReadyRead(20000)) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                // "READY 2525" gives 2525: the prefix is six characters long.
                m_port = line.mid(6).toInt();
                return true;
            }
        }
    }
    stop();
    return false;
}

void SmtpTestServer::stop()
{
    const qint64 pid = m_process.processId();
    // The PID is 0 when no child runs, so a repeated stop() does nothing.
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGKILL);
    m_process.waitForFinished(10000);
}

QList<ReceivedMail> SmtpTestServer::mails() const
{
    QList<ReceivedMail> out;
    const QDir dir(m_out.path());
    // Sorting by file name fixes the order, which callers rely on when they index the list.
    for (const QString &name : dir.entryList({QStringLiteral("mail*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        ReceivedMail m;
        m.from = o["from"].toString();
        for (const QJsonValue &v : o["to"].toArray())
            m.to << v.toString();
        m.subject = o["subject"].toString();
        for (const QJsonValue &v : o["headers"].toArray())
            m.headers << v.toString();
        m.body = o["body"].toString();
        m.data = o["data"].toString();
        m.tls = o["tls"].toBool();
        m.login = o["login"].toString();
        out << m;
    }
    return out;
}

QStringList SmtpTestServer::authLog() const
{
    QFile f(QDir(m_out.path()).filePath(QStringLiteral("auth.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool SmtpTestServer::makeCertificate(const QString &dir, QString &cert, QString &key)
{
    cert = dir + QStringLiteral("/cert.pem");
    key = dir + QStringLiteral("/key.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // The exit code means something only after a normal exit, hence the order of the checks.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
