// Every settings key: its default, a stored value reaching its field, and the same text written
// back; the save order; hour masks, hexadecimal integers and reals in both decimal conventions.
#include "PrefsTestSupport.h"
#include "common/IniFile.h"
#include "prefs/UserPrefsStore.h"

#include <gtest/gtest.h>

#include <functional>

using namespace prefs_test;

namespace {
using Getter = std::function<QVariant(KorvanelApp &)>;

struct KeyCase {
    const char *section;
    const char *key;
    QVariant defaultValue;   // the field after loading an empty file
    const char *stored;      // a non-default text in the file ("%HOME%" stands for the home folder)
    QVariant loaded;         // the field after loading it
    Getter field;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.key; }

#define PREF(f) [](KorvanelApp &a) { return QVariant::fromValue(a.userPrefs().f); }
#define REC(f) [](KorvanelApp &a) { return QVariant::fromValue(firstRecorder(a).f); }

QVariant maskText(KorvanelApp &a, int row)
{
    QString text;
    for (bool h : firstRecorder(a).settings.ProgList[row])
        text += h ? '1' : '0';
    return text;
}

const QString kAllHours(24, '1');
const QString kMorning = "111111111111000000000000";

// The 48 settings keys of the table in their order, then the 8 hour masks, then keys of our own.
const KeyCase kKeys[] = {
    {"System", "AppShowCpuUsage", true, "0", false, PREF(AppShowCpuUsage)},
    {"Rec1", "Name", "Rec", "Studio B", "Studio B", REC(settings.Name)},
    {"Rec1", "DirDest", "%HOME%Audio/", "%HOME%Archives", "%HOME%Archives", REC(settings.OutputDir)},
    {"Files", "BackupDurationInDays", 31, "62", 62, PREF(BackupDurationInDays)},
    {"Files", "AudioFileRename", true, "0", false, PREF(AudioFileRename)},
    {"Files", "AudioFileAutoSplit", true, "0", false, PREF(AudioFileAutoSplit)},
    {"Files", "RefreshAudioPlayerGridOnRecStop", false, "1", true, PREF(RefreshAudioPlayerGridOnRecStop)},
    {"Files", "AudioFilePurgeAuto", true, "0", false, PREF(AudioFilePurgeAuto)},
    {"Rec1", "Active", false, "0", false, REC(run.active())},   // the live state wins: see LoadingNeverActivates...
    {"Rec1", "AudioInputDevice", "", "Carte USB", "Carte USB", REC(settings.InputDevice)},
    {"Rec1", "AudioInputDeviceKey", "", "pulse-source:usb-1", "pulse-source:usb-1", REC(settings.InputDeviceKey)},
    {"Rec1", "AudioInputDeviceLine", "", "Ligne", "Ligne", REC(settings.InputDeviceLine)},
    {"Rec1", "Stereo", true, "0", false, REC(settings.Stereo)},
    {"Rec1", "OutputFormat", 1, "8", 8, REC(settings.OutputFormatIdx)},
    {"Rec1", "OutputParams", "", "256 Kbps", "256 Kbps", REC(settings.OutputParamsStr)},
    {"Rec1", "ProgType", quint16(0), "2", quint16(2), REC(settings.ProgType)},
    {"Rec1", "FaultDetectSilenceActive", false, "1", true, REC(run.Faults.DetectSilence.Active)},
    {"Rec1", "FaultDetectSilenceLinkLeftRight", true, "0", false, REC(run.Faults.DetectSilence.LinkLeftRight)},
    {"Rec1", "FaultDetectSilenceAlwaysAnalyse", false, "1", true, REC(run.Faults.DetectSilence.AlwaysAnalyse)},
    {"Rec1", "FaultDetectSilenceThresLeft", -30.0, "-42", -42.0, REC(run.Faults.DetectSilence.ThresLeft)},
    {"Rec1", "FaultDetectSilenceThresRight", -30.0, "-18", -18.0, REC(run.Faults.DetectSilence.ThresRight)},
    {"Rec1", "FaultDetectSilenceMaxDurationLeft", 30, "45", 45, REC(run.Faults.DetectSilence.MaxDurationLeft)},
    {"Rec1", "FaultDetectSilenceMaxDurationRight", 30, "90", 90, REC(run.Faults.DetectSilence.MaxDurationRight)},
    {"Rec1", "ComNetMailsActive", false, "1", true, REC(settings.ComNet.Mails.Active)},
    {"Rec1", "ComNetMailsCountLimit", true, "0", false, REC(settings.ComNet.Mails.CountLimit)},
    {"Rec1", "ComNetMailsCountLimitValue", 30, "5", 5, REC(settings.ComNet.Mails.CountLimitValue)},
    {"Rec1", "ComNetMailsSMTPHost", "", "smtp.radio.test", "smtp.radio.test", REC(settings.ComNet.Mails.SMTPHost)},
    {"Rec1", "ComNetMailsSMTPUsername", "Username", "regie", "regie", REC(settings.ComNet.Mails.SMTPUsername)},
    {"Rec1", "ComNetMailsSMTPPassword", "Tirelune", "s3cret=;x", "s3cret=;x", REC(settings.ComNet.Mails.SMTPPassword)},
    {"Rec1", "ComNetMailsMsgFromAddress", "", "logger@radio.test", "logger@radio.test", REC(settings.ComNet.Mails.MsgFromAddress)},
    {"Rec1", "ComNetMailsMsgToAddresses", "", "a@radio.test;b@radio.test", "a@radio.test;b@radio.test",
     REC(settings.ComNet.Mails.MsgToAddresses)},
    {"Rec1", "ComNetMailsMsgSubject", "Korvanel - Info incident ", "Alerte studio", "Alerte studio", REC(settings.ComNet.Mails.MsgSubject)},
    {"System", "CpuOverloadLogInsertMsg", false, "1", true, PREF(CpuOverloadLogInsertMsg)},
    {"System", "CpuOverloadPauseRec", false, "1", true, PREF(CpuOverloadPauseRec)},
    {"System", "SystemErrShowUserMsg", false, "1", true, PREF(SystemErrShowUserMsg)},
    {"Rec1", "OffsetHourChangeDetect", quint8(0), "5", quint8(5), PREF(OffsetHourChangeDetect)},
    {"System", "sAppCloseForbiden", false, "1", true, PREF(appCloseForbidden)},
    {"Rec1", "VuGraphEnabled", true, "0", false, PREF(VuGraphEnabled)},
    {"System", "AppStartDoWriteTest", true, "0", false, PREF(AppStartDoWriteTest)},
    {"System", "AppStartDoStartRec", false, "1", true, PREF(AppStartDoStartRec)},
    {"System", "KorvanelNameShowIndex", true, "0", false, PREF(KorvanelNameShowIndex)},
    {"System", "KorvanelNameShowName", false, "1", true, PREF(KorvanelNameShowName)},
    {"System", "KorvanelPanelColorRec", true, "0", false, PREF(KorvanelPanelColorRec)},
    {"System", "AppDebug", false, "1", true, PREF(AppDebug)},
    {"System", "LogFilePurgeAuto", true, "0", false, PREF(LogFilePurgeAuto)},
    {"System", "LogFaultsViewTable", true, "0", false, PREF(LogFaultsViewTable)},
    {"System", "LogInsertEventsToLogTable", true, "0", false, PREF(LogInsertEventsToLogTable)},
    {"System", "LogFaultsFontSize", 7, "12", 12, PREF(LogFaultsFontSize)},
    {"Rec1", "ProgListDay0", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 0); }},
    {"Rec1", "ProgListDay1", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 1); }},
    {"Rec1", "ProgListDay2", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 2); }},
    {"Rec1", "ProgListDay3", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 3); }},
    {"Rec1", "ProgListDay4", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 4); }},
    {"Rec1", "ProgListDay5", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 5); }},
    {"Rec1", "ProgListDay6", kAllHours, "111111111111000000000000", kMorning, [](KorvanelApp &a) { return maskText(a, 6); }},
    {"Rec1", "ProgListDay7", kAllHours, "000000000000000000000001", "000000000000000000000001",
     [](KorvanelApp &a) { return maskText(a, 7); }},
    // Keys of our own since.
    {"Files", "AudioFileOverlapSeconds", 0, "5", 5, PREF(AudioFileOverlapSeconds)},
    {"Rec1", "ComNetMailsSMTPEncryption", 0, "2", 2, REC(settings.ComNet.Mails.SMTPEncryption)},
    {"Rec1", "ComNetMailsSMTPVerifyCertificate", true, "0", false, REC(settings.ComNet.Mails.SMTPVerifyCertificate)},
    {"Rec1", "ComNetMailsSMTPAllowPlainLogin", false, "1", true, REC(settings.ComNet.Mails.SMTPAllowPlainLogin)},
    // The monitoring server.
    {"Http", "Active", false, "1", true, PREF(Http.Active)},
    {"Http", "Address", "127.0.0.1", "::1", "::1", PREF(Http.Address)},
    {"Http", "Port", 8079, "18080", 18080, PREF(Http.Port)},
    {"Http", "User", "", "regie", "regie", PREF(Http.User)},
    {"Http", "Password", "", "s3cret=;x", "s3cret=;x", PREF(Http.Password)},
    {"Http", "CertificateFile", "", "%HOME%cert.pem", "%HOME%cert.pem", PREF(Http.CertificateFile)},
    {"Http", "KeyFile", "", "%HOME%key.pem", "%HOME%key.pem", PREF(Http.KeyFile)},
};

#undef PREF
#undef REC

QVariant withHome(const QVariant &v, const AppFixture &f)
{
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Char && v.typeId() != QMetaType::QByteArray)
        return v;
    QString s = v.toString();
    return s.replace("%HOME%", f.home());
}

class SettingsKey : public ::testing::TestWithParam<KeyCase> {};
}

// Catches a wrong default, section, type or field for any key of the table.
TEST_P(SettingsKey, DefaultsWhenTheFileIsEmpty)
{
    const KeyCase &c = GetParam();
    AppFixture f;
    preparePaths(f);
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_EQ(c.field(*f.app), withHome(c.defaultValue, f));
}

// Catches a key read from or written to the wrong place, or written in another form than it was
// stored: the stored text reaches the field and comes back unchanged in a saved configuration file.
TEST_P(SettingsKey, StoredValueLoadsAndSavesBack)
{
    const KeyCase &c = GetParam();
    AppFixture f;
    preparePaths(f);
    QDir().mkpath(f.home() + "Archives");
    const QString stored = withHome(QString::fromUtf8(c.stored), f).toString();
    writeFile(f.iniPath(), QStringLiteral("[%1]\n%2=%3\n").arg(c.section, c.key, stored).toUtf8());
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_EQ(c.field(*f.app), withHome(c.loaded, f));

    const QString dat = f.home() + "copie.dat";
    f.app->prefs().saveSettings(dat);
    EXPECT_EQ(IniFile(dat).readString(c.section, c.key, "<absent>"), stored);
    EXPECT_EQ(f.app->paths().ConfigFileName, dat);
}

INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsKey, ::testing::ValuesIn(kKeys),
                         [](const auto &info) {
                             // The server's section has keys named as a recorder's ("Active").
                             const std::string section = info.param.section;
                             return (section == "Http" ? section : std::string()) + info.param.key;
                         });

// Catches keys written out of order: "FirstUse" first, "AudioFilePurgeAuto" right after
// "AudioFileRename", "Visible" right after the "Files" keys, the drive keys last.
TEST(SettingsSave, WritesKeysInTheirOrder)
{
    AppFixture f;
    preparePaths(f);
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    f.app->prefs().saveSettings(f.iniPath());
    const QByteArray text = readFile(f.iniPath());
    EXPECT_TRUE(text.startsWith("[System]\nFirstUse=0\n")) << text.constData();
    EXPECT_EQ(keysOf(text, "Files"), (QStringList{"BackupDurationInDays", "AudioFileRename", "AudioFilePurgeAuto",
                                                  "AudioFileAutoSplit", "RefreshAudioPlayerGridOnRecStop",
                                                  "AudioFileDoneCommand", "AudioFileOverlapSeconds"}));
    const QStringList rec = keysOf(text, "Rec1");
    ASSERT_GE(rec.size(), 4);
    EXPECT_EQ(rec.mid(0, 4), (QStringList{"Name", "DirDest", "Visible", "Active"}));
    EXPECT_EQ(rec.last(), "VuGraphEnabled");
    EXPECT_EQ(IniFile(f.iniPath()).readString("Rec1", "Visible", ""), "1");
    const QStringList system = keysOf(text, "System");
    EXPECT_EQ(system.mid(0, 6), (QStringList{"FirstUse", "AppShowCpuUsage", "RecorderCount", "CpuOverloadLogInsertMsg",
                                             "CpuOverloadPauseRec", "SystemErrShowUserMsg"}));
    EXPECT_EQ(system.mid(system.indexOf("LogFaultsFontSize") + 1),
              (QStringList{"LoudnessCheck", "LoudnessTarget", "LoudnessTolerance", "LoudnessShowShortTerm",
                           "Drive_/_LowLimit", "Drive_/_LowLimitValue"}));
    // FirstUse, the 57 keys of the table (eight hour masks, one drive), the recorder count, the
    // finished-file command, the overlap, Visible, the input's key, the three keys of the mails'
    // security and the four of loudness.
    EXPECT_EQ(rec.size() + system.size() + 7, 1 + 57 + 1 + 1 + 1 + 1 + 1 + 3 + 4);
}

// Catches an hour mask read past its text or counting any non-"1" character as programmed.
TEST(SettingsHourMask, OnlyOnesWithinTheTextAreProgrammed)
{
    AppFixture f;
    preparePaths(f);
    writeFile(f.iniPath(), "[Rec1]\nProgListDay3=101\nProgListDay4=1x1 1\nProgListDay5=\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    const auto &rows = f.firstRecorder().settings.ProgList;
    for (int h = 0; h < 24; ++h) {
        EXPECT_EQ(rows[3][h], h == 0 || h == 2) << "Wednesday " << h;
        EXPECT_EQ(rows[4][h], h == 0 || h == 2 || h == 4) << "Thursday " << h;
        EXPECT_FALSE(rows[5][h]) << "Friday " << h;
        EXPECT_TRUE(rows[6][h]) << "Saturday " << h;
    }
}

// Catches hexadecimal integers read as 0 or as their default.
TEST(SettingsValues, HexadecimalIntegersAreRead)
{
    AppFixture f;
    preparePaths(f);
    writeFile(f.iniPath(), "[Files]\nBackupDurationInDays=0x1E\n[System]\nLogFaultsFontSize=0XA\nAppDebug=0x0\n"
                           "[Rec1]\nOutputFormat=abc\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_EQ(f.app->userPrefs().BackupDurationInDays, 30);
    EXPECT_EQ(f.app->userPrefs().LogFaultsFontSize, 10);
    EXPECT_FALSE(f.app->userPrefs().AppDebug);
    EXPECT_EQ(f.firstRecorder().settings.OutputFormatIdx, 1);   // not a number: the default
}

namespace {
struct RealCase {
    const char *locale;
    const char *written;
};
class SettingsReal : public ::testing::TestWithParam<RealCase> {};
}

// Catches reals written or read with a fixed separator instead of the locale's.
TEST_P(SettingsReal, UsesTheLocaleSeparator)
{
    LocaleGuard guard(GetParam().locale);
    AppFixture f;
    preparePaths(f);
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    f.firstRecorder().run.Faults.DetectSilence.ThresLeft = -12.5;
    f.app->prefs().saveSettings(f.iniPath());
    const IniFile ini(f.iniPath());
    EXPECT_EQ(ini.readString("Rec1", "FaultDetectSilenceThresLeft", ""), GetParam().written);
    EXPECT_EQ(ini.readString("Rec1", "FaultDetectSilenceThresRight", ""), "-30");

    f.restart();
    preparePaths(f);
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_DOUBLE_EQ(f.firstRecorder().run.Faults.DetectSilence.ThresLeft, -12.5);
}

INSTANTIATE_TEST_SUITE_P(Locales, SettingsReal,
                         ::testing::Values(RealCase{"fr_FR", "-12,5"}, RealCase{"C", "-12.5"}),
                         [](const auto &info) { return std::string(info.param.locale[0] == 'f' ? "French" : "C"); });

// Catches numbers taken as read when they leave the range the options allow: a retention of -1
// deletes every recording, an offset of -5 wraps round to 251 and no hour change ever happens.
// Catches a retention or mail limit brought to its lowest bound (one day purges the archive, one
// mail leaves later incidents unannounced) where it must take its default, and a number too large
// for an Integer that passes unjournaled. Each correction is journaled with the key, the text the
// file holds and the value used.
TEST(SettingsValues, NumbersOutOfRangeAreBroughtBackAndJournaled)
{
    struct Case {
        const char *section, *key, *written;
        std::function<QVariant(KorvanelApp &)> field;
        QVariant used;
    };
    const Case cases[] = {
        {"Files", "BackupDurationInDays", "-1", [](KorvanelApp &a) { return QVariant(a.userPrefs().BackupDurationInDays); }, 31},
        {"Files", "BackupDurationInDays", "0", [](KorvanelApp &a) { return QVariant(a.userPrefs().BackupDurationInDays); }, 31},
        {"Files", "BackupDurationInDays", "4294967295", [](KorvanelApp &a) { return QVariant(a.userPrefs().BackupDurationInDays); }, 31},
        {"Files", "BackupDurationInDays", "99999999999", [](KorvanelApp &a) { return QVariant(a.userPrefs().BackupDurationInDays); }, 31},
        {"Files", "BackupDurationInDays", "4000", [](KorvanelApp &a) { return QVariant(a.userPrefs().BackupDurationInDays); }, 31},
        {"Files", "AudioFileOverlapSeconds", "-3", [](KorvanelApp &a) { return QVariant(a.userPrefs().AudioFileOverlapSeconds); }, 0},
        {"Files", "AudioFileOverlapSeconds", "3600", [](KorvanelApp &a) { return QVariant(a.userPrefs().AudioFileOverlapSeconds); }, 60},
        {"Rec1", "OffsetHourChangeDetect", "-5", [](KorvanelApp &a) { return QVariant(int(a.userPrefs().OffsetHourChangeDetect)); }, 0},
        {"Rec1", "OffsetHourChangeDetect", "99999", [](KorvanelApp &a) { return QVariant(int(a.userPrefs().OffsetHourChangeDetect)); }, 59},
        {"System", "LogFaultsFontSize", "1", [](KorvanelApp &a) { return QVariant(a.userPrefs().LogFaultsFontSize); }, 4},
        {"Rec1", "FaultDetectSilenceThresLeft", "5", [](KorvanelApp &a) { return QVariant(firstRecorder(a).run.Faults.DetectSilence.ThresLeft); }, -1.0},
        {"Rec1", "FaultDetectSilenceMaxDurationRight", "0", [](KorvanelApp &a) { return QVariant(firstRecorder(a).run.Faults.DetectSilence.MaxDurationRight); }, 1},
        {"Rec1", "FaultDetectSilenceMaxDurationLeft", "-99999999999", [](KorvanelApp &a) { return QVariant(firstRecorder(a).run.Faults.DetectSilence.MaxDurationLeft); }, 1},
        {"Rec1", "ComNetMailsCountLimitValue", "0", [](KorvanelApp &a) { return QVariant(firstRecorder(a).settings.ComNet.Mails.CountLimitValue); }, 30},
        {"Rec1", "ComNetMailsCountLimitValue", "5000", [](KorvanelApp &a) { return QVariant(firstRecorder(a).settings.ComNet.Mails.CountLimitValue); }, 30},
        // An unknown encryption keeps STARTTLS when offered rather than the nearest bound, no encryption.
        {"Rec1", "ComNetMailsSMTPEncryption", "7", [](KorvanelApp &a) { return QVariant(firstRecorder(a).settings.ComNet.Mails.SMTPEncryption); }, 0},
    };
    for (const Case &c : cases) {
        AppFixture f;
        preparePaths(f);
        writeFile(f.iniPath(), QStringLiteral("[%1]\n%2=%3\n").arg(c.section, c.key, c.written).toUtf8());
        f.app->prefs().loadSettings(f.iniPath());
        EXPECT_EQ(c.field(*f.app), c.used) << c.key << "=" << c.written;
        EXPECT_TRUE(f.journalContains(QStringLiteral("Réglage \"%1\" de la section [%2] hors limites : %3 remplacé par %4.")
                                          .arg(c.key, c.section, c.written, c.used.toString())))
            << c.key << "=" << c.written;
    }
    // Values within range pass silently.
    AppFixture f;
    preparePaths(f);
    writeFile(f.iniPath(), "[Files]\nBackupDurationInDays=365\n[Rec1]\nOffsetHourChangeDetect=59\n");
    f.app->prefs().loadSettings(f.iniPath());
    EXPECT_EQ(f.app->userPrefs().BackupDurationInDays, 365);
    EXPECT_FALSE(f.journalContains(QStringLiteral("hors limites")));
}

// Catches a recorder count taken from anywhere but [System] (or out of its range without a word),
// a second recorder that reads the program-wide settings again (its section's copy winning, or a
// correction journaled twice), a second recorder named like the first, and a save that writes
// the program-wide settings into every recorder's section.
TEST(SettingsSeveralRecorders, EachRecorderHasItsSectionAndTheProgramWideSettingsAreReadOnce)
{
    AppFixture f;
    writeFile(f.iniPath(), "[System]\nRecorderCount=2\n[Files]\nBackupDurationInDays=4000\n"
                           "[Rec1]\nName=Studio A\nOffsetHourChangeDetect=5\nOutputFormat=2\n"
                           "[Rec2]\nOffsetHourChangeDetect=9\nVuGraphEnabled=0\nOutputFormat=3\n"
                           "FaultDetectSilenceActive=1\n");
    f.restart();
    preparePaths(f);
    ASSERT_EQ(f.app->recorders().count(), 2);
    f.app->prefs().loadSettings(f.iniPath());
    const Recorder &one = f.app->recorders().at(1), &two = f.app->recorders().at(2);
    EXPECT_EQ(one.settings.Name, "Studio A");
    EXPECT_EQ(two.settings.Name, "Rec 2");
    EXPECT_EQ(one.settings.OutputFormatIdx, 2);
    EXPECT_EQ(two.settings.OutputFormatIdx, 3);
    EXPECT_FALSE(one.run.Faults.DetectSilence.Active);
    EXPECT_TRUE(two.run.Faults.DetectSilence.Active);
    EXPECT_EQ(f.app->userPrefs().OffsetHourChangeDetect, 5);
    EXPECT_TRUE(f.app->userPrefs().VuGraphEnabled);
    EXPECT_EQ(f.journalTexts().filter(QStringLiteral("BackupDurationInDays")).size(), 1);

    QFile::remove(f.iniPath());   // a save keeps the keys a file had: this one makes its own
    f.app->prefs().saveSettings(f.iniPath());
    const QByteArray text = readFile(f.iniPath());
    EXPECT_EQ(IniFile(f.iniPath()).readInteger("System", "RecorderCount", 0), 2);
    EXPECT_TRUE(keysOf(text, "Rec1").contains("OffsetHourChangeDetect"));
    EXPECT_FALSE(keysOf(text, "Rec2").contains("OffsetHourChangeDetect"));
    EXPECT_FALSE(keysOf(text, "Rec2").contains("VuGraphEnabled"));
    EXPECT_EQ(keysOf(text, "Rec2").first(), "Name");

    struct Count {
        const char *written;
        int made;
    };
    for (const Count c : {Count{"0", 1}, Count{"4", 4}, Count{"9", 4}, Count{"deux", 1}}) {
        writeFile(f.iniPath(), QByteArray("[System]\nRecorderCount=") + c.written + "\n");
        f.restart();
        preparePaths(f);
        EXPECT_EQ(f.app->recorders().count(), c.made) << c.written;
        f.app->prefs().loadSettings(f.iniPath());
        EXPECT_EQ(f.journalContains(QStringLiteral("\"RecorderCount\" de la section [System] hors limites")),
                  QByteArray(c.written) == "0" || QByteArray(c.written) == "9") << c.written;
    }
}
