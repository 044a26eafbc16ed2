// The options dialog's logic without its window: what OK puts into force and into the settings
// file, what Cancel leaves alone, the programme page's working rows and dated-slot files, and the
// enabled states and captions that follow the controls.
#include "AppFixture.h"
#include "alerts/ComNetMails.h"
#include "app/OptionsDialog.h"
#include "common/IniFile.h"
#include "monitoring/MonitoringServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
using MailText = OptionsTexts::MailText;

class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.app->paths().setPaths();
        f.app->lifecycle().createRecorders();
        f.app->prefs().testIniWrite(f.iniPath());
        f.app->prefs().loadSettings(f.iniPath());   // the defaults of an empty file
        f.firstRecorder().settings.Name = QStringLiteral("Studio");
    }
    OptionsDialog &dlg() { return f.app->options(); }
    Recorder &rec() { return f.firstRecorder(); }
    void open() { dlg().loadView(); }
    void ok()
    {
        dlg().applyView();
        dlg().afterClose();
    }
    void cancel() { dlg().afterClose(); }
    QString fileOf(bool tmp) const
    {
        QFile file(f.app->programmes().datedSlotsFileName(f.firstRecorder(), tmp));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QStringLiteral("<missing>");
    }
    void writeDat(const QString &content)
    {
        QFile file(f.app->programmes().datedSlotsFileName(f.firstRecorder(), false));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toLatin1());
    }

    AppFixture f;   // clock: 05/03/2024 14:07:09
};

struct KeyCase {
    const char *what;
    std::function<void(OptionsDialog &)> edit;
    const char *section;
    const char *key;
    QString saved;
};
}

// Catches a control wired to the wrong setting, a setting OK forgets, or a value OK takes from the
// wrong recorder: each edit, then OK, must reach its own key of the settings file.
TEST_F(Options, EachControlReachesItsKeyAtOk)
{
    const QList<KeyCase> cases = {
        {"name", [](OptionsDialog &d) { d.setRecorderName(QStringLiteral("Antenne")); }, "Rec1", "Name",
         QStringLiteral("Antenne")},
        {"kind", [](OptionsDialog &d) { d.programme().setProgType(1); }, "Rec1", "ProgType", QStringLiteral("1")},
        {"backup days", [](OptionsDialog &d) { d.setBackupDurationInDays(92); }, "Files", "BackupDurationInDays",
         QStringLiteral("92")},
        {"backup days above range", [](OptionsDialog &d) { d.setBackupDurationInDays(900); }, "Files",
         "BackupDurationInDays", QStringLiteral("365")},
        {"font size", [](OptionsDialog &d) { d.setFaultTableFontSize(12); }, "System", "LogFaultsFontSize",
         QStringLiteral("12")},
        {"hour offset", [](OptionsDialog &d) { d.setHourChangeOffset(7); }, "Rec1", "OffsetHourChangeDetect",
         QStringLiteral("7")},
        {"overlap", [](OptionsDialog &d) { d.setFileOverlapSeconds(5); }, "Files", "AudioFileOverlapSeconds",
         QStringLiteral("5")},
        {"overlap above range", [](OptionsDialog &d) { d.setFileOverlapSeconds(90); }, "Files",
         "AudioFileOverlapSeconds", QStringLiteral("60")},
        {"recorders", [](OptionsDialog &d) { d.setNextRecorderCount(3); }, "System", "RecorderCount",
         QStringLiteral("3")},
        {"recorders above range", [](OptionsDialog &d) { d.setNextRecorderCount(7); }, "System", "RecorderCount",
         QStringLiteral("4")},
        {"loudness target", [](OptionsDialog &d) { d.setLoudnessTarget(-16); }, "System", "LoudnessTarget",
         QStringLiteral("-16")},
        {"loudness tolerance", [](OptionsDialog &d) { d.setLoudnessTolerance(2); }, "System", "LoudnessTolerance",
         QStringLiteral("2")},
        {"silence on", [](OptionsDialog &d) { d.setSilenceDetection(true, false); }, "Rec1",
         "FaultDetectSilenceActive", QStringLiteral("1")},
        {"silence unlinked", [](OptionsDialog &d) { d.setSilenceDetection(true, false); }, "Rec1",
         "FaultDetectSilenceLinkLeftRight", QStringLiteral("0")},
        {"right threshold", [](OptionsDialog &d) { d.setSilenceThreshold(true, -42); }, "Rec1",
         "FaultDetectSilenceThresRight", QStringLiteral("-42")},
        {"left duration", [](OptionsDialog &d) { d.setSilenceMaxDuration(false, 95); }, "Rec1",
         "FaultDetectSilenceMaxDurationLeft", QStringLiteral("95")},
        {"mails on", [](OptionsDialog &d) { d.setMailsActive(true); }, "Rec1", "ComNetMailsActive",
         QStringLiteral("1")},
        {"no cap", [](OptionsDialog &d) { d.setMailCountLimitOn(false); }, "Rec1", "ComNetMailsCountLimit",
         QStringLiteral("0")},
        {"cap", [](OptionsDialog &d) { d.setMailCountLimit(12); }, "Rec1",
         "ComNetMailsCountLimitValue", QStringLiteral("12")},
        {"host", [](OptionsDialog &d) { d.setMailText(MailText::Host, QStringLiteral("smtp.radio.fr")); },
         "Rec1", "ComNetMailsSMTPHost", QStringLiteral("smtp.radio.fr")},
        {"user", [](OptionsDialog &d) { d.setMailText(MailText::Username, QStringLiteral("regie")); },
         "Rec1", "ComNetMailsSMTPUsername", QStringLiteral("regie")},
        {"password", [](OptionsDialog &d) { d.setMailText(MailText::Password, QStringLiteral("s3cret")); },
         "Rec1", "ComNetMailsSMTPPassword", QStringLiteral("s3cret")},
        {"from", [](OptionsDialog &d) { d.setMailText(MailText::FromAddress, QStringLiteral("a@b.fr")); },
         "Rec1", "ComNetMailsMsgFromAddress", QStringLiteral("a@b.fr")},
        {"to", [](OptionsDialog &d) { d.setMailText(MailText::ToAddresses, QStringLiteral("c@d.fr;e@f.fr")); },
         "Rec1", "ComNetMailsMsgToAddresses", QStringLiteral("c@d.fr;e@f.fr")},
        {"subject", [](OptionsDialog &d) { d.setMailText(MailText::Subject, QStringLiteral("Alerte")); },
         "Rec1", "ComNetMailsMsgSubject", QStringLiteral("Alerte")},
        {"tls required", [](OptionsDialog &d) { d.setMailEncryption(1); }, "Rec1", "ComNetMailsSMTPEncryption",
         QStringLiteral("1")},
        {"no encryption", [](OptionsDialog &d) { d.setMailEncryption(2); }, "Rec1", "ComNetMailsSMTPEncryption",
         QStringLiteral("2")},
        {"certificate not verified", [](OptionsDialog &d) { d.setMailVerifyCertificate(false); }, "Rec1",
         "ComNetMailsSMTPVerifyCertificate", QStringLiteral("0")},
        {"password in clear", [](OptionsDialog &d) { d.setMailAllowPlainLogin(true); }, "Rec1",
         "ComNetMailsSMTPAllowPlainLogin", QStringLiteral("1")},
        {"server address", [](OptionsDialog &d) { d.setHttpText(OptionsDialog::HttpText::Address, " ::1 "); },
         "Http", "Address", QStringLiteral("::1")},
        {"server port", [](OptionsDialog &d) { d.setHttpPort(18081); }, "Http", "Port", QStringLiteral("18081")},
        {"server port above range", [](OptionsDialog &d) { d.setHttpPort(70000); }, "Http", "Port",
         QStringLiteral("65535")},
        {"server user", [](OptionsDialog &d) { d.setHttpText(OptionsDialog::HttpText::User, "regie"); }, "Http",
         "User", QStringLiteral("regie")},
        {"server password", [](OptionsDialog &d) { d.setHttpText(OptionsDialog::HttpText::Password, "p w"); },
         "Http", "Password", QStringLiteral("p w")},
        {"certificate", [](OptionsDialog &d) { d.setHttpText(OptionsDialog::HttpText::CertificateFile, "/c.pem"); },
         "Http", "CertificateFile", QStringLiteral("/c.pem")},
        {"key", [](OptionsDialog &d) { d.setHttpText(OptionsDialog::HttpText::KeyFile, "/k.pem"); }, "Http",
         "KeyFile", QStringLiteral("/k.pem")},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.edit(dlg());
        ok();
        IniFile ini(f.iniPath());
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("<none>")),
                  c.saved);
    }
}

// Catches a server group that lets a login-less address other than the loopback pass without a
// word, warns about the loopback, or starts the server before OK; OK starts it on the loopback.
TEST_F(Options, TheServerGroupWarnsAndOkStartsTheServer)
{
    using HttpText = OptionsDialog::HttpText;
    open();
    EXPECT_FALSE(dlg().view().http.fieldsEnabled);
    dlg().setHttpActive(true);
    EXPECT_TRUE(dlg().view().http.fieldsEnabled);
    EXPECT_TRUE(dlg().view().http.warning.isEmpty());
    for (const char *address : {"0.0.0.0", "192.0.2.7", "::"}) {
        dlg().setHttpText(HttpText::Address, QString::fromLatin1(address));
        EXPECT_FALSE(dlg().view().http.warning.isEmpty()) << address;
    }
    dlg().setHttpText(HttpText::User, QStringLiteral("regie"));
    EXPECT_FALSE(dlg().view().http.warning.isEmpty());   // a user without a password
    dlg().setHttpText(HttpText::Password, QStringLiteral("secret"));
    EXPECT_TRUE(dlg().view().http.warning.isEmpty());
    dlg().setHttpText(HttpText::CertificateFile, QStringLiteral("/c.pem"));
    EXPECT_FALSE(dlg().view().http.warning.isEmpty());   // a certificate without its key
    dlg().setHttpText(HttpText::CertificateFile, QString());
    for (const char *address : {"127.0.0.1", "::1", "localhost", "127.8.9.10"}) {
        dlg().setHttpText(HttpText::User, QString());
        dlg().setHttpText(HttpText::Address, QString::fromLatin1(address));
        EXPECT_TRUE(dlg().view().http.warning.isEmpty()) << address;
    }
    dlg().setHttpText(HttpText::Address, QStringLiteral("127.0.0.1"));
    QTcpServer probe;   // a free loopback port for the server
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    dlg().setHttpPort(port);
    EXPECT_FALSE(f.app->monitoring().listening());
    ok();
    EXPECT_TRUE(f.app->monitoring().listening());
    EXPECT_EQ(f.app->monitoring().port(), port);
    open();
    dlg().setHttpActive(false);
    ok();
    EXPECT_FALSE(f.app->monitoring().listening());
}

// Catches a check box bound to another setting or left out of OK: flipping each one alone flips
// exactly its key.
TEST_F(Options, EachCheckBoxFlipsOnlyItsOwnKey)
{
    struct Box { bool AppSettings::*field; const char *section, *key; };
    const Box boxes[] = {
        {&AppSettings::AppStartDoWriteTest, "System", "AppStartDoWriteTest"},
        {&AppSettings::AppStartDoStartRec, "System", "AppStartDoStartRec"},
        {&AppSettings::AudioFileRename, "Files", "AudioFileRename"},
        {&AppSettings::AudioFilePurgeAuto, "Files", "AudioFilePurgeAuto"},
        {&AppSettings::LogFilePurgeAuto, "System", "LogFilePurgeAuto"},
        {&AppSettings::AudioFileAutoSplit, "Files", "AudioFileAutoSplit"},
        {&AppSettings::LoudnessCheck, "System", "LoudnessCheck"},
        {&AppSettings::LoudnessShowShortTerm, "System", "LoudnessShowShortTerm"},
        {&AppSettings::LogInsertEventsToLogTable, "System", "LogInsertEventsToLogTable"},
        {&AppSettings::KorvanelNameShowName, "System", "KorvanelNameShowName"},
        {&AppSettings::KorvanelNameShowIndex, "System", "KorvanelNameShowIndex"},
        {&AppSettings::CpuOverloadLogInsertMsg, "System", "CpuOverloadLogInsertMsg"},
        {&AppSettings::CpuOverloadPauseRec, "System", "CpuOverloadPauseRec"},
        {&AppSettings::SystemErrShowUserMsg, "System", "SystemErrShowUserMsg"},
        {&AppSettings::VuGraphEnabled, "Rec1", "VuGraphEnabled"},
        {&AppSettings::RefreshAudioPlayerGridOnRecStop, "Files", "RefreshAudioPlayerGridOnRecStop"},
        {&AppSettings::KorvanelPanelColorRec, "System", "KorvanelPanelColorRec"},
        {&AppSettings::appCloseForbidden, "System", "sAppCloseForbiden"},
        {&AppSettings::AppDebug, "System", "AppDebug"}};
    const QList<OptionsTexts::PrefCheck> &checks = OptionsTexts::prefChecks();
    ASSERT_EQ(std::size(boxes), std::size_t(checks.size()));
    for (const Box &box : boxes) {
        SCOPED_TRACE(box.key);
        ASSERT_TRUE(std::any_of(checks.begin(), checks.end(),
                                [&](const OptionsTexts::PrefCheck &check) { return check.field == box.field; }));
        const AppSettings before = f.app->userPrefs();
        open();
        dlg().setCheck(box.field, !(before.*box.field));
        ok();
        EXPECT_EQ(IniFile(f.iniPath()).readBool(box.section, box.key, before.*box.field), !(before.*box.field));
        AppSettings expected = before;
        expected.*box.field = !(before.*box.field);
        for (const OptionsTexts::PrefCheck &other : checks)
            EXPECT_EQ(f.app->userPrefs().*other.field, expected.*other.field) << other.title.toStdString();
    }
}

// Catches Cancel that applies part of the edits: memory and the stored programme stay as they were,
// and the settings file is still written, with the values in force.
TEST_F(Options, CancelKeepsEverythingButStillSavesTheSettings)
{
    rec().run.Faults.DetectSilence.ThresLeft = -30;
    const RecorderSettings before = rec().settings;
    writeDat(QStringLiteral("Date=06/03/2024;Start=08:00:00;End=09:00:00;\r\n"));
    open();
    dlg().setSilenceThreshold(false, -60);
    dlg().setRecorderName(QStringLiteral("Autre"));
    dlg().setCheck(&AppSettings::AppDebug, true);
    dlg().programme().setProgType(2);
    dlg().programme().addSlot(3, QTime(10, 0), QTime(12, 0));
    cancel();
    EXPECT_EQ(rec().run.Faults.DetectSilence.ThresLeft, -30);
    EXPECT_EQ(rec().settings.Name, before.Name);
    EXPECT_EQ(rec().settings.ProgType, before.ProgType);
    EXPECT_FALSE(f.app->userPrefs().AppDebug);
    EXPECT_EQ(fileOf(false), QStringLiteral("Date=06/03/2024;Start=08:00:00;End=09:00:00;\r\n"));
    EXPECT_TRUE(fileOf(true).contains(QStringLiteral("Date=08/03/2024;Start=10:00:00;End=12:00:00;")));
    IniFile ini(f.iniPath());
    EXPECT_EQ(ini.readFloat(QStringLiteral("Rec1"), QStringLiteral("FaultDetectSilenceThresLeft"), 0), -30);
    EXPECT_EQ(ini.readString(QStringLiteral("Rec1"), QStringLiteral("Name"), {}), QStringLiteral("Studio"));
}

// Catches working rows lost on a switch of kind, a box writing into the wrong day's row, and select
// buttons that reach another row than the one shown.
TEST_F(Options, KindAndDaySwitchesKeepEveryWorkingRow)
{
    rec().settings.ProgType = 1;
    for (auto &row : rec().settings.ProgList)
        row.fill(false);
    open();
    const OptionsProgrammeView &v = dlg().view().programme;
    EXPECT_EQ(v.dayTag, 1);   // Monday first
    EXPECT_FALSE(v.dayTabVisible[0]);
    EXPECT_TRUE(v.dayTabVisible[7]);
    dlg().programme().selectDay(2);   // "Mardi"
    dlg().programme().setHour(8, true);
    dlg().programme().setProgType(0);
    EXPECT_TRUE(v.dayTabVisible[0] && !v.dayTabVisible[1] && !v.dayTabVisible[8]);
    dlg().programme().setAllHours(true);
    dlg().programme().setProgType(2);
    EXPECT_TRUE(v.plannerVisible);
    EXPECT_FALSE(v.hoursVisible);
    dlg().programme().setAllHours(false);   // no rows on the planner's kind
    dlg().programme().setProgType(1);
    dlg().programme().selectDay(2);
    EXPECT_TRUE(v.hours[8]);
    ok();
    for (int row = 0; row < 8; ++row)
        for (int hour = 0; hour < 24; ++hour)
            EXPECT_EQ(rec().settings.ProgList[row][hour], row == 0 || (row == 2 && hour == 8)) << row << " " << hour;
    EXPECT_EQ(rec().settings.ProgType, 1);
}

// Catches a planner that writes the stored programme before OK, loses it at Cancel, or rewrites it
// at OK when the dated kind was never shown.
TEST_F(Options, PlannerWorkingFileHandOver)
{
    const QString stored = QStringLiteral("Date=05/03/2024;Start=08:00:00;End=09:00:00;\r\n"
                                          "Date=04/03/2024;Start=08:00:00;End=09:00:00;\r\n"
                                          "Date=07/03/2024;Start=14:00:00;End=16:00:00;\r\n");
    writeDat(stored);
    f.app->programmes().loadDatedSlots(rec().settings.ProgListAdvanced, rec(), false);

    // Daily kind throughout: the files keep their slots, past one included, and the list is refilled.
    open();
    ok();
    EXPECT_EQ(fileOf(false), stored);
    EXPECT_NE(rec().settings.ProgListAdvanced[0].dtDate, 0);
    EXPECT_EQ(rec().settings.ProgListAdvanced[1].dtDate, 0);
    EXPECT_NE(rec().settings.ProgListAdvanced[2].dtDate, 0);

    // A slot drawn then Cancel: the working file has it at once, the stored file does not.
    open();
    dlg().programme().setProgType(2);
    EXPECT_EQ(dlg().view().programme.plannerItems.size(), 2);   // yesterday's slot is not shown
    dlg().programme().addSlot(30, QTime(22, 0), QTime(0, 0));
    EXPECT_TRUE(fileOf(true).endsWith(QStringLiteral("Date=04/04/2024;Start=22:00:00;End=00:00:00;\r\n")));
    cancel();
    EXPECT_EQ(fileOf(false), stored);
    EXPECT_EQ(rec().settings.ProgType, 0);

    // Moved, resized, the last one cleared, then OK: the stored file is the planner, past slot gone.
    open();
    dlg().programme().setProgType(2);
    dlg().programme().addSlot(1, QTime(6, 0), QTime(7, 0));
    dlg().programme().moveSlot(0, 2, QTime(9, 0), QTime(10, 0));
    dlg().programme().resizeSlot(1, QTime(14, 0), QTime(18, 0));
    dlg().programme().removeLastSlot();
    ok();
    EXPECT_EQ(fileOf(false), QStringLiteral("Date=07/03/2024;Start=09:00:00;End=10:00:00;\r\n"
                                            "Date=07/03/2024;Start=14:00:00;End=18:00:00;\r\n"));
    EXPECT_EQ(rec().settings.ProgType, 2);
    EXPECT_EQ(toQDateTime(rec().settings.ProgListAdvanced[1].dtDate).date(), QDate(2024, 3, 7));
}

// Catches right-channel settings left editable while linked, a mail cap editable without its box,
// and a certificate check offered where there is no encryption to check.
TEST_F(Options, EnabledStatesOfTheSilenceAndMailPages)
{
    struct Case {
        bool active, link;
        bool linkEnabled, leftEnabled, rightEnabled;
        const char *rightLabel;
    };
    open();
    for (const Case &c : {Case{false, true, false, false, false, "<Paramètres non utilisés>"},
                          Case{true, true, true, true, false, "<Paramètres non utilisés>"},
                          Case{true, false, true, true, true, "Paramètres pour la voie Droite"},
                          Case{false, false, false, false, false, "Paramètres pour la voie Droite"}}) {
        dlg().setSilenceDetection(c.active, c.link);
        const OptionsSilenceView &s = dlg().view().silence;
        EXPECT_EQ(s.linkEnabled, c.linkEnabled);
        EXPECT_EQ(s.leftEnabled, c.leftEnabled);
        EXPECT_EQ(s.rightEnabled, c.rightEnabled);
        EXPECT_EQ(s.rightLabel, QString::fromUtf8(c.rightLabel));
        EXPECT_EQ(s.leftLabel, c.link ? QStringLiteral("Paramètres pour les voies Gauche et Droite")
                                      : QStringLiteral("Paramètres pour la voie Gauche"));
    }
    for (bool active : {false, true})
        for (bool limit : {false, true}) {
            dlg().setMailsActive(active);
            dlg().setMailCountLimitOn(limit);
            EXPECT_EQ(dlg().view().mails.fieldsEnabled, active);
            EXPECT_EQ(dlg().view().mails.limitValueEnabled, active && limit);
        }
    for (bool active : {false, true})
        for (int encryption : {0, 1, 2}) {
            dlg().setMailsActive(active);
            dlg().setMailEncryption(encryption);
            EXPECT_EQ(dlg().view().mails.verifyCertificateEnabled, active && encryption != 2);
        }
}

// Catches a preview that ignores the name box or the name, and purge captions with a stale count.
TEST_F(Options, PreviewAndPurgeCaptions)
{
    open();
    EXPECT_EQ(dlg().view().namePreview, QStringLiteral("12/10/2006 - 14:00:00 : Démarrage enregistrement..."));
    dlg().setCheck(&AppSettings::KorvanelNameShowName, true);
    dlg().setRecorderName(QStringLiteral("Antenne"));
    EXPECT_EQ(dlg().view().namePreview,
              QStringLiteral("12/10/2006 - 14:00:00 : Antenne - Démarrage enregistrement..."));
    dlg().setBackupDurationInDays(92);
    EXPECT_TRUE(dlg().view().purgeAudioCaption.startsWith(
        QStringLiteral("<B>Purger automatiquement les fichiers audio anciens</B><br>")));
    EXPECT_TRUE(dlg().view().purgeAudioCaption.endsWith(
        QStringLiteral("cycle d'enregistrement (92 jours) sont supprimés automatiquement.")));
    EXPECT_TRUE(dlg().view().purgeLogCaption.contains(QStringLiteral("fichiers de suivi (log) dont l'âge")));
    EXPECT_TRUE(dlg().view().purgeLogCaption.contains(QStringLiteral("(92 jours)")));
    EXPECT_EQ(f.app->userPrefs().BackupDurationInDays, 31);   // stored by OK only
}

// Catches a test mail sent from the second recorder's tab that puts that tab's mail settings into
// the first recorder instead of the second.
TEST_F(Options, TheTestMailOfASecondRecordersTabSetsThatRecordersMails)
{
    open();
    dlg().setNextRecorderCount(2);
    ok();
    f.restart();
    SetUp();
    Recorder &first = f.app->recorders().at(1), &second = f.app->recorders().at(2);
    const QString firstRecipients = first.settings.ComNet.Mails.MsgToAddresses;
    open();
    dlg().selectRecorderTab(1);
    dlg().setMailText(MailText::ToAddresses, QStringLiteral("studio-b@radio.test"));
    dlg().sendTestMail();   // no server set: it fails at once, after the settings are taken
    const QDeadlineTimer deadline(10000);
    while (!f.app->mails().idle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(f.app->mails().idle());
    EXPECT_EQ(second.settings.ComNet.Mails.MsgToAddresses, QStringLiteral("studio-b@radio.test"));
    EXPECT_EQ(first.settings.ComNet.Mails.MsgToAddresses, firstRecipients);
    cancel();
}

// Catches OK settings that do not reach the running program: detection switched off closes the open
// fault in the journal, and the fault table takes the new font size at once.
// Catches a recorder count that changes the running program (its recorders are made at start-up)
// or that the next start does not take.
TEST_F(Options, TheRecorderCountTakesEffectAtTheNextStart)
{
    open();
    dlg().setNextRecorderCount(2);
    ok();
    EXPECT_EQ(f.app->recorders().count(), 1);
    f.restart();
    EXPECT_EQ(f.app->recorders().count(), 2);
    EXPECT_EQ(f.app->view().get().recorders.size(), 2u);
}

TEST_F(Options, OkReachesTheRunningProgram)
{
    SilenceWatch &s = rec().run.Faults.DetectSilence;
    rec().run.activate();
    s.Active = true;
    s.FaultLeft = true;
    s.DTStartLeft = toDayNumberTime(f.clock.now().addSecs(-60));
    open();
    dlg().setSilenceDetection(false, true);
    dlg().setFaultTableFontSize(12);
    ok();
    EXPECT_FALSE(s.Active);
    EXPECT_FALSE(s.FaultLeft);
    EXPECT_TRUE(f.journalContains(QStringLiteral("Niv. BF G < -30.0 dB")));
    EXPECT_EQ(f.app->journal().tblFaults().rowHeight(), 24);
}

// Catches a failed test mail whose label loses its reason, or stays on the mail page after the
// operator has moved to another page; a new attempt shows its own result again.
TEST_F(Options, AFailedTestMailShowsItsReasonUntilThePageIsLeft)
{
    const struct {
        const char *host, *to, *reason;
    } cases[] = {
        {"", "regie@radio.test", "serveur SMTP absent ou illisible"},
        {"127.0.0.1", "", "aucun destinataire lisible"},
    };
    ComNetMails &mails = f.app->mails();
    const auto sendAndWait = [&] {
        dlg().sendTestMail();
        const QDeadlineTimer deadline(10000);
        while (!mails.idle() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(mails.idle());
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        dlg().setMailText(MailText::Host, QString::fromUtf8(c.host));
        dlg().setMailText(MailText::ToAddresses, QString::fromUtf8(c.to));
        const ComNetMails::TestMailLabel failed{true, QStringLiteral("Echec ! ") + QString::fromUtf8(c.reason),
                                                0xFF0000};
        sendAndWait();
        EXPECT_EQ(mails.testMailLabel(), failed) << mails.testMailLabel().text.toStdString();
        dlg().pageChanged();
        EXPECT_FALSE(mails.testMailLabel().visible);
        sendAndWait();
        EXPECT_EQ(mails.testMailLabel(), failed) << mails.testMailLabel().text.toStdString();
    }
    cancel();
}
