/*
 * Sends mails and probes servers through libcurl, blocking the caller until the transfer ends,
 * times out or is cancelled. send checks the host, sender and recipients before any connection,
 * composes the payload once and passes it to deliver, which picks the encryption and may try a
 * second time without it. Each attempt runs in perform on a handle of its own, and its outcome
 * returns as an Attempt that resultOf turns into a MailResult. The cancel flag is shared with the
 * caller and polled during a transfer.
 */
#include "alerts/CurlMailTransport.h"

#include "alerts/MailAddress.h"
#include "alerts/MailComposer.h"

#include <QDateTime>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include <sys/socket.h>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// The local static initialises libcurl once, even if several threads arrive together, and cleans
// it up at process exit. The constructor calls this so that it precedes any handle made by the
// transport.
void ensureCurlGlobal()
{
    static CurlGlobal global;
}

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Points to the payload without owning it: the bytes must stay in place and unchanged until the
// transfer ends.
struct Upload {
    const QByteArray *data;
    qsizetype pos = 0;
};

// Gives libcurl the next piece, at most as large as its buffer. A payload of 40000 bytes read
// through a 16384-byte buffer goes out as 16384, 16384 and 7232 bytes; the next call returns 0,
// which marks the end of the mail.
size_t readPayload(char *buffer, size_t size, size_t count, void *user)
{
    auto *up = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(up->data->size() - up->pos);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, up->data->constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

// A non-zero return makes libcurl abort the transfer, so a cancelled mail comes back as a failed
// attempt.
int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(user)->load() ? 1 : 0;
}

// Keeps every text handed to libcurl alive for the handle's life.
struct Strings {
    QByteArray url, user, password, caFile;
};

// Opened close-on-exec: a command the program starts meanwhile must not hold the connection.
curl_socket_t openCloseOnExec(void *, curlsocktype, curl_sockaddr *address)
{
    // The flag is set as the socket is created: setting it afterwards would leave a moment in
    // which a command started by another thread could inherit the socket. A failure returns -1,
    // which libcurl takes as no socket.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void commonOptions(CURL *h, const Strings &s, long connectMs, long totalMs, bool verifyCertificate)
{
    curl_easy_setopt(h, CURLOPT_URL, s.url.constData());
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openCloseOnExec);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    // Limits the whole operation, connection included, whereas the limit above covers the
    // connection phase alone.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verifyCertificate ? 1L : 0L);
    // 2 demands that the certificate carry the host's name; 0 drops that test along with the check
    // of the issuer.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, verifyCertificate ? 2L : 0L);
    if (!s.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, s.caFile.constData());
}

void uploadOptions(CURL *h, Upload &up, const std::atomic<bool> &cancel)
{
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(up.data->size()));
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    // The cast only fits libcurl's untyped pointer: progress reads the flag and does not write it.
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(&cancel));
    // Without this libcurl does not call the progress function, and cancelling would have no
    // effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

} // namespace

// A server that echoes what it was sent could put the password in its answer: it never goes further.
MailResult CurlMailTransport::resultOf(const Attempt &attempt, const MailMessage &message)
{
    QString reason = attempt.error;
    // The test for an empty password matters: replacing an empty text would insert the stars
    // around every character of the reason.
    if (!message.password.isEmpty())
        reason.replace(message.password, QStringLiteral("****"));
    return {attempt.code == CURLE_OK, reason, {}};
}

CurlMailTransport::CurlMailTransport() : CurlMailTransport(Options{}) {}

CurlMailTransport::CurlMailTransport(const Options &options) : m_options(options)
{
    ensureCurlGlobal();
}

MailResult CurlMailTransport::send(const MailMessage &message, const std::atomic<bool> &cancel)
{
    const SmtpEndpoint ep = MailComposer::endpoint(message.host);
    if (!ep.valid)
        return {false, QStringLiteral("serveur SMTP absent ou illisible"), {}};
    Envelope envelope;
    const QString from = MailComposer::headerValue(message.from).trimmed();
    const std::optional<Mailbox> sender = MailAddress::parseMailbox(from);
    // An empty sender is allowed and becomes the empty envelope address <>; a sender that is
    // filled in but cannot be parsed stops the mail.
    if (!from.isEmpty() && !sender)
        return {false, QStringLiteral("adresse de l'expéditeur illisible : « %1 »").arg(from), {}};
    envelope.from = '<' + (sender ? sender->address : QByteArray()) + '>';
    const MailboxList to = MailAddress::parseList(message.to);
    for (const Mailbox &box : to.mailboxes)
        envelope.to << '<' + box.address + '>';
    // One readable recipient is enough to go on. The refused entries are returned in `ignored`
    // both here and after a delivery, so the caller can name them.
    if (envelope.to.isEmpty())
        return {false, QStringLiteral("aucun destinataire lisible"), to.refused};
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@korvanel";
    // Composed once, so that a second attempt without encryption carries the same date, identifier
    // and body as the first.
    envelope.payload = MailComposer::compose(message, QDateTime::currentDateTime(), id);
    MailResult result = resultOf(deliver(message, envelope, ep, cancel), message);
    result.ignored = to.refused;
    return result;
}

// The operator's choice of encryption: STARTTLS when offered falls back to a plain connection
// only when the server offers no STARTTLS, and then sends the login only if the operator allowed it.
CurlMailTransport::Attempt CurlMailTransport::deliver(const MailMessage &message, const Envelope &envelope,
                                                      const SmtpEndpoint &ep, const std::atomic<bool> &cancel) const
{
    // An endpoint with TLS from the start takes precedence over the encryption setting, even when
    // that is None.
    if (ep.implicitTls)
        return perform(message, envelope, Tls::Implicit, true, cancel);
    if (message.encryption == MailEncryption::None)
        return withoutEncryption(message, envelope, cancel);
    Attempt attempt = perform(message, envelope, Tls::Required, true, cancel);
    // Only this code leads to the unencrypted attempt. A refused certificate has a different one
    // and ends the delivery, since falling back there would bypass the check.
    if (attempt.code == CURLE_USE_SSL_FAILED && message.encryption == MailEncryption::StartTlsWhenOffered)
        return withoutEncryption(message, envelope, cancel);
    if (attempt.code == CURLE_USE_SSL_FAILED)
        attempt.error += QStringLiteral(" (le serveur ne propose pas STARTTLS, chiffrement exigé)");
    return attempt;
}

// Without permission for a plain login the mail is still tried, with no user name or password, as
// some servers accept that. The note is added only if it fails and a user name was set, when the
// withheld login may be the cause.
CurlMailTransport::Attempt CurlMailTransport::withoutEncryption(const MailMessage &message, const Envelope &envelope,
                                                                const std::atomic<bool> &cancel) const
{
    const bool login = message.allowPlainLogin;
    Attempt attempt = perform(message, envelope, Tls::None, login, cancel);
    if (attempt.code != CURLE_OK && !login && !message.username.isEmpty())
        attempt.error += QStringLiteral(" (connexion sans chiffrement : mot de passe non envoyé)");
    return attempt;
}

CurlMailTransport::Attempt CurlMailTransport::perform(const MailMessage &message, const Envelope &envelope, Tls tls,
                                                      bool login, const std::atomic<bool> &cancel) const
{
    Easy h(curl_easy_init());
    if (!h)
        return {CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT))};
    Strings s;
    s.url = MailComposer::endpoint(message.host).url().toUtf8();
    s.caFile = m_options.caFile.toLocal8Bit();
    commonOptions(h.get(), s, m_options.connectTimeoutMs, m_options.totalTimeoutMs, message.verifyCertificate);
    // Governs only the upgrade of a plain connection by STARTTLS, so Tls::Implicit asks for
    // nothing here and relies on the URL. The casts matter: this variadic call expects a long.
    curl_easy_setopt(h.get(), CURLOPT_USE_SSL, tls == Tls::Required ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    // An empty user name means no login at all, whatever the password holds.
    if (login && !message.username.isEmpty()) {
        s.user = message.username.toUtf8();
        s.password = message.password.toUtf8();
        curl_easy_setopt(h.get(), CURLOPT_USERNAME, s.user.constData());
        curl_easy_setopt(h.get(), CURLOPT_PASSWORD, s.password.constData());
    }
    curl_easy_setopt(h.get(), CURLOPT_MAIL_FROM, envelope.from.constData());
    Slist rcpt;
    // Appending returns the head of the list, the same pointer after the first entry. It is
    // released first because reset would otherwise free the list it is about to hold.
    for (const QByteArray &a : envelope.to)
        rcpt.reset(curl_slist_append(rcpt.release(), a.constData()));
    curl_easy_setopt(h.get(), CURLOPT_MAIL_RCPT, rcpt.get());
    Upload up{&envelope.payload};
    uploadOptions(h.get(), up, cancel);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, error);
    Attempt attempt;
    attempt.code = curl_easy_perform(h.get());
    s.password.fill('\0');
    // The buffer starts empty, so an empty first byte means libcurl wrote no detail and its
    // general text for the code is used.
    if (attempt.code != CURLE_OK)
        attempt.error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(CURLcode(attempt.code))).trimmed();
    if (attempt.code == CURLE_PEER_FAILED_VERIFICATION)
        attempt.error += QStringLiteral(" (certificat du serveur refusé)");
    return attempt;
}

// Connects without giving an envelope, a login or a payload. The certificate check is always on,
// whatever the mail settings say. No cancel flag applies: only the time limits end the wait, the
// total being twice the connection limit, so 5000 ms to connect would allow 10000 ms overall.
bool CurlMailTransport::detect(const QString &host)
{
    const SmtpEndpoint ep = MailComposer::endpoint(host);
    if (!ep.valid)
        return false;
    Easy h(curl_easy_init());
    if (!h)
        return false;
    Strings s;
    s.url = ep.url().toUtf8();
    s.caFile = m_options.caFile.toLocal8Bit();
    commonOptions(h.get(), s, m_options.connectTimeoutMs, m_options.connectTimeoutMs * 2, true);
    curl_easy_setopt(h.get(), CURLOPT_CONNECT_ONLY, 1L);
    return curl_easy_perform(h.get()) == CURLE_OK;
}
