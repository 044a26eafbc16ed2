#pragma once
// The mail alerts: an incident mail at each fault start and end within the daily cap, the mail
// counter and its resets, the start-up check of the SMTP server and the test mail. Mails leave on
// the mail thread one at a time, in order; their journal lines and counts are written here, on the
// UI thread, when each result is known. An incident mail goes with the settings, cap and counter of
// the fault's recorder, the test mail with the options page's recorder; the rest uses the first
// recorder's. UI thread.

#include "alerts/MailTransport.h"
#include "common/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class Journal;
class MailSender;
class Shell;
class SplashPauses;
class ViewRefresh;
struct AppSettings;
struct MailAlertState;
struct RecorderData;

class ComNetMails : public QObject {
    Q_OBJECT

public:
    // The test mail's label of the options dialog's "Mails" page.
    struct TestMailLabel {
        bool visible = false;
        QString text;
        quint32 color = 0x808080;
        bool operator==(const TestMailLabel &) const = default;
    };

    // `recorders`: all of them, the first one's mail settings first.
    ComNetMails(std::vector<RecorderData *> recorders, const AppSettings &prefs, Journal &journal, ViewRefresh &view,
                Shell &shell, SplashPauses &splashPauses, MailTransport &transport);
    ~ComNetMails() override;

    // Queues one mail with the first recorder's settings; the subject is the prefix, " - " and `subject`.
    // Its result reaches `mailDone` (and `Count`) once the server has answered.
    quint64 sendMail(const QString &subject, const QStringList &body);
    // The journal's hook for fault start and end lines: `rec` is the fault's recorder (none: the first).
    void sendMailAlert(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, quint8 type, const QString &s,
                       RecorderData *rec = nullptr);

    void detectSmtpServer();
    // `lookForServer`: the settings file asks for the server to be looked for at start-up.
    void checkMailAtStartup(bool lookForServer);

    // The counter on its record (the tick's midnight reset uses this form), and on its recorder.
    static void setMailCounter(MailAlertState &mails, bool resetCount, bool counterReset);
    void setMailCounter(RecorderData &rec, bool resetCount, bool counterReset);
    void refreshResetAction();
    static bool resetActionEnabled(const MailAlertState &mails);
    // "Reset compteur mails envoyés": every recorder's counter.
    void resetAllCounters();

    // The test mail of the options dialog's page of `rec`: `dialogSettings` (the enabled flags, the cap
    // and the six texts) become that recorder's at once, then the mail is sent with them whatever the
    // flags and the cap.
    void sendTestMail(RecorderData &rec, const MailAlertState &dialogSettings);
    // The settings of the options dialog's mail page: the enabled flags, the cap, the six texts and
    // the connection's security; the counters stay as they are.
    static void copySettings(const MailAlertState &from, MailAlertState &to);
    const TestMailLabel &testMailLabel() const { return m_testLabel; }
    // The page was left: its test mail's label is hidden.
    void clearTestMailLabel();

    static QString testMailSiteLine();
    bool idle() const { return !m_busy && m_queue.empty(); }

signals:
    void mailDone(quint64 id, bool ok);
    void testMailLabelChanged();

private:
    enum class Kind { Alert, Plain, Test };
    struct Job {
        quint64 id;
        Kind kind;
        DayNumberTime now;
        QString subject;
        QStringList body;
        RecorderData *rec;  // whose settings send it, and whose counter it counts on
        QString server;     // the host setting the mail went to
    };
    quint64 enqueue(Kind kind, DayNumberTime now, const QString &subject, const QStringList &body, RecorderData &rec);
    void pump();
    void onSent(quint64 id, const MailResult &result);
    void journalAlertResult(const MailResult &result);
    static MailMessage messageFor(const RecorderData &rec, const QString &subject, const QStringList &body);
    RecorderData &sender() const { return *m_recorders.front(); }
    bool serversDetected() const;
    void writeMailLine(DayNumberTime now, const QString &text);
    void showTestResult(const MailResult &result);
    void setTestLabel(const TestMailLabel &label);

    const std::vector<RecorderData *> m_recorders;
    const AppSettings &m_prefs;
    Journal &m_journal;
    ViewRefresh &m_view;
    Shell &m_shell;
    SplashPauses &m_splashPauses;
    MailTransport &m_transport;
    std::unique_ptr<MailSender> m_sender;
    std::deque<Job> m_queue;
    Job m_current{};
    bool m_busy = false;
    quint64 m_nextId = 1;
    TestMailLabel m_testLabel;
    quint64 m_testLabelShown = 0;   // counts the labels set, so that a late hiding spares a newer one
};
