/*
 * Turns fault lines, plain requests and the options page's test into jobs, and hands them one by
 * one to the sender. Queuing a job tries to start it; the result of a sent job counts it, reports
 * it according to its kind and starts the next, so the queue drives itself from the event loop.
 * Counts, caps and mail settings are not copied here: jobs reach them through a pointer to their
 * recorder, which must outlive the queue. The start-up check and the counter resets work on those
 * same settings, outside the queue.
 */
#include "alerts/ComNetMails.h"

#include "alerts/MailComposer.h"
#include "alerts/MailSender.h"
#include "common/RecorderData.h"
#include "common/Shell.h"
#include "common/SplashPauses.h"
#include "common/ViewRefresh.h"
#include "journal/Journal.h"
#include "journal/LogLineFormat.h"

#include <QMap>
#include <QTimer>

namespace {
constexpr quint32 kGrey = 0x808080, kLime = 0x00FF00, kRed = 0xFF0000;

QString nowText(DayNumberTime now) { return journalStamp(toQDateTime(now)); }

QString ignoredList(const QStringList &entries)
{
    QStringList quoted;
    for (const QString &entry : entries)
        quoted << QStringLiteral("« %1 »").arg(entry);
    return quoted.join(QStringLiteral(", "));
}
} // namespace

// The list must hold at least one recorder, since sender() takes the front one without a check.
ComNetMails::ComNetMails(std::vector<RecorderData *> recorders, const AppSettings &prefs, Journal &journal,
                         ViewRefresh &view, Shell &shell, SplashPauses &splashPauses, MailTransport &transport)
    : m_recorders(std::move(recorders)), m_prefs(prefs), m_journal(journal), m_view(view), m_shell(shell), m_splashPauses(splashPauses),
      m_transport(transport), m_sender(std::make_unique<MailSender>(transport))
{
    // The result is emitted on the thread that owns the sender, so the queue and the counters need
    // no lock.
    connect(m_sender.get(), &MailSender::sent, this, &ComNetMails::onSent);
}

// Defined here because MailSender is only forward-declared in the header, and deleting it needs
// the full type.
ComNetMails::~ComNetMails() = default;

QString ComNetMails::testMailSiteLine()
{
    return QStringLiteral("Korvanel - Korvanel for Linux");
}

// Called when a job starts, not when it is queued, so a waiting mail leaves with the settings as
// they stand by then.
MailMessage ComNetMails::messageFor(const RecorderData &rec, const QString &subject, const QStringList &body)
{
    const MailAlertState &c = rec.settings.ComNet.Mails;
    MailMessage m;
    m.host = c.SMTPHost;
    m.username = c.SMTPUsername;
    m.password = c.SMTPPassword;
    // Any value other than 1 or 2 falls back to STARTTLS when offered.
    m.encryption = c.SMTPEncryption == 1   ? MailEncryption::Required
                   : c.SMTPEncryption == 2 ? MailEncryption::None
                                           : MailEncryption::StartTlsWhenOffered;
    m.verifyCertificate = c.SMTPVerifyCertificate;
    m.allowPlainLogin = c.SMTPAllowPlainLogin;
    m.from = c.MsgFromAddress;
    m.to = c.MsgToAddresses;
    // With the prefix "Studio", the subject "Test envoi mail" gives "Studio - Test envoi mail"; an
    // empty subject gives "Studio" with no dash.
    m.subject = subject.isEmpty() ? c.MsgSubject : c.MsgSubject + QStringLiteral(" - ") + subject;
    m.body = body;
    return m;
}

quint64 ComNetMails::sendMail(const QString &subject, const QStringList &body)
{
    // The time can be 0 because only alerts write it to the journal. Neither Active nor the cap
    // holds a plain mail back.
    return enqueue(Kind::Plain, 0, subject, body, sender());
}

void ComNetMails::sendMailAlert(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, quint8 type, const QString &s,
                                RecorderData *rec)
{
    // Active is judged now, when the fault occurs; the cap is judged later, when the job's turn
    // comes.
    RecorderData &faulty = rec ? *rec : sender();
    if (!faulty.settings.ComNet.Mails.Active)
        return;
    // The body is the journal's own line, with its duration for a fault end.
    enqueue(Kind::Alert, now, LogLineFormat::lineTypeName(type),
            {LogLineFormat::composeLine(now, DTStart, DTEnd, type, s)}, faulty);
}

quint64 ComNetMails::enqueue(Kind kind, DayNumberTime now, const QString &subject, const QStringList &body,
                             RecorderData &rec)
{
    // An alert refused by the cap also gets an id, but no mailDone follows for it.
    const quint64 id = m_nextId++;
    m_queue.push_back(Job{id, kind, now, subject, body, &rec, {}});
    pump();
    return id;
}

// One mail on its way at a time: the cap of the next alert is judged on the count its
// predecessors left, as if each send had waited for the one before.
void ComNetMails::pump()
{
    // Goes round again only after a refused alert, since a posted mail sets m_busy. With a limit
    // of 2 and a count of 1, two queued alerts give one mail; if it succeeds the count is 2 and
    // the second is refused, if it fails the second is tried.
    while (!m_busy && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        const MailAlertState &c = job.rec->settings.ComNet.Mails;
        // Plain and test mails pass whatever the cap, yet their successes raise the same count and
        // so use up the alerts' allowance.
        if (job.kind == Kind::Alert && c.CountLimit && c.Count >= c.CountLimitValue) {
            writeMailLine(job.now, QStringLiteral("%1 : %2Envoi mail annonce incident non effectué (limite atteinte, "
                                                  "%3 mail(s) envoyé(s) / %4 autorisé(s)).")
                                       .arg(nowText(job.now), job.rec->namePrefix(m_prefs))
                                       .arg(c.Count)
                                       .arg(c.CountLimitValue));
            continue;
        }
        m_busy = true;
        const MailMessage message = messageFor(*job.rec, job.subject, job.body);
        // Kept with the job because the host setting may change before a failure is journalled.
        job.server = message.host;
        m_current = job;
        m_sender->post(job.id, message);
    }
}

void ComNetMails::onSent(quint64 id, const MailResult &result)
{
    // A result for another job must neither count nor release the queue.
    if (!m_busy || id != m_current.id)
        return;
    // Counted before the journal line is written, so that the line includes this mail: a count of
    // 2 is reported as 3.
    if (result.ok) {
        ++m_current.rec->settings.ComNet.Mails.Count;
        refreshResetAction();
    }
    if (m_current.kind == Kind::Alert)
        journalAlertResult(result);
    if (m_current.kind == Kind::Test)
        showTestResult(result);
    // Cleared before the signal, so a slot sees the true idle() and may queue a mail that starts
    // at once; the pump() below then finds m_busy set and does nothing.
    m_busy = false;
    emit mailDone(id, result.ok);
    pump();
}

// A mail that left gets the count line; one that did not gets an error line saying where it was
// going and why, so that nobody believes an operator was warned.
void ComNetMails::journalAlertResult(const MailResult &result)
{
    const MailAlertState &c = m_current.rec->settings.ComNet.Mails;
    const QString name = m_current.rec->namePrefix(m_prefs);
    if (!result.ignored.isEmpty())
        m_journal.addWarning(name + QStringLiteral("Destinataire(s) de mail illisible(s), ignoré(s) : ")
                                 + ignoredList(result.ignored));
    if (result.ok) {
        writeMailLine(m_current.now, QStringLiteral("%1 : %2Envoi mail annonce incident (%3 mail(s) envoyé(s) / "
                                                    "%4 autorisé(s)).")
                                         .arg(nowText(m_current.now), name)
                                         .arg(c.Count)
                                         .arg(c.CountLimitValue));
        return;
    }
    // A line break in the host setting would split the journal line.
    const QString server = MailComposer::headerValue(m_current.server).trimmed();
    // One arg() call fills all five places in a single pass, so a "%4" inside the server's reason
    // stays plain text.
    m_journal.addError(QStringLiteral("%1Echec envoi mail annonce incident (serveur \"%2\") : %3 "
                                          "(%4 mail(s) envoyé(s) / %5 autorisé(s)).")
                               .arg(name, server, result.reason, QString::number(c.Count),
                                    QString::number(c.CountLimitValue)));
}

// A plain black paragraph of today's journal (and its day file): no fault journal, no table.
void ComNetMails::writeMailLine(DayNumberTime now, const QString &text)
{
    m_journal.writeLine(m_journal.reLog(), now, now, now, lltNone, text);
}

// Each recorder's server, each host asked once.
void ComNetMails::detectSmtpServer()
{
    // Failures are remembered too, so recorders sharing a silent host wait for it once.
    QMap<QString, bool> detected;
    for (RecorderData *rec : m_recorders) {
        MailAlertState &c = rec->settings.ComNet.Mails;
        if (!detected.contains(c.SMTPHost))
            detected[c.SMTPHost] = m_transport.detect(c.SMTPHost);
        // Only raised here: a host that does not answer leaves the flag as it was.
        if (detected[c.SMTPHost])
            c.SMTPDetected = true;
    }
}

// The first recorder's server, and that of every recorder that sends mails.
bool ComNetMails::serversDetected() const
{
    for (const RecorderData *rec : m_recorders) {
        const MailAlertState &c = rec->settings.ComNet.Mails;
        // The first recorder counts even when its alerts are off, because plain mails use its
        // server.
        if ((rec == &sender() || c.Active) && !c.SMTPDetected)
            return false;
    }
    return true;
}

void ComNetMails::checkMailAtStartup(bool lookForServer)
{
    refreshResetAction();
    if (lookForServer) {
        m_shell.splashSetStatus(QStringLiteral("Recherche connectivité Net/SMTP (mails)"));
        detectSmtpServer();
    }
    // Without a search, this judges the flags already held in the settings.
    if (!serversDetected()) {
        m_shell.splashSetStatus(QStringLiteral("Connectivité Net/SMTP (mails) : Non détectée."));
        m_splashPauses.pause(1000);
    }
}

// Touches the record alone; the caller must refresh the reset action. With resetCount false the
// count stays, but counterReset is still overwritten.
void ComNetMails::setMailCounter(MailAlertState &mails, bool resetCount, bool counterReset)
{
    if (resetCount)
        mails.Count = 0;
    mails.counterReset = counterReset;
}

void ComNetMails::setMailCounter(RecorderData &rec, bool resetCount, bool counterReset)
{
    setMailCounter(rec.settings.ComNet.Mails, resetCount, counterReset);
    refreshResetAction();
}

bool ComNetMails::resetActionEnabled(const MailAlertState &mails)
{
    return mails.Count > 0;
}

// The presenter computes the action's enabled state from the count, with the other reset actions.
void ComNetMails::refreshResetAction()
{
    m_view.refreshFaultLabel();
}

void ComNetMails::resetAllCounters()
{
    for (RecorderData *rec : m_recorders)
        setMailCounter(*rec, true, true);
}

// Count, counterReset and SMTPDetected are not copied. A new field of the mail page must be added
// here, or the dialog's value never reaches the recorder.
void ComNetMails::copySettings(const MailAlertState &from, MailAlertState &to)
{
    to.Active = from.Active;
    to.CountLimit = from.CountLimit;
    to.CountLimitValue = from.CountLimitValue;
    to.SMTPHost = from.SMTPHost;
    to.SMTPUsername = from.SMTPUsername;
    to.SMTPPassword = from.SMTPPassword;
    to.MsgFromAddress = from.MsgFromAddress;
    to.MsgToAddresses = from.MsgToAddresses;
    to.MsgSubject = from.MsgSubject;
    to.SMTPEncryption = from.SMTPEncryption;
    to.SMTPVerifyCertificate = from.SMTPVerifyCertificate;
    to.SMTPAllowPlainLogin = from.SMTPAllowPlainLogin;
}

void ComNetMails::sendTestMail(RecorderData &rec, const MailAlertState &dialogSettings)
{
    const QStringList body{testMailSiteLine(), QStringLiteral("[Incident] Détection absence audio !")};
    setTestLabel({true, QStringLiteral("Envoi mail..."), kGrey});
    // Must come before the job is queued, which may build the message from these settings at once.
    copySettings(dialogSettings, rec.settings.ComNet.Mails);
    enqueue(Kind::Test, 0, QStringLiteral("Test envoi mail"), body, rec);
}

// A failure shows its reason, and recipients left out are named; the label then stays until the next
// test, or until the page is left, so that the operator can read it. A plain success is hidden after
// a second.
void ComNetMails::showTestResult(const MailResult &result)
{
    QString text = result.ok ? QStringLiteral("OK.") : QStringLiteral("Echec ! ") + result.reason;
    if (!result.ignored.isEmpty())
        text += QStringLiteral(" Destinataire(s) illisible(s), ignoré(s) : ") + ignoredList(result.ignored);
    setTestLabel({true, text, result.ok ? kLime : kRed});
    // The number is captured after the label above was set, so it is this result's own. If it is 5
    // and a new test sets label 6 within the second, the timer finds 6 and leaves that label
    // alone.
    if (result.ok && result.ignored.isEmpty())
        QTimer::singleShot(1000, this, [this, shown = m_testLabelShown] {
            if (shown == m_testLabelShown)   // not a later test's label
                setTestLabel({});
        });
}

void ComNetMails::clearTestMailLabel()
{
    setTestLabel({});
}

void ComNetMails::setTestLabel(const TestMailLabel &label)
{
    // Raised even when the label is unchanged: a second "OK." in a row must outlast the first
    // one's timer.
    ++m_testLabelShown;
    if (m_testLabel == label)
        return;
    m_testLabel = label;
    emit testMailLabelChanged();
}
