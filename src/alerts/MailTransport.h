#pragma once
// The mail transport seam: sends one plain-text mail over SMTP, or checks that a server answers.
// The real transport is libcurl's SMTP client. Called on the mail thread (sends) or on the UI
// thread (the start-up check); an implementation keeps no state between calls.

#include <QString>
#include <QStringList>

#include <atomic>

// How the connection to the server is protected (port 465 is TLS from the first byte whatever this says).
enum class MailEncryption { StartTlsWhenOffered = 0, Required = 1, None = 2 };

// One mail as the alerts hand it over: the server, the login, the envelope and the text. Values are
// the operator's settings as they are; the transport makes them safe for the wire.
struct MailMessage {
    QString host;               // "name", "name:port" or "[v6 address]:port"; 465 means implicit TLS
    QString username;
    QString password;
    MailEncryption encryption = MailEncryption::StartTlsWhenOffered;
    bool verifyCertificate = true;
    bool allowPlainLogin = false;   // the login may be sent over a connection without TLS
    QString from;
    QString to;                 // addresses separated by ";" or ","
    QString subject;
    QStringList body;
};

// What became of one send: whether the server took the mail and, when it did not, why.
struct MailResult {
    bool ok = false;
    QString reason;             // the failure as the operator reads it; never holds the password
    QStringList ignored;        // recipients that are no mail address, left out, as typed
};

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Ok when the server accepted the mail for every recipient. `cancel` set by another thread
    // makes a send in progress give up at once (the program is closing).
    virtual MailResult send(const MailMessage &message, const std::atomic<bool> &cancel) = 0;
    // One connection attempt to `host`: true when the server answered.
    virtual bool detect(const QString &host) = 0;
};
