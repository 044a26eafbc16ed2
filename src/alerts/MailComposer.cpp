/*
 * Builds the text forms a mail needs: a server endpoint parsed from the host setting, the envelope
 * addresses, and the complete message with its headers and base64 body. The sender, recipients and
 * subject lose their line breaks before they reach a header, so none of them can start a header
 * line of its own. compose() reads the To list with the same parser as recipients(), so header and
 * envelope name the same mailboxes.
 */
#include "alerts/MailComposer.h"

#include "alerts/MailAddress.h"

#include <QRegularExpression>

QString SmtpEndpoint::url() const
{
    // An IPv6 address is stored without brackets and needs them back: host "::1" on port 25
    // becomes "[::1]:25" after the scheme.
    const QString name = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2:%3").arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), name)
        .arg(port);
}

SmtpEndpoint MailComposer::endpoint(const QString &hostSetting)
{
    SmtpEndpoint ep;
    const QString text = headerValue(hostSetting).trimmed();
    static const QRegularExpression bracketed(QStringLiteral("^\\[([0-9A-Fa-f:.]+)\\](?::(\\d{1,5}))?$"));
    static const QRegularExpression named(QStringLiteral("^([A-Za-z0-9._-]+)(?::(\\d{1,5}))?$"));
    QRegularExpressionMatch match = bracketed.match(text);
    if (!match.hasMatch())
        match = named.match(text);
    if (!match.hasMatch())
        return ep;
    ep.host = match.captured(1);
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        ep.port = match.captured(2).toInt();
    // Five digits may still exceed the range: "mail.example.org:70000" is turned down here, with
    // the host filled in but valid left false.
    if (ep.port < 1 || ep.port > 65535)
        return ep;
    ep.implicitTls = ep.port == 465;
    ep.valid = true;
    return ep;
}

QStringList MailComposer::recipients(const QString &list)
{
    QStringList out;
    for (const Mailbox &box : MailAddress::parseList(list).mailboxes)
        out << QString::fromLatin1(box.address);
    return out;
}

QString MailComposer::headerValue(const QString &value)
{
    QString out = value;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QByteArray MailComposer::encodeHeader(const QString &value)
{
    const QString clean = headerValue(value);
    bool ascii = true;
    for (QChar c : clean)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return clean.toLatin1();
    // Words of at most 39 bytes of UTF-8 (52 encoded: a line under 76 with "Subject: "), never
    // cutting a character in two.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units; they are converted together,
        // since half a pair has no UTF-8 form.
        qsizetype n = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, n).toUtf8();
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray MailComposer::compose(const MailMessage &message, const QDateTime &date, const QByteArray &messageId)
{
    QString text = message.body.join(QLatin1Char('\n'));
    // CRLF is reduced first so that it counts as one break: "a\r\nb\rc" becomes "a\nb\nc", and
    // then every break is written as CRLF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray body64 = text.toUtf8().toBase64();

    QByteArray out;
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    const std::optional<Mailbox> from = MailAddress::parseMailbox(message.from);
    out += "From: " + (from ? MailAddress::headerForm(*from) : encodeHeader(message.from)) + "\r\n";
    QList<QByteArray> to;
    for (const Mailbox &box : MailAddress::parseList(message.to).mailboxes)
        to << MailAddress::headerForm(box);
    // Each further recipient goes on a folded line; the leading blank marks it as part of the same
    // header.
    out += "To: " + to.join(",\r\n ") + "\r\n";
    out += "Subject: " + encodeHeader(message.subject) + "\r\n";
    out += "Message-ID: <" + messageId + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    // 76 characters is the longest line MIME allows for base64; the last one holds what remains.
    for (qsizetype i = 0; i < body64.size(); i += 76)
        out += body64.mid(i, 76) + "\r\n";
    return out;
}
