// The mail alerts against a real SMTP server on the loopback: incident mails and their journal
// lines, the daily cap and its resets, safe login, header injection, a server that never answers,
// the start-up check and the test mail.
#include "SmtpTestServer.h"

#include "FakeClock.h"
#include "FakeShell.h"
#include "FakeSplashPauses.h"
#include "ScriptedDialogs.h"
#include "alerts/ComNetMails.h"
#include "alerts/CurlMailTransport.h"
#include "common/AppPaths.h"
#include "common/RecorderData.h"
#include "common/ViewRefresh.h"
#include "journal/Journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Tirelune-s3cret");

class CountingView : public ViewRefresh {
public:
    void refreshRecorder(const RecorderData &) override {}
    void refreshActions() override {}
    void refreshMainStatus() override {}
    void setMainStatus(const QString &) override {}
    void refreshLevels(const RecorderData &) override {}
    void clearLevelHistory(const RecorderData &) override {}
    void refreshStatusStrip() override {}
    void refreshFaultLabel() override { ++faults; }
    int faults = 0;
};

// The journal, the recorder record and the mail alerts on a real transport, as the program wires them.
struct MailFixture {
    explicit MailFixture(CurlMailTransport::Options options = {})
    {
        paths.AppPath = dir.path() + QChar('/');
        paths.setPaths();
        options.caFile = options.caFile.isEmpty() ? certFile() : options.caFile;
        transport = std::make_unique<CurlMailTransport>(options);
        mails = std::make_unique<ComNetMails>(std::vector<RecorderData *>{&recorder, &second}, prefs, journal, view,
                                              shell, splashPauses, *transport);
        journal.sendMailAlert = [this](DayNumberTime now, DayNumberTime s, DayNumberTime e, LogLineType t,
                                       const QString &x, RecorderData *rec) { mails->sendMailAlert(now, s, e, t, x, rec); };
        MailAlertState &c = mail();
        c.Active = true;
        c.CountLimit = true;
        c.CountLimitValue = 30;
        c.SMTPUsername = QStringLiteral("regie");
        c.SMTPPassword = kPassword;
        c.MsgFromAddress = QStringLiteral("logger@radio.test");
        c.MsgToAddresses = QStringLiteral("chef@radio.test");
        c.MsgSubject = QStringLiteral("Korvanel - Info incident ");
    }
    ~MailFixture() { journal.sendMailAlert = nullptr; }

    static QString certFile()
    {
        static QTemporaryDir certDir;
        static QString cert, key;
        static const bool made = SmtpTestServer::makeCertificate(certDir.path(), cert, key);
        return made ? cert : QString();
    }
    static QString keyFile() { return QFileInfo(certFile()).absolutePath() + QStringLiteral("/key.pem"); }

    MailAlertState &mail() { return recorder.settings.ComNet.Mails; }
    bool waitIdle(int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!mails->idle() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return mails->idle();
    }
    QStringList journalTexts() const
    {
        QStringList out;
        for (const RichLine &l : journal.liveLines())
            out << l.text;
        return out;
    }
    QStringList mailLines() const { return journalTexts().filter(QStringLiteral("Envoi mail")); }

    QTemporaryDir dir;
    FakeClock clock;
    FakeSplashPauses splashPauses{&clock};
    ScriptedDialogs dialogs;
    FakeShell shell;
    AppPaths paths;
    AppSettings prefs;
    RecorderData recorder{1};
    RecorderData second{2};   // mails off, unless a test of several recorders sets it up
    Journal journal{clock, paths, prefs, dialogs};
    CountingView view;
    std::unique_ptr<CurlMailTransport> transport;
    std::unique_ptr<ComNetMails> mails;
};

QJsonObject tlsServer()
{
    return QJsonObject{{"starttls", true}, {"cert", MailFixture::certFile()}, {"key", MailFixture::keyFile()},
                       {"users", QJsonObject{{"regie", kPassword}}}};
}

QString stamp(const FakeClock &clock) { return journalStamp(clock.now()); }

} // namespace

// Catches a wrong subject (prefix, " - ", the type name, the two blanks of the default prefix), a
// body that is not the journal's fault line, a recipient left out, a send without TLS or login
// where STARTTLS is offered, and mail lines with the wrong counts or out of the faults' order.
TEST(MailAlerts, FaultStartAndEndMailEveryRecipientOverStartTls)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().MsgToAddresses = QStringLiteral(" chef@radio.test ; ; tech@radio.test,");
    const DayNumberTime t0 = toDayNumberTime(f.clock.now());
    f.journal.addFaultStart(t0, QStringLiteral("Absence audio voie G"));
    const QString startStamp = stamp(f.clock);
    f.clock.advanceMs(65000);
    f.journal.addFaultEnd(t0, toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio voie G"));
    ASSERT_TRUE(f.waitIdle());

    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].subject, QStringLiteral("Korvanel - Info incident  - Début Défaut"));
    EXPECT_EQ(mails[1].subject, QStringLiteral("Korvanel - Info incident  - Fin Défaut"));
    const QStringList texts = f.journalTexts();
    const QString startLine = startStamp + QStringLiteral(" : [Début Défaut] Absence audio voie G");
    EXPECT_EQ(mails[0].body.trimmed(), startLine);
    EXPECT_TRUE(mails[1].body.trimmed().endsWith(QStringLiteral("Absence audio voie G, Durée = 00:01:05")));
    EXPECT_TRUE(texts.contains(mails[1].body.trimmed()));
    for (const ReceivedMail &m : mails) {
        EXPECT_EQ(m.to, (QStringList{"chef@radio.test", "tech@radio.test"}));
        EXPECT_EQ(m.from, QStringLiteral("logger@radio.test"));
        EXPECT_TRUE(m.tls);
        EXPECT_EQ(m.login, QStringLiteral("regie"));
    }
    EXPECT_EQ(f.mail().Count, 2);
    EXPECT_EQ(f.mailLines(),
              (QStringList{startStamp + " : Envoi mail annonce incident (1 mail(s) envoyé(s) / 30 autorisé(s)).",
                           stamp(f.clock) + " : Envoi mail annonce incident (2 mail(s) envoyé(s) / 30 autorisé(s))."}));
    EXPECT_LT(texts.indexOf(startLine), texts.indexOf(f.mailLines()[0]));
    for (const RichLine &l : f.journal.faultLines())
        EXPECT_FALSE(l.text.contains(QStringLiteral("Envoi mail")));
    EXPECT_TRUE(ComNetMails::resetActionEnabled(f.mail()));
    EXPECT_GT(f.view.faults, 0);
}

// Catches a cap that counts attempts instead of sent mails, a limit line with the wrong counts, a
// limit judged before the previous mails' results are known (three faults in a row), a counter
// reset that does not let mails flow again, and an inactive alert that still mails or journals.
TEST(MailAlerts, DailyCapOfTwoThenLimitLineThenResetLetsMailsFlow)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().CountLimitValue = 2;
    const DayNumberTime t0 = toDayNumberTime(f.clock.now());
    for (int i = 0; i < 3; ++i)
        f.journal.addFaultStart(t0, QStringLiteral("Absence audio voie D"));
    ASSERT_TRUE(f.waitIdle());
    const QString s = stamp(f.clock);
    EXPECT_EQ(f.mailLines(),
              (QStringList{s + " : Envoi mail annonce incident (1 mail(s) envoyé(s) / 2 autorisé(s)).",
                           s + " : Envoi mail annonce incident (2 mail(s) envoyé(s) / 2 autorisé(s)).",
                           s + " : Envoi mail annonce incident non effectué (limite atteinte, 2 mail(s) envoyé(s) / "
                               "2 autorisé(s))."}));
    EXPECT_EQ(server.mails().size(), 2);

    f.mails->setMailCounter(f.recorder, true, true);   // midnight
    EXPECT_FALSE(ComNetMails::resetActionEnabled(f.mail()));
    f.journal.addFaultStart(t0, QStringLiteral("Absence audio voie D"));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(server.mails().size(), 3);
    EXPECT_TRUE(f.mailLines().last().contains(QStringLiteral("(1 mail(s) envoyé(s) / 2 autorisé(s))")));

    f.mail().CountLimit = false;   // no cap: the count goes past the value
    f.journal.addFaultStart(t0, QStringLiteral("x"));
    f.journal.addFaultStart(t0, QStringLiteral("x"));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.mail().Count, 3);

    f.mail().Active = false;
    const int lines = f.journalTexts().size();
    f.journal.addFaultStart(t0, QStringLiteral("y"));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.journalTexts().size(), lines + 1);   // the fault line only
    EXPECT_EQ(server.mails().size(), 5);
}

// Catches an incident mail of the second recorder that goes with the first one's settings (its
// recipients, subject and server), counts on the first one's counter or is judged on its cap, or
// whose journal line names the first recorder; a fault of the first recorder still mails with its
// own settings while the second one's cap is reached.
TEST(MailAlerts, EachRecordersFaultsMailWithItsOwnSettingsCounterAndCap)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().MsgToAddresses = QStringLiteral("studio-a@radio.test");
    f.mail().MsgSubject = QStringLiteral("Studio A");
    MailAlertState &b = f.second.settings.ComNet.Mails;
    b = f.mail();
    b.MsgToAddresses = QStringLiteral("studio-b@radio.test");
    b.MsgSubject = QStringLiteral("Studio B");
    b.CountLimitValue = 1;
    f.recorder.settings.Name = QStringLiteral("Studio A");
    f.second.settings.Name = QStringLiteral("Studio B");
    f.recorder.oneOfSeveral = f.second.oneOfSeveral = true;

    const DayNumberTime t0 = toDayNumberTime(f.clock.now());
    f.journal.addFaultStart(t0, QStringLiteral("Studio B - Absence audio"), &f.second);
    f.journal.addFaultStart(t0, QStringLiteral("Studio B - Absence audio"), &f.second);   // past its cap of 1
    f.journal.addFaultStart(t0, QStringLiteral("Studio A - Absence audio"), &f.recorder);
    ASSERT_TRUE(f.waitIdle());

    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].to, QStringList{"studio-b@radio.test"});
    EXPECT_EQ(mails[0].subject, QStringLiteral("Studio B - Début Défaut"));
    EXPECT_TRUE(mails[0].body.contains(QStringLiteral("Studio B - Absence audio")));
    EXPECT_EQ(mails[1].to, QStringList{"studio-a@radio.test"});
    EXPECT_EQ(mails[1].subject, QStringLiteral("Studio A - Début Défaut"));
    EXPECT_EQ(b.Count, 1);
    EXPECT_EQ(f.mail().Count, 1);
    const QString s = stamp(f.clock);
    EXPECT_EQ(f.mailLines(),
              (QStringList{s + " : Studio B - Envoi mail annonce incident (1 mail(s) envoyé(s) / 1 autorisé(s)).",
                           s + " : Studio B - Envoi mail annonce incident non effectué (limite atteinte, 1 mail(s) "
                               "envoyé(s) / 1 autorisé(s)).",
                           s + " : Studio A - Envoi mail annonce incident (1 mail(s) envoyé(s) / 30 autorisé(s))."}));
}

// Catches a test mail sent from the second recorder's page that overwrites the first recorder's
// mail settings or goes with them.
TEST(MailAlerts, TestMailOfTheSecondRecordersPageIsThatRecordersOwn)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    const MailAlertState firstBefore = f.mail();
    MailAlertState dialog = f.mail();
    dialog.SMTPHost = server.host();
    dialog.MsgToAddresses = QStringLiteral("studio-b@radio.test");
    f.mails->sendTestMail(f.second, dialog);
    ASSERT_TRUE(f.waitIdle());
    ASSERT_EQ(server.mails().size(), 1);
    EXPECT_EQ(server.mails()[0].to, QStringList{"studio-b@radio.test"});
    EXPECT_EQ(f.second.settings.ComNet.Mails.SMTPHost, server.host());
    EXPECT_EQ(f.second.settings.ComNet.Mails.Count, 1);
    EXPECT_EQ(f.mail().SMTPHost, firstBefore.SMTPHost);
    EXPECT_EQ(f.mail().MsgToAddresses, firstBefore.MsgToAddresses);
    EXPECT_EQ(f.mail().Count, 0);
}

struct RefusalCase {
    const char *name;
    const char *password;
    const char *to;
    bool serverUp;
    const char *reason;   // a piece of libcurl's words for the failure
};

class MailRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Catches a refused login, a refused recipient or a server that is down counted as sent or
// journaled with the line of a mail that left, a mail delivered to the other recipients when one
// is refused, an error line without the server or the reason, and the password leaking into it.
TEST_P(MailRefusals, FailedSendIsAnErrorLineWithServerAndReason)
{
    SmtpTestServer server;
    QJsonObject cfg = tlsServer();
    cfg["refuse"] = QJsonArray{"nobody@radio.test"};
    ASSERT_TRUE(server.start(cfg));
    if (!GetParam().serverUp)
        server.stop();
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().SMTPPassword = QString::fromUtf8(GetParam().password);
    f.mail().MsgToAddresses = QString::fromUtf8(GetParam().to);
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(server.mails().isEmpty());
    EXPECT_EQ(f.mail().Count, 0);
    const QStringList failures = f.journalTexts().filter(QStringLiteral("[Erreur] Echec envoi mail annonce incident"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("(serveur \"%1\")").arg(server.host()))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QString::fromUtf8(GetParam().reason))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("(0 mail(s) envoyé(s) / 30 autorisé(s)).")));
    EXPECT_TRUE(f.journalTexts().filter(QStringLiteral("Envoi mail annonce incident (")).isEmpty());
    for (const QString &line : f.journalTexts())
        EXPECT_FALSE(line.contains(f.mail().SMTPPassword));
}

INSTANTIATE_TEST_SUITE_P(Server, MailRefusals,
                         ::testing::Values(RefusalCase{"login", "wrong-password", "chef@radio.test", true, "Login denied"},
                                           RefusalCase{"recipient", "Tirelune-s3cret",
                                                       "chef@radio.test;nobody@radio.test", true, "550"},
                                           RefusalCase{"serverDown", "Tirelune-s3cret", "chef@radio.test", false,
                                                       "onnect"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Catches a subject prefix or a recorder name holding CR LF that adds a header or a recipient.
TEST(MailAlerts, LineBreaksInSettingsInjectNoHeader)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().MsgSubject = QStringLiteral("Alerte\r\nBcc: spy@evil.test\r\nX-Injected: 1");
    f.recorder.settings.Name = QStringLiteral("Studio\r\nX-Name: 1");
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()),
                                f.recorder.settings.Name + QStringLiteral(" - Absence audio\r\nX-Body: 1"));
    ASSERT_TRUE(f.waitIdle());
    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, QStringList{"chef@radio.test"});
    EXPECT_EQ(mails[0].subject, QStringLiteral("AlerteBcc: spy@evil.testX-Injected: 1 - Début Défaut"));
    for (const QString &h : mails[0].headers)
        EXPECT_FALSE(h == "Bcc" || h.startsWith(QStringLiteral("X-"))) << h.toStdString();
}

// Catches a display name or a ">" that reaches the envelope (a strict server refuses the first,
// the second injects SMTP parameters), a quoted name's comma splitting a recipient, a refused entry
// dropped without a journal line, and a non-ASCII display name written raw into the From header.
TEST(MailAlerts, EnvelopeCarriesOnlyTheAddressesOfWellFormedMailboxes)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().SMTPHost = server.host();
    f.mail().MsgFromAddress = QStringLiteral("Régie <logger@radio.test>");
    f.mail().MsgToAddresses =
        QStringLiteral("\"Dupont, Jean\" <chef@radio.test>; tech@radio.test> NOTIFY=NEVER; Tech <tech@radio.test>");
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    ASSERT_TRUE(f.waitIdle());
    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].from, QStringLiteral("logger@radio.test"));
    EXPECT_EQ(mails[0].to, (QStringList{"chef@radio.test", "tech@radio.test"}));
    EXPECT_TRUE(mails[0].data.contains(QStringLiteral("From: =?UTF-8?B?UsOpZ2ll?= <logger@radio.test>\r\n")));
    EXPECT_TRUE(mails[0].data.contains(QStringLiteral("To: \"Dupont, Jean\" <chef@radio.test>,")));
    const QStringList warnings = f.journalTexts().filter(QStringLiteral("ignoré(s) : « tech@radio.test> NOTIFY=NEVER »"));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(f.mail().Count, 1);

    f.mail().MsgFromAddress = QStringLiteral("k@radio.test> SIZE=999999999");
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(server.mails().size(), 1);
    EXPECT_EQ(f.journalTexts().filter(QStringLiteral("adresse de l'expéditeur illisible : « k@radio.test> "
                                                     "SIZE=999999999 »")).size(), 1);
}

struct PlainLoginCase {
    const char *name;
    bool allowed;
};

class PlainConnection : public ::testing::TestWithParam<PlainLoginCase> {};

// Catches a password sent over a connection without TLS when the operator did not allow it, and
// the new setting ignored when the operator did.
TEST_P(PlainConnection, LoginGoesOverPlainTextOnlyWhenAllowed)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{{"users", QJsonObject{{"regie", kPassword}}}, {"auth_over_plain", true}}));
    MailFixture f;
    f.mail().SMTPAllowPlainLogin = GetParam().allowed;
    f.mail().SMTPHost = server.host();
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    ASSERT_TRUE(f.waitIdle());
    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].tls);
    EXPECT_EQ(server.authLog().size(), GetParam().allowed ? 1 : 0);
    EXPECT_EQ(mails[0].login, GetParam().allowed ? QStringLiteral("regie") : QString());
}

INSTANTIATE_TEST_SUITE_P(Setting, PlainConnection,
                         ::testing::Values(PlainLoginCase{"notAllowed", false}, PlainLoginCase{"allowed", true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SecurityCase {
    const char *name;
    bool serverStartTls;
    bool certificateKnown;   // the client trusts the server's certificate
    int encryption;          // as the mails page stores it
    bool verify;
    bool allowPlain;
    bool delivered;
    bool tls;
    const char *reason;      // a piece of the error line when nothing left
};

class MailSecurity : public ::testing::TestWithParam<SecurityCase> {};

// Catches a relay with a self-signed certificate refused although the operator turned the check
// off (or accepted although it is on), "TLS required" falling back to a plain connection, "none"
// still using STARTTLS, a password sent without encryption without the operator's leave, and a
// refusal journaled without the reason the operator needs to fix it.
TEST_P(MailSecurity, EncryptionAndCertificateAsTheOperatorChose)
{
    const SecurityCase &c = GetParam();
    SmtpTestServer server;
    QJsonObject cfg = tlsServer();
    cfg["auth_over_plain"] = true;   // a password sent in clear would be taken, and seen
    if (!c.serverStartTls)
        cfg.remove("starttls");
    ASSERT_TRUE(server.start(cfg));
    CurlMailTransport::Options options;
    if (!c.certificateKnown)
        options.caFile = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    MailFixture f(options);
    f.mail().SMTPHost = server.host();
    f.mail().SMTPEncryption = c.encryption;
    f.mail().SMTPVerifyCertificate = c.verify;
    f.mail().SMTPAllowPlainLogin = c.allowPlain;
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    ASSERT_TRUE(f.waitIdle());
    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), c.delivered ? 1 : 0);
    if (c.delivered) {
        EXPECT_EQ(mails[0].tls, c.tls);
        EXPECT_EQ(mails[0].login, c.tls || c.allowPlain ? QStringLiteral("regie") : QString());
        return;
    }
    const QStringList failures = f.journalTexts().filter(QStringLiteral("Echec envoi mail annonce incident"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QString::fromUtf8(c.reason))) << failures[0].toStdString();
    EXPECT_TRUE(server.authLog().isEmpty());   // the password never went out
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MailSecurity,
    ::testing::Values(
        SecurityCase{"selfSignedVerified", true, false, 0, true, false, false, false, "certificat du serveur refusé"},
        SecurityCase{"selfSignedNotVerified", true, false, 0, false, false, true, true, ""},
        SecurityCase{"tlsRequiredNotOffered", false, true, 1, true, true, false, false, "STARTTLS"},
        SecurityCase{"tlsRequiredOffered", true, true, 1, true, false, true, true, ""},
        SecurityCase{"noneWithStartTlsOnOffer", true, true, 2, true, false, true, false, ""},
        SecurityCase{"noneWithPasswordAllowed", true, true, 2, true, true, true, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Catches a send that blocks the UI thread: while the server holds the connection without a word,
// the event loop keeps running; the bounded time-out then ends the send with nothing counted and
// the time-out journaled.
TEST(MailAlerts, SilentServerNeverHoldsTheUiThread)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{{"mode", "silent"}}));
    CurlMailTransport::Options options;
    options.connectTimeoutMs = 3000;   // the greeting counts in the connection time
    options.totalTimeoutMs = 5000;
    MailFixture f(options);
    f.mail().SMTPHost = server.host();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    QElapsedTimer call;
    call.start();
    f.journal.addFaultStart(toDayNumberTime(f.clock.now()), QStringLiteral("Absence audio"));
    EXPECT_LT(call.elapsed(), 1500);   // the server holds 3 s: the call itself does not wait for it
    ASSERT_TRUE(f.waitIdle());
    EXPECT_GE(ticks, 5);   // the loop ran all along (about 30 ticks; a blocked loop gives at most 1)
    EXPECT_EQ(f.mail().Count, 0);
    const QStringList failures = f.journalTexts().filter(QStringLiteral("Echec envoi mail annonce incident"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("timed out"))) << failures[0].toStdString();
}

struct StartupCase {
    const char *name;
    bool serverUp;
    const char *host;   // "server": the running server
    bool checkInIni;
    bool detected;
};

class StartupCheck : public ::testing::TestWithParam<StartupCase> {};

// Catches a wrong or missing splash text, the one-second pause missing or made when the server
// answered, and a connection attempt made although the settings file turned the check off.
TEST_P(StartupCheck, SplashTellsWhetherTheServerAnswered)
{
    const StartupCase &c = GetParam();
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{}));
    const QString serverHost = server.host();
    if (!c.serverUp)
        server.stop();
    MailFixture f;
    f.mail().SMTPHost = QString::fromUtf8(c.host) == "server" ? serverHost : QString::fromUtf8(c.host);
    f.mails->checkMailAtStartup(c.checkInIni);
    EXPECT_EQ(f.mail().SMTPDetected, c.detected);
    QStringList expected;
    if (c.checkInIni)
        expected << "splash:Recherche connectivité Net/SMTP (mails)";
    if (!c.detected)
        expected << "splash:Connectivité Net/SMTP (mails) : Non détectée.";
    EXPECT_EQ(f.shell.calls, expected);
    EXPECT_EQ(f.splashPauses.totalMs, c.detected ? 0 : 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupCheck,
                         ::testing::Values(StartupCase{"reachable", true, "server", true, true},
                                           StartupCase{"unreachable", false, "server", true, false},
                                           StartupCase{"emptyHost", true, "", true, false},
                                           StartupCase{"checkOff", true, "server", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Catches a start-up check that looks at the first recorder's server only: a second recorder that
// sends mails through a server that does not answer is said on the splash too, and each server is
// found for its own recorder.
TEST(StartupCheckSeveralRecorders, EveryRecorderThatSendsMailsHasItsServerChecked)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(QJsonObject{}));
    for (const bool secondReachable : {false, true}) {
        MailFixture f;
        f.mail().SMTPHost = server.host();
        MailAlertState &second = f.second.settings.ComNet.Mails;
        second.Active = true;
        second.SMTPHost = secondReachable ? server.host() : QStringLiteral("127.0.0.1:1");
        f.mails->checkMailAtStartup(true);
        EXPECT_TRUE(f.mail().SMTPDetected);
        EXPECT_EQ(second.SMTPDetected, secondReachable);
        EXPECT_EQ(f.shell.calls.contains("splash:Connectivité Net/SMTP (mails) : Non détectée."), !secondReachable);
    }
}

// Catches a test mail that is held back by the inactive flag or the cap, the dialog's settings not
// copied into the recorder, a wrong subject or body, a success that is not counted, a journal line
// written for it, the label's texts, colours or its hiding after a second, and a failure that
// does not say why or vanishes before it can be read.
TEST(MailAlerts, TestMailUsesTheDialogSettingsAndShowsItsResult)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    f.mail().Count = 5;
    MailAlertState dialog = f.mail();
    dialog.Active = false;
    dialog.CountLimitValue = 5;
    dialog.SMTPHost = server.host();
    dialog.MsgToAddresses = QStringLiteral("test@radio.test");
    QList<ComNetMails::TestMailLabel> labels;
    QObject::connect(f.mails.get(), &ComNetMails::testMailLabelChanged, [&] { labels << f.mails->testMailLabel(); });
    const int lines = f.journalTexts().size();
    f.mails->sendTestMail(f.recorder, dialog);
    EXPECT_EQ(f.mail().SMTPHost, server.host());
    ASSERT_TRUE(f.waitIdle());
    const QList<ReceivedMail> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, QStringList{"test@radio.test"});
    EXPECT_EQ(mails[0].subject, QStringLiteral("Korvanel - Info incident  - Test envoi mail"));
    EXPECT_EQ(mails[0].body.trimmed().split(QRegularExpression(QStringLiteral("\r?\n"))),
              (QStringList{"Korvanel - Korvanel for Linux", "[Incident] Détection absence audio !"}));
    EXPECT_EQ(f.mail().Count, 6);
    EXPECT_EQ(f.journalTexts().size(), lines);
    QElapsedTimer t;
    t.start();
    while (labels.size() < 3 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0], (ComNetMails::TestMailLabel{true, "Envoi mail...", 0x808080}));
    EXPECT_EQ(labels[1], (ComNetMails::TestMailLabel{true, "OK.", 0x00FF00}));
    EXPECT_FALSE(labels[2].visible);

    labels.clear();
    server.stop();
    f.mails->sendTestMail(f.recorder, dialog);
    ASSERT_TRUE(f.waitIdle());
    ASSERT_EQ(labels.size(), 2);
    EXPECT_TRUE(labels[1].text.startsWith(QStringLiteral("Echec ! "))) << labels[1].text.toStdString();
    EXPECT_TRUE(labels[1].text.contains(QStringLiteral("onnect"))) << labels[1].text.toStdString();
    EXPECT_EQ(labels[1].color, 0xFF0000u);
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1500)   // a plain success would be hidden after one second
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(labels.size(), 2);   // the reason stays to be read
    EXPECT_EQ(f.mail().Count, 6);
}

// Catches the hiding of a successful test's label, a second later, wiping out the reason of a
// failed test made meanwhile.
TEST(MailAlerts, ASuccessfulTestDoesNotHideTheNextFailure)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.start(tlsServer()));
    MailFixture f;
    MailAlertState dialog = f.mail();
    dialog.SMTPHost = server.host();
    f.mails->sendTestMail(f.recorder, dialog);
    ASSERT_TRUE(f.waitIdle());
    ASSERT_EQ(f.mails->testMailLabel().text, QStringLiteral("OK."));
    server.stop();
    f.mails->sendTestMail(f.recorder, dialog);
    ASSERT_TRUE(f.waitIdle());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(f.mails->testMailLabel().visible);
    EXPECT_TRUE(f.mails->testMailLabel().text.startsWith(QStringLiteral("Echec ! ")));
}
