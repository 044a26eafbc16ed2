// The preferences file through whole start-ups and closes: missing, read-only and corrupt files,
// lines the program does not own, a destination folder that vanished, drives that come and go, and
// the SMTP password kept out of every text the program writes besides the file itself.
#include "PrefsTestSupport.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "common/IniFile.h"
#include "prefs/UserPrefsStore.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace prefs_test;

namespace {
const QString kIncorrectShutdown = "Démarrage application - Détection Arrêt incorrect machine !";
const QString kReadOnly =
    "Fichier Korvanel.ini en lecture seule. Sauvegarde automatique des préférences utilisateur impossible.";

Volume drive(const QString &mountPoint, bool ready)
{
    return {mountPoint, "ext4", "/dev/sdb1", 3, "Hard Disk", ready, 100LL << 30, 50LL << 30};
}
}

// Catches a first start that does not take every default, journals a false incorrect shutdown or
// leaves hours unprogrammed.
TEST(SettingsFile, MissingFileGivesDefaults)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_FALSE(f.journalContains(kIncorrectShutdown));
    EXPECT_EQ(IniFile(f.iniPath()).readString("System", "IniWriteTest", ""), "OK");
    const Recorder &k = f.firstRecorder();
    for (const HourRow &row : k.settings.ProgList)
        for (bool hour : row)
            EXPECT_TRUE(hour);
    EXPECT_EQ(k.settings.Name, "Rec");
    EXPECT_EQ(k.settings.OutputDir, f.app->paths().AudioPath);
    EXPECT_TRUE(f.app->userPrefs().AppStartDoWriteTest);
    EXPECT_EQ(f.app->userPrefs().BackupDurationInDays, 31);
    EXPECT_EQ(f.app->paths().ConfigFileName, f.iniPath());
}

// Catches a switch read before the settings are loaded taken from the wrong section or key, or with
// the wrong default: the trace would start unasked, or the mail server would never be looked for.
TEST(SettingsFile, SwitchesReadBeforeLoadingTakeTheFileOrTheirDefault)
{
    struct Case {
        const char *file;
        bool debug;
        bool lookForMailServer;
    };
    const Case cases[] = {
        {"", false, true},
        {"[System]\nAppDebug=1\nAppStartComNetMailsCheckForSMTPServerConnection=0\n", true, false},
        {"[Rec1]\nAppDebug=1\nAppStartComNetMailsCheckForSMTPServerConnection=0\n", false, true},
    };
    AppFixture f;
    for (const Case &c : cases) {
        writeFile(f.iniPath(), c.file);
        EXPECT_EQ(f.app->prefs().readDebugSwitch(f.iniPath()), c.debug) << c.file;
        EXPECT_EQ(f.app->prefs().readMailServerCheckAtStart(f.iniPath()), c.lookForMailServer) << c.file;
    }
}

// Catches the journal window's saved pane height or fault-table widths not reaching the journal at
// start-up, or a width the file does not hold replaced by something else than the design width.
TEST(SettingsFile, StartUpGivesTheJournalWindowItsSavedSizes)
{
    AppFixture f;
    writeFile(f.iniPath(), "[fmLog]\npnlLogHeight=220\n[TblFaults]\nCol0=90\nCol4=400\n");
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_EQ(f.app->journal().window().view().pnlLogHeight, 220);
    QList<int> widths = FaultTable::designWidths();
    widths[0] = 90;
    widths[4] = 400;
    EXPECT_EQ(f.app->journal().tblFaults().columnWidths(), widths);
}

// Catches a read-only file that gets written, loses its settings, or warns only once.
TEST(SettingsFile, ReadOnlyFileIsReadButNeverWritten)
{
    AppFixture f;
    writeFile(f.iniPath(), "[Rec1]\nName=Studio\n[System]\nsAppCloseForbiden=0\n");
    ASSERT_EQ(::chmod(QFile::encodeName(f.iniPath()).constData(), 0444), 0);
    const QByteArray before = readFile(f.iniPath());
    for (int run = 0; run < 2; ++run) {
        f.restart();
        ASSERT_EQ(f.app->lifecycle().start(), 0);
        EXPECT_EQ(f.journalTexts().filter(kReadOnly).size(), 1) << "run " << run;
        EXPECT_FALSE(f.journalContains(kIncorrectShutdown));
        EXPECT_EQ(f.firstRecorder().settings.Name, "Studio");
        ASSERT_TRUE(f.app->lifecycle().requestClose());
        f.app->prefs().saveSettings(f.home() + "copie.dat");   // a configuration file neither
        EXPECT_EQ(readFile(f.iniPath()), before);
        EXPECT_FALSE(QFileInfo::exists(f.home() + "copie.dat"));
    }
}

// Catches a crash or stray values on a file of garbage (binary bytes, broken sections, no "=").
TEST(SettingsFile, GarbageFileGivesDefaults)
{
    AppFixture f;
    QByteArray junk("\x00\xff\xfe[[[Rec1\n=\n==1\n[Rec1]\nName\n\x01\x02ProgListDay0=\n", 44);
    for (int i = 0; i < 2000; ++i)
        junk.append(char((i * 7919) % 256));
    writeFile(f.iniPath(), junk);
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_EQ(f.firstRecorder().settings.Name, "Rec");
    EXPECT_EQ(f.app->userPrefs().LogFaultsFontSize, 7);
    EXPECT_TRUE(f.app->lifecycle().requestClose());
}

// Catches a settings file that blocks start-up (a pipe), grows memory without end (a link to
// /dev/zero) or takes seconds (tens of megabytes): it is not read, the start goes on with the
// defaults, the journal says so, and the file is left as it is.
TEST(SettingsFile, APipeADeviceOrAHugeFileIsNotRead)
{
    for (const QString &kind : {QStringLiteral("pipe"), QStringLiteral("device"), QStringLiteral("huge")}) {
        AppFixture f;
        if (kind == QLatin1String("pipe"))
            ASSERT_EQ(::mkfifo(f.iniPath().toLocal8Bit().constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.iniPath()));
        else
            writeFile(f.iniPath(), "[Rec1]\nName=Studio\n" + QByteArray(2 * 1024 * 1024, ' '));
        ASSERT_EQ(f.app->lifecycle().start(), 0) << kind.toStdString();
        EXPECT_EQ(f.firstRecorder().settings.Name, "Rec") << kind.toStdString();
        EXPECT_TRUE(f.journalContains(QStringLiteral("non lu (pas un fichier ordinaire, plus de 1 Mo ou illisible)")))
            << kind.toStdString();
        EXPECT_TRUE(f.app->lifecycle().requestClose());
        if (kind == QLatin1String("huge")) {
            EXPECT_EQ(QFileInfo(f.iniPath()).size(), 2 * 1024 * 1024 + 19);
        }
    }
}

// Catches a settings file that a rewrite lengthens past what the reader takes (sections without
// keys get a blank line between them): written at start-up, it is refused at the next one and every
// setting in it is lost. The old file stays, the journal says why nothing is saved (not that the
// file is read-only), and the next start reads the settings.
TEST(SettingsFile, ARewriteTheReaderWouldRefuseIsNotWritten)
{
    AppFixture f;
    QByteArray bytes = "[Rec1]\nName=Studio\n";
    for (int i = 0; bytes.size() < 1003001; ++i)
        bytes += QStringLiteral("[Vide%1]\n").arg(i, 10, 10, QChar('0')).toLatin1();
    writeFile(f.iniPath(), bytes);
    for (int run = 0; run < 2; ++run) {
        f.restart();
        ASSERT_EQ(f.app->lifecycle().start(), 0);
        EXPECT_EQ(f.firstRecorder().settings.Name, "Studio") << "run " << run;
        EXPECT_TRUE(f.journalContains("Fichier de réglages \"" + f.iniPath() + "\" non enregistré : il dépasserait 1 Mo"))
            << "run " << run;
        EXPECT_FALSE(f.journalContains(kReadOnly));
        ASSERT_TRUE(f.app->lifecycle().requestClose());
        EXPECT_EQ(readFile(f.iniPath()), bytes) << "run " << run;
    }
}

// Catches the CPU gauge's action not following the stored setting, or an unchecked gauge left
// showing a load.
TEST(SettingsFile, CpuGaugeActionFollowsTheSetting)
{
    AppFixture f;
    preparePaths(f);
    f.app->faults().CpuUsage.CPULoad = 40;   // the last reading
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_TRUE(f.app->view().get().cpuUsageChecked);
    EXPECT_EQ(f.app->view().get().cpuLoad, 40);
    writeFile(f.iniPath(), "[System]\nAppShowCpuUsage=0\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_FALSE(f.app->view().get().cpuUsageChecked);
    EXPECT_EQ(f.app->view().get().cpuLoad, 0);
}

// Catches unknown sections, keys and comments lost by a save (window placements, later versions).
TEST(SettingsFile, SaveKeepsLinesItDoesNotOwn)
{
    AppFixture f;
    preparePaths(f);
    writeFile(f.iniPath(), "; notes de l'exploitant\n[fmMain]\nLeft=12\n[System]\nFutureKey=x\nAppDebug=1\n"
                           "[Plugin]\n; commentaire\nValue=7\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    f.app->prefs().saveSettings(f.iniPath());
    QStringList lines = QString::fromUtf8(readFile(f.iniPath())).split('\n');
    lines.removeAll(QString());
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"; notes de l'exploitant", "[fmMain]", "Left=12", "[System]", "FutureKey=x",
                                            "AppDebug=1"}));
    const qsizetype plugin = lines.indexOf("[Plugin]");
    ASSERT_GE(plugin, 0);
    EXPECT_EQ(lines.mid(plugin, 3), (QStringList{"[Plugin]", "; commentaire", "Value=7"}));
    EXPECT_EQ(modeOf(f.iniPath()), 0600u);
}

// Catches a destination folder that is not there when the settings are applied (a disk mounted
// later) replaced by the audio folder in the settings, so that it is lost for good, or recorded into
// while missing, or journaled again at every application.
TEST(SettingsFile, VanishedDestinationStaysWhileTheAudioFolderTakesTheFiles)
{
    AppFixture f;
    preparePaths(f);
    const QString missing = f.home() + "disparu/";
    writeFile(f.iniPath(), ("[Rec1]\nDirDest=" + missing + "\n").toUtf8());
    for (int apply = 0; apply < 2; ++apply) {
        f.app->prefs().loadSettings(f.iniPath());
        f.app->settings().applySettings();
    }
    const Recorder &k = f.firstRecorder();
    EXPECT_EQ(k.settings.OutputDir, missing);
    EXPECT_EQ(k.recordingDir(), f.app->paths().AudioPath);
    EXPECT_EQ(f.journalTexts().filter("Dossier de destination \"" + missing + "\" introuvable").size(), 1);
    f.app->prefs().saveSettings(f.iniPath());
    EXPECT_EQ(IniFile(f.iniPath()).readString("Rec1", "DirDest", ""), missing);
}

// Catches a loaded destination folder left unchecked: the gauge grey and full with the "not
// supported" hint after every start and every configuration file, and still after a stop or a click.
TEST(SettingsFile, LoadedDestinationIsCheckedAndMeasured)
{
    AppFixture f;
    const QString folder = f.home() + "emissions";
    QDir().mkpath(folder);
    f.volumes.entries = {drive("/", true), drive(f.home().chopped(1), true)};
    writeFile(f.iniPath(), ("[Rec1]\nDirDest=" + folder + "\n").toUtf8());
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    const Recorder &k = f.firstRecorder();
    ASSERT_EQ(k.settings.OutputDir, folder);
    EXPECT_TRUE(k.run.OutputDirCanBeUsed);
    EXPECT_EQ(k.run.Disk.State, DiskMeasure::Measured);
    const auto r = [&f]() -> const RecorderPanelView & { return f.app->view().get().recorders[0]; };
    EXPECT_EQ(r().diskPosition, 50);
    EXPECT_NE(r().diskBar, MainPresenter::GaugeGrey);
    EXPECT_TRUE(r().powerEnabled);

    f.app->diskSpace().refreshGauge(f.firstRecorder(), k.settings.OutputDir);   // a click on the gauge
    EXPECT_EQ(k.run.Disk.State, DiskMeasure::Measured);

    const QString dat = f.home() + "cd.dat";   // a configuration file naming a folder on a CD
    const QString cdrom = f.home() + "cdrom";
    QDir().mkpath(cdrom);
    f.volumes.entries.append({cdrom, "iso9660", "/dev/sr0", 5, "CD-ROM", true, 700, 0});
    writeFile(dat, ("[Rec1]\nDirDest=" + cdrom + "\n").toUtf8());
    f.app->prefs().loadSettings(dat);
    f.app->settings().applySettings();
    EXPECT_FALSE(k.run.OutputDirCanBeUsed);
    EXPECT_EQ(r().diskBar, MainPresenter::GaugeGrey);
    EXPECT_FALSE(r().powerEnabled);
}

// Catches limits read for a drive that is absent, keys of an absent drive overwritten, and the
// recorder's limit not taken from the drive of its folder.
TEST(SettingsFile, DriveKeysOnlyForReadyDrives)
{
    AppFixture f;
    preparePaths(f);
    f.volumes.entries = {drive("/", true), drive(f.home().chopped(1), true), drive("/media/usb", false)};
    const QString home = f.home().chopped(1);
    writeFile(f.iniPath(), ("[System]\nDrive_" + home + "_LowLimit=0\nDrive_" + home + "_LowLimitValue=0x200\n"
                            "Drive_/media/usb_LowLimit=0\nDrive_/media/usb_LowLimitValue=777\n").toUtf8());
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_FALSE(f.app->driveLimits().contains("/media/usb"));
    EXPECT_TRUE(f.app->driveLimits().value("/").LowLimit);
    EXPECT_EQ(f.app->driveLimits().value("/").LowLimitValue, 100);
    EXPECT_FALSE(f.firstRecorder().run.FreeDiskSpaceLowLimit);   // the audio folder is on the home drive
    EXPECT_EQ(f.firstRecorder().run.FreeDiskSpaceLowLimitValue, 512);

    f.app->driveLimits()[home] = {true, 2048};
    f.app->driveLimits()["/media/usb"] = {true, 5};   // set while absent: still not written
    f.app->prefs().saveSettings(f.iniPath());
    const IniFile ini(f.iniPath());
    EXPECT_EQ(ini.readString("System", "Drive_/media/usb_LowLimit", ""), "0");
    EXPECT_EQ(ini.readString("System", "Drive_/media/usb_LowLimitValue", ""), "777");
    EXPECT_EQ(ini.readString("System", "Drive_" + home + "_LowLimitValue", ""), "2048");
    EXPECT_EQ(ini.readString("System", "Drive_/_LowLimit", ""), "1");
    EXPECT_EQ(ini.readString("System", "Drive_/_LowLimitValue", ""), "100");
}

// Catches the SMTP password leaking into the journal, the debug trace or a message box, and a
// settings file readable by other users.
TEST(SettingsFile, PasswordStaysInTheOwnerOnlyFile)
{
    const QString secret = "Mot2Passe-Unique";
    AppFixture f;
    writeFile(f.iniPath(), ("[System]\nAppDebug=1\n[Rec1]\nComNetMailsSMTPPassword=" + secret + "\n").toUtf8());
    ::chmod(QFile::encodeName(f.iniPath()).constData(), 0644);
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_EQ(f.firstRecorder().settings.ComNet.Mails.SMTPPassword, secret);
    f.app->prefs().saveSettings(f.home() + "config.dat");
    ASSERT_TRUE(f.app->lifecycle().requestClose());
    EXPECT_EQ(modeOf(f.iniPath()), 0600u);
    EXPECT_EQ(modeOf(f.home() + "config.dat"), 0600u);
    EXPECT_TRUE(readFile(f.iniPath()).contains(secret.toUtf8()));
    EXPECT_FALSE(f.journalContains(secret));
    EXPECT_FALSE(f.dialogs.messages.join('\n').contains(secret));
    const QByteArray trace = readFile(f.app->paths().DebugFileName);
    EXPECT_FALSE(trace.isEmpty());
    EXPECT_FALSE(trace.contains(secret.toUtf8()));
}

// Catches a stored "Active" that switches the live recorder: on, the tick would record for a
// recorder nobody activated; off (a configuration opened while recording), it would stop
// supervising a recording that goes on.
TEST(SettingsFile, LoadingNeverActivatesOrDeactivatesTheRecorder)
{
    AppFixture f;
    prefs_test::preparePaths(f);
    prefs_test::writeFile(f.iniPath(), "[Rec1]\nActive=1\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_FALSE(f.firstRecorder().run.active());
    f.firstRecorder().run.activate();

    prefs_test::writeFile(f.iniPath(), "[Rec1]\nActive=0\n");
    f.app->prefs().loadSettings(f.iniPath());
    f.app->settings().applySettings();
    EXPECT_TRUE(f.firstRecorder().run.active());
}
