#pragma once
// The real mail transport on libcurl's SMTP client. STARTTLS whenever the server offers it (the
// peer's certificate is verified); over a connection without TLS the login is sent only when the
// message allows it. Connect and whole-exchange time-outs are bounded. Thread-safe: each call
// uses its own handle.

#include "alerts/MailTransport.h"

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
    Attempt perform(const MailMessage &message, const QByteArray &payload, Tls tls, bool login,
                    const std::atomic<bool> &cancel) const;
    static MailResult resultOf(const Attempt &attempt, const MailMessage &message);

    Options m_options;
};
