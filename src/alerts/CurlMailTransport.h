#pragma once
// The real mail transport on libcurl's SMTP client. Encryption as the message asks: STARTTLS when
// offered, TLS required or none, the peer's certificate verified unless the message says not to;
// over a connection without TLS the login is sent only when the message allows it. Connect and
// whole-exchange time-outs are bounded. Thread-safe: each call uses its own handle.

#include "alerts/MailComposer.h"
#include "alerts/MailTransport.h"

#include <QByteArray>
#include <QList>

class CurlMailTransport : public MailTransport {
public:
    struct Options {
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 30000;
        QString caFile;   // certificates to trust instead of the system's (empty: the system's)
    };

    CurlMailTransport();
    explicit CurlMailTransport(const Options &options);

    MailResult send(const MailMessage &message, const std::atomic<bool> &cancel) override;
    bool detect(const QString &host) override;

private:
    enum class Tls { Required, None, Implicit };
    struct Attempt {
        int code = 0;       // libcurl's result
        QString error;      // libcurl's words for it, with the server's answer where there was one
    };
    struct Envelope {
        QByteArray from;            // "<address>", "<>" without a sender
        QList<QByteArray> to;       // "<address>" each
        QByteArray payload;         // the message's text
    };
    Attempt deliver(const MailMessage &message, const Envelope &envelope, const SmtpEndpoint &ep,
                    const std::atomic<bool> &cancel) const;
    Attempt withoutEncryption(const MailMessage &message, const Envelope &envelope,
                              const std::atomic<bool> &cancel) const;
    Attempt perform(const MailMessage &message, const Envelope &envelope, Tls tls, bool login,
                    const std::atomic<bool> &cancel) const;
    static MailResult resultOf(const Attempt &attempt, const MailMessage &message);

    Options m_options;
};
