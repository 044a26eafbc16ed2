#pragma once
// The wire forms of a mail: the server address from the host setting, the recipient list, header
// values stripped of CR and LF, and the message text (UTF-8 headers as encoded words, base64
// plain-text body). Pure functions, any thread.

#include "alerts/MailTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct SmtpEndpoint {
    bool valid = false;
    QString host;       // without brackets
    int port = 25;
    bool implicitTls = false;   // port 465
    QString url() const;        // "smtp://host:port" or "smtps://host:465"
};

class MailComposer {
public:
    static SmtpEndpoint endpoint(const QString &hostSetting);
    // The envelope addresses of the mailboxes of a ";" or "," separated list; entries that are no
    // mailbox are left out.
    static QStringList recipients(const QString &list);
    // A header value or an address with every CR and LF removed.
    static QString headerValue(const QString &value);
    // "=?UTF-8?B?...?=" words (folded) when the value is not plain ASCII, else the value.
    static QByteArray encodeHeader(const QString &value);
    static QByteArray compose(const MailMessage &message, const QDateTime &date, const QByteArray &messageId);
};
