// The hourly recording cycle: starting a slot with its bounded retries and the unblocking test,
// one file per hour or one file for the whole run, the start-up write test and the automatic
// restart.
#include "RecordingFixture.h"
#include "journal/Journal.h"
#include "common/IniFile.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include <ctime>

namespace {
struct Active : RecordingFixture {
    explicit Active(const QStringList &arguments = {}) : RecordingFixture(arguments)
    {
        app->userPrefs().AudioFileAutoSplit = true;
        firstRecorder().run.InputDeviceOK = true;
        rec().activate(firstRecorder());
    }
};

QStringList containing(const QStringList &lines, const QString &part)
{
    QStringList out;
    for (const QString &line : lines)
        if (line.contains(part))
            out << line;
    return out;
}
} // namespace

// Catches retries that never end, a missing or misplaced unblocking test, a wrong count in the
// warnings, and attempts made after the fifth failure before the next hour.
TEST(RecStart, FiveRefusedStartsThenNothingUntilTheNextHour)
{
    Active f;
    f.programmeOnly({14, 15});
    f.engine->failing.insert("StartRecord");
    const int from = f.mark();
    for (int s = 0; s < 20; ++s)
        f.tickAt(f.at(14, 10, s));

    const QStringList lines = f.lines(from);
    const QStringList warnings = containing(lines, "[Avertissement]");
    ASSERT_EQ(warnings.size(), 6);
    for (int n = 1; n <= 5; ++n) {
        const int at = n <= 3 ? n - 1 : n;   // the unblocking warning comes between the third and the fourth
        EXPECT_EQ(warnings[at], QString("[Avertissement] Erreur détectée au démarrage de l'enregistrement ! Erreur %1/5 (%2)")
                                    .arg(n)
                                    .arg(n == 5 ? "pas de nouvelle tentative" : "nouvelle tentative un peu plus tard"));
    }
    EXPECT_EQ(warnings[3], "[Avertissement] 3 erreurs d'écriture disque détectées, création d'un fichier test de \"déblocage\"...");
    const int unblock = int(lines.indexOf(warnings[3]));
    EXPECT_EQ(lines[unblock + 1], "[-] Test écriture fichier Korvanel01_Test.wav...");
    EXPECT_EQ(lines[unblock + 2], "[Erreur] Erreur détectée lors du test d'écriture du fichier Korvanel01_Test.wav !");
    EXPECT_EQ(containing(lines, "[Erreur] Erreur d'enregistrement >="),
              QStringList{"[Erreur] Erreur d'enregistrement >= 5, désactivation enregistrement pour cette tranche horaire."});
    EXPECT_EQ(f.engineCalls("StartRecord"), 6);   // five starts and the unblocking test
    EXPECT_FALSE(f.firstRecorder().run.CanRecord);
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Stopped));

    // The next hour tries again, and a start that succeeds clears the count.
    f.engine->failing.clear();
    f.tickAt(f.at(15, 0, 0));
    EXPECT_TRUE(f.firstRecorder().run.recording());
    EXPECT_EQ(f.firstRecorder().run.RecStartErrorCount, 0);
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_15h-16h.mp3"});
}

// Catches journal lines built with chained arg(): a recorder name holding "%1" (or "%", "\\")
// had the next value put inside it ("Studio5 - ... (%4)").
TEST(RecStart, NamesWithPercentSignsStayIntactInTheLines)
{
    for (const QString &name : {QStringLiteral("Studio%1"), QStringLiteral("100%"), QStringLiteral("A\\B %2")}) {
        Active f;
        f.app->userPrefs().KorvanelNameShowName = true;
        f.app->recorder().setName(f.firstRecorder(), name);
        f.programmeOnly({14});
        f.engine->failing.insert("StartRecord");
        const int from = f.mark();
        f.tickAt(f.at(13, 59, 59));
        f.tickAt(f.at(14, 0, 1));
        const QStringList lines = f.lines(from);
        const QString p = name + " - ";
        EXPECT_TRUE(lines.contains("[-] " + p + "Détection changement d'heure [13h -> 14h]...")) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains("[Avertissement] " + p
                                   + "Erreur détectée au démarrage de l'enregistrement ! Erreur 1/5 (nouvelle tentative un peu plus tard)"))
            << lines.join('\n').toStdString();
    }
}

// Catches the start lines or the recording look missing, and a start that writes elsewhere than
// the slot's name or asks the engine for another layout than 2 channels at 44100 Hz.
TEST(RecStart, StartsTheSlotFileAndJournalsIt)
{
    Active f;
    f.programmeOnly({14});
    const int from = f.mark();
    f.tickAt(f.at(14, 0, 3));
    const QString file = f.folder + "Korvanel01_05-03-2024_14h-15h.mp3";
    EXPECT_EQ(containing(f.lines(from), "nregistrement").mid(0, 2),
              (QStringList{"[-] Démarrage enregistrement tranche horaire 14h-15h...", "[-] Enregistrement en cours."}));
    EXPECT_TRUE(f.lines(from).contains("[-] Fichier = " + file));
    EXPECT_EQ(f.firstRecorder().run.OutputFileName, file);
    EXPECT_TRUE(f.engine->calls.contains("StartRecord(2,44100)"));
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Recording));
    EXPECT_FALSE(f.firstRecorder().run.RecFileChangeInProgress);
    f.tickAt(f.at(14, 10, 3));
    const QString elapsed = f.app->view().get().recorders[0].elapsed;   // the waits inside the start move the clock a little
    EXPECT_TRUE(elapsed == "00:10:00" || elapsed == "00:09:59") << elapsed.toStdString();
}

// Catches a recording that overwrites the earlier file of its slot (a restart within the hour).
TEST(RecStart, NeverOverwritesAnEarlierFileOfTheSlot)
{
    Active f;
    f.programmeOnly({14});
    const QString file = f.folder + "Korvanel01_05-03-2024_14h-15h.mp3";
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("before the crash");
    }
    f.tickAt(f.at(14, 30, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    const QStringList files = f.files();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.contains("Korvanel01_05-03-2024_14h-15h.mp3"));
    const QString aside = files[files[0] == "Korvanel01_05-03-2024_14h-15h.mp3" ? 1 : 0];
    QFile moved(f.folder + aside);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "before the crash");
    RecordingFileInfo info;   // the name it was moved to reads back as one of ours
    EXPECT_TRUE(RecordingNames::recordingFileInfo(f.folder + aside, info)) << aside.toStdString();
}

// Catches a first file that begins with older audio: only the start that follows the hour split
// continues the previous file; the first start (after the write test) and a restart within the
// hour begin at their own moment.
TEST(RecStart, OnlyTheHourSplitJoinsThePreviousFile)
{
    Active f;
    f.programmeOnly({14, 15});
    f.engine->calls.clear();
    f.tickAt(f.at(14, 10, 0));
    EXPECT_TRUE(f.engine->calls.contains("SetNextStartJoinsPrevious(0)"));
    f.rec().stopRecording(f.firstRecorder());
    f.engine->calls.clear();
    f.tickAt(f.at(14, 10, 2));   // a restart within the hour
    EXPECT_TRUE(f.engine->calls.contains("SetNextStartJoinsPrevious(0)"));
    f.engine->calls.clear();
    f.tickAt(f.at(15, 0, 0));    // the split
    const int join = int(f.engine->calls.indexOf("SetNextStartJoinsPrevious(1)"));
    ASSERT_GE(join, 0) << f.engine->calls.join(' ').toStdString();
    EXPECT_GT(int(f.engine->calls.indexOf("StartRecord(2,44100)")), join);
    EXPECT_FALSE(f.firstRecorder().run.SplitJoin);
}

// Catches a file started without its metadata, or labelled with another recorder, slot or moment
// than its own: every start (the first, the hour split) and the write test give the engine the
// recorder's name, the slot the file is named after (none for a test file) and the clock's time,
// right before StartRecord.
TEST(RecStart, EveryStartGivesTheEngineTheFileRecorderSlotAndTime)
{
    Active f;
    f.programmeOnly({14, 15});
    f.firstRecorder().settings.Name = "Studio Évry";
    f.tickAt(f.at(14, 10, 0));
    f.tickAt(f.at(15, 0, 0));   // the split
    f.rec().writeTestFile(f.firstRecorder(), 0, f.folder + "test.wav");
    const QList<RecordTags> &tags = f.engine->startedTags;
    ASSERT_EQ(tags.size(), 3);
    const QString slotTexts[] = {"14h-15h", "15h-16h", ""};
    const QDateTime moments[] = {f.at(14, 10, 0), f.at(15, 0, 0), f.at(15, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tags[i].recorder, "Studio Évry");
        EXPECT_EQ(tags[i].slot, slotTexts[i]);
        EXPECT_GE(tags[i].now, moments[i]) << i;   // the waits inside a start move the clock on
        EXPECT_LT(tags[i].now, moments[i].addSecs(2)) << i;
    }
    for (int start = 0; (start = int(f.engine->calls.indexOf("StartRecord(2,44100)", start))) >= 0; ++start)
        EXPECT_TRUE(f.engine->calls[start - 1].startsWith("SetRecordTags(")) << f.engine->calls.join(' ').toStdString();
}

// Catches a deleted destination folder noticed only at the hour change (and taken there for a full
// disk that deactivates the recorder): within a tick the loss is journaled, the folder made again
// and the slot recorded in a new file, the recorder still active.
TEST(RecStart, DeletedFolderIsMadeAgainAndRecordingGoesOn)
{
    Active f;
    f.programmeOnly({14});
    f.tickAt(f.at(14, 10, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    ASSERT_TRUE(QDir(f.folder).removeRecursively());
    const int from = f.mark();
    f.engine->calls.clear();
    f.tickAt(f.at(14, 10, 1));
    const QStringList lines = f.lines(from);
    EXPECT_TRUE(containing(lines, "disparu (fichier ou dossier supprimé)").size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("[-] Dossier d'enregistrement \"" + f.folder + "\" recréé."));
    EXPECT_TRUE(containing(lines, "Renommage").isEmpty());
    EXPECT_EQ(f.engineCalls("StopRecord"), 1);
    EXPECT_EQ(f.engineCalls("StartRecord"), 1);
    EXPECT_TRUE(f.firstRecorder().run.active());
    EXPECT_TRUE(f.firstRecorder().run.recording());
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_14h-15h.mp3"});
}

namespace {
class AutoSplit : public testing::TestWithParam<bool> {};
}

// Catches a split that does not happen at each hour change (or happens with it off), a file lost
// at the split, and a wrong name for the single long file.
TEST_P(AutoSplit, HoursEightToElevenGiveFourFilesOrOne)
{
    const bool split = GetParam();
    Active f;
    f.app->userPrefs().AudioFileAutoSplit = split;
    f.programmeOnly({8, 9, 10, 11});
    for (int h = 7; h <= 12; ++h)
        for (const QTime t : {QTime(h, 0, 0), QTime(h, 0, 1), QTime(h, 30, 0), QTime(h, 59, 59)})
            f.tickAt(QDateTime(QDate(2024, 3, 5), t));
    const QStringList expected = split ? QStringList{"Korvanel01_05-03-2024_08h-09h.mp3", "Korvanel01_05-03-2024_09h-10h.mp3",
                                                     "Korvanel01_05-03-2024_10h-11h.mp3", "Korvanel01_05-03-2024_11h-12h.mp3"}
                                       : QStringList{"Korvanel01_05-03-2024_08h00m00s-12h00m00s.mp3"};
    EXPECT_EQ(f.files(), expected);
    EXPECT_EQ(f.engineCalls("StartRecord"), split ? 4 : 1);
    EXPECT_EQ(f.engineCalls("StopRecord"), split ? 4 : 1);
    EXPECT_FALSE(f.firstRecorder().run.recording());
    EXPECT_EQ(containing(f.lines(), "[Rappel]").size(), split ? 0 : 6);   // every hour change from 7h to 12h
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, AutoSplit, testing::Bool());

// Catches a write test that runs when switched off, writes elsewhere, or leaves the engine on the
// test's parameter set.
TEST(WriteTest, RunsOnlyWhenAskedAndRestoresTheParameterSet)
{
    for (bool enabled : {false, true}) {
        RecordingFixture f;
        f.app->userPrefs().AppStartDoWriteTest = enabled;
        f.engine->SetWaveFormatIdx(1);
        QFile::remove(f.home() + "Audio/Enr01_Test.wav");   // left by the start-up's own test
        const int from = f.mark();
        f.rec().writeTestFiles();
        const QStringList expected = enabled ? QStringList{"[-] Test écriture fichiers...",
                                                           "[-] Test écriture fichier Enr01_Test.wav...",
                                                           "[-] Test écriture fichier Enr01_Test.wav : OK.",
                                                           "[-] Test écriture fichiers : Terminé."}
                                             : QStringList{"[-] Test écriture fichiers...", "[-] Test écriture fichiers : Terminé."};
        EXPECT_EQ(f.lines(from), expected);
        EXPECT_EQ(QFileInfo::exists(f.home() + "Audio/Enr01_Test.wav"), enabled);
        EXPECT_EQ(f.app->paths().AudioPath, f.home() + "Audio/");
        EXPECT_EQ(f.engine->paramIndex, 1);
    }
}

// Catches a refused test recording that ends the start-up or is not journaled.
TEST(WriteTest, RefusedTestIsJournaledAndStartUpGoesOn)
{
    RecordingFixture f;
    f.app->userPrefs().AppStartDoWriteTest = true;
    f.engine->failing.insert("SetWaveFormatIdx");
    const int from = f.mark();
    f.rec().writeTestFiles();
    EXPECT_TRUE(f.lines(from).contains("[Erreur] Erreur détectée lors du test d'écriture du fichier Enr01_Test.wav !"));
    EXPECT_EQ(f.lines(from).last(), "[-] Test écriture fichiers : Terminé.");
}

// Catches a saved device refused once at start-up (a sound server that starts after the program)
// and never tried again: it is tried every few seconds, its absence and its return are journaled
// once each, and the automatic restart records as soon as it is there.
TEST(AutoRestart, WaitsForTheSavedDeviceAndRecordsWhenItComes)
{
    RecordingFixture f({"-autostart"});
    Recorder &k = f.firstRecorder();
    f.rec().deactivate(f.firstRecorder());   // as at a fresh start: nothing selected yet
    f.engine->devices = {{QStringLiteral("Serveur son"), false, {QStringLiteral("Capture")}}};
    f.app->multimedia().captureDevices(f.firstRecorder());
    k.run.InputDeviceOK = false;
    k.settings.InputDevice = QStringLiteral("Serveur son");
    const int from = f.mark();
    f.app->settings().applySettings();
    f.rec().autoRestart();
    EXPECT_FALSE(k.run.active());
    for (int s = 1; s <= 10; ++s)
        f.tickAt(f.at(14, 20, s));
    f.engine->devices[0].usable = true;
    for (int s = 11; s <= 15; ++s)
        f.tickAt(f.at(14, 20, s));
    const QStringList lines = f.lines(from);
    EXPECT_EQ(containing(lines, "indisponible : nouvelle tentative toutes les 5 secondes.").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(containing(lines, "disponible de nouveau.").size(), 1);
    EXPECT_TRUE(k.run.InputDeviceOK);
    EXPECT_TRUE(k.run.active());
    EXPECT_TRUE(k.run.recording());
    EXPECT_TRUE(k.run.InputDeviceWanted.isEmpty());
}

// Two identical interfaces are told apart by their shown names, which depend on which of them the
// sound server lists: after a restart the saved one may show under another name. Catches a device
// looked for by that name alone (the other interface, or none), both at start-up and when an
// awaited device comes back.
TEST(AutoRestart, TheSavedDeviceIsFoundByItsKeyUnderAnotherName)
{
    RecordingFixture f;
    Recorder &k = f.firstRecorder();
    const QString codec = QStringLiteral("USB Audio CODEC"), line = QStringLiteral("Entrée ligne");
    const QString first = codec + QStringLiteral(" (usb-1)"), second = codec + QStringLiteral(" (usb-2)");
    const auto restartWith = [&](const QList<ScriptedAudioCtl::Device> &devices, const QMap<QString, QString> &keys) {
        f.engine->devices = devices;
        f.engine->deviceKeys = keys;
        f.app->multimedia().captureDevices(k);   // as at a start, before the settings are read
        k.run.InputDeviceOK = false;
    };
    restartWith({{first, true, {}}, {second, true, {}}},
                {{first, QStringLiteral("pulse-source:usb-1")}, {second, QStringLiteral("pulse-source:usb-2")}});
    k.settings.InputDevice = codec;   // what usb-2 was called when it was the only one
    k.settings.InputDeviceKey = QStringLiteral("pulse-source:usb-2");
    f.app->settings().applySettings();
    EXPECT_EQ(f.engine->deviceIndex, 1);
    EXPECT_EQ(k.settings.InputDevice, second);

    restartWith({{line, true, {}}}, {});   // usb-2 unplugged: awaited under the name it had
    k.settings.InputDevice = second;
    k.settings.InputDeviceKey = QStringLiteral("pulse-source:usb-2");
    f.app->settings().applySettings();
    ASSERT_EQ(k.run.InputDeviceWanted, second);
    f.engine->devices.append({codec, true, {}});   // back alone, under its plain name
    f.engine->deviceKeys = {{codec, QStringLiteral("pulse-source:usb-2")}};
    for (int s = 1; s <= 6; ++s)
        f.tickAt(f.at(14, 20, s));
    EXPECT_TRUE(k.run.InputDeviceWanted.isEmpty());
    EXPECT_EQ(f.engine->deviceIndex, 1);
    EXPECT_EQ(k.settings.InputDevice, codec);
    EXPECT_EQ(k.settings.InputDeviceKey, QStringLiteral("pulse-source:usb-2"));
}

// Catches a first start (no input stored) that journals a refused empty device and saves none,
// so that a later start could take another input without a word.
TEST(AutoRestart, WithNoStoredInputTheDetectedOneIsKeptAndSaved)
{
    RecordingFixture f;
    Recorder &k = f.firstRecorder();
    f.engine->devices = {{QStringLiteral("Monitor of Null Output"), true, {}}, {QStringLiteral("Entrée ligne"), true, {}}};
    f.engine->deviceKeys = {{QStringLiteral("Monitor of Null Output"), QStringLiteral("pulse-source:null.monitor")}};
    f.app->multimedia().captureDevices(k);
    k.run.InputDeviceOK = false;
    k.settings.InputDevice.clear();   // as read from a settings file without it
    k.settings.InputDeviceKey.clear();
    const int from = f.mark();
    f.app->settings().applySettings();
    EXPECT_TRUE(containing(f.lines(from), "Error").isEmpty()) << f.lines(from).join('\n').toStdString();
    EXPECT_EQ(f.engine->deviceIndex, 0);
    EXPECT_EQ(k.settings.InputDevice, QStringLiteral("Monitor of Null Output"));
    EXPECT_EQ(k.settings.InputDeviceKey, QStringLiteral("pulse-source:null.monitor"));
}

// Catches a full disk that silently stops recording until the next hour (or deactivates the
// recorder for good) while the panel still says it records: the failure is journaled, the file is
// closed and the recorder waits, active and shown as not recording, checking quietly every few
// seconds, then records a new file once there is space again.
TEST(RecStart, AFullDiskWaitsForSpaceThenRecordsANewFile)
{
    Active f;
    f.programmeOnly({14});
    f.tickAt(f.at(14, 10, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    f.volumes.entries[0].freeBytes = 0;
    f.engine->pendingEvents.append({AudioEngineEvent::WriteError, QStringLiteral("Erreur d'écriture : No space left on device")});
    const int from = f.mark();
    f.engine->calls.clear();
    for (int s = 1; s <= 12; ++s)
        f.tickAt(f.at(14, 10, s));
    const Recorder &k = f.firstRecorder();
    QStringList lines = f.lines(from);
    EXPECT_EQ(containing(lines, "enregistrement interrompu, nouvelle tentative toutes les 5 secondes.").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(containing(lines, "Espace disque insuffisant").isEmpty());
    EXPECT_EQ(f.engineCalls("StopRecord"), 1);
    EXPECT_EQ(f.engineCalls("StartRecord"), 0);
    EXPECT_TRUE(k.run.active());
    EXPECT_FALSE(k.run.recording());
    EXPECT_NE(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Recording));

    f.volumes.entries[0].freeBytes = 50LL << 30;
    for (int s = 13; s <= 17; ++s)
        f.tickAt(f.at(14, 10, s));
    lines = f.lines(from);
    EXPECT_EQ(containing(lines, "reprise de l'enregistrement.").size(), 1);
    EXPECT_EQ(f.engineCalls("StartRecord"), 1);
    EXPECT_TRUE(k.run.recording());
    EXPECT_FALSE(k.run.waitingForSpace());
    EXPECT_EQ(f.files().size(), 2);
}

// Catches a configuration file opened while recording that changes the format under the file being
// written: the next file was named ".mp3" and held what the engine still wrote. While recording the
// input and format stay, the refusal is journaled, and every file's name agrees with its format.
TEST(RecStart, ConfigurationOpenedWhileRecordingKeepsTheFormat)
{
    Active f;
    f.programmeOnly({14, 15});
    f.tickAt(f.at(14, 10, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    const int format = f.firstRecorder().settings.OutputFormatIdx;
    const QString dat = f.home() + "autre.dat";
    {
        IniFile ini(dat);
        ini.writeInteger("Rec1", "OutputFormat", format == afWAV ? afMP3 : afWAV);
        ini.save();
    }
    f.dialogs.openAnswer = dat;
    const int from = f.mark();
    f.app->configFiles().openConfigFile();
    EXPECT_EQ(containing(f.lines(from), "entrée et format audio inchangés").size(), 1);
    EXPECT_EQ(f.firstRecorder().settings.OutputFormatIdx, format);
    EXPECT_EQ(f.engine->format, format);
    f.tickAt(f.at(15, 0, 1));   // the split: the next file
    ASSERT_TRUE(f.firstRecorder().run.recording());
    EXPECT_TRUE(f.firstRecorder().run.OutputFileName.endsWith(format == afWAV ? ".wav" : ".mp3"));
    EXPECT_EQ(f.engine->format, format);
}

namespace {
struct RestartCase {
    const char *what;
    QStringList arguments;
    bool startRec;          // AppStartDoStartRec of the second run
    bool closedNormally;    // the first run ended through the close sequence
    bool expectActive;
};
class AutoRestart : public testing::TestWithParam<RestartCase> {};
} // namespace

// Catches a recorder that comes back after a normal close, stays off after a crash, or ignores
// "-autostart" in another case.
TEST_P(AutoRestart, ReactivatesAfterACrashOrOnRequest)
{
    const RestartCase c = GetParam();
    Active f;
    f.app->userPrefs().AppStartDoStartRec = true;
    f.rec().deactivate(f.firstRecorder());
    f.rec().activate(f.firstRecorder());   // writes ActiveOnAppStart
    if (c.closedNormally) {
        ASSERT_TRUE(f.app->lifecycle().requestClose(false));
    }
    {
        IniFile ini(f.iniPath());
        ini.writeBool("System", "AppStartDoStartRec", c.startRec);
        ini.save();
    }
    f.restart(c.arguments);
    f.startApp();
    EXPECT_EQ(f.firstRecorder().run.active(), c.expectActive) << c.what;
    EXPECT_EQ(f.journalContains("(Ré)activation automatique de l'enregistrement..."), c.expectActive) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoRestart,
    testing::Values(RestartCase{"crash, restart on", {}, true, false, true},
                    RestartCase{"normal close", {}, true, true, false},
                    RestartCase{"-AutoStart after a normal close", {"-AutoStart"}, true, true, true},
                    RestartCase{"-autostart, restart off", {"-autostart"}, false, true, true},
                    RestartCase{"crash, restart off", {}, false, false, false}));

namespace {
// The Paris clock for the life of the test: its changes of the last Sundays of March and October.
struct ParisClock {
    ParisClock() : old(qgetenv("TZ")) { setZone("Europe/Paris"); }
    ~ParisClock() { setZone(old); }
    static void setZone(const QByteArray &zone)
    {
        zone.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
    }
    // The local moment of a UTC time of that day.
    static QDateTime at(const QDate &day, int h, int m, int s)
    {
        return QDateTime(day, QTime(h, m, s), Qt::UTC).toLocalTime();
    }
    QByteArray old;
};

// Every time-stamped name reads a stop at or after its start.
void expectStopsAfterStarts(const QString &folder, const QStringList &files)
{
    for (const QString &file : files) {
        RecordingFileInfo info;
        ASSERT_TRUE(RecordingNames::recordingFileInfo(folder + file, info)) << file.toStdString();
        EXPECT_GE(info.DTStop, info.DTStart) << file.toStdString();
    }
}
}

// Catches the repeated hour recorded into the file of the first one, a name whose stop comes
// before its start, and stop lines naming a slot that did not end.
TEST(DaylightSaving, ClocksGoingBackGiveTheRepeatedHourItsOwnFile)
{
    ParisClock paris;
    Active f;
    f.programmeOnly({2, 3});
    const QDate day(2026, 10, 25);   // 03:00 CEST becomes 02:00 CET
    const int from = f.mark();
    for (const QTime utc : {QTime(0, 59, 50), QTime(1, 0, 0), QTime(1, 59, 59), QTime(2, 0, 0), QTime(2, 0, 30)})
        f.tickAt(ParisClock::at(day, utc.hour(), utc.minute(), utc.second()));
    f.rec().requestStop(f.firstRecorder());

    const QStringList files = f.files();
    ASSERT_EQ(files.size(), 3) << files.join(", ").toStdString();
    EXPECT_EQ(files[0], "Korvanel01_25-10-2026_02h-03h.bis.mp3");
    EXPECT_EQ(files[1], "Korvanel01_25-10-2026_02h59m50s-03h00m00s.mp3");
    EXPECT_EQ(files[2], "Korvanel01_25-10-2026_03h00m00s-03h00m30s.mp3");
    expectStopsAfterStarts(f.folder, files);
    const QStringList lines = f.lines(from);
    EXPECT_EQ(containing(lines, "Détection changement d'heure"),
              (QStringList{"[-] Détection changement d'heure [02h -> 02h]...", "[-] Détection changement d'heure [02h -> 03h]..."}));
    EXPECT_EQ(containing(lines, "Arrêt enregistrement tranche horaire"),
              (QStringList{"[-] Arrêt enregistrement tranche horaire 02h-03h...",
                           "[-] Arrêt enregistrement tranche horaire 02h-03h...",
                           "[-] Arrêt enregistrement tranche horaire 03h-04h..."}));   // the last by the operator
    EXPECT_EQ(containing(lines, "Fichier = ").size(), 3);
}

// Catches the stop line naming the hour that was skipped when the clocks go forward.
TEST(DaylightSaving, ClocksGoingForwardEndTheSlotThatReallyEnded)
{
    ParisClock paris;
    Active f;
    f.programmeOnly({1, 3});
    const QDate day(2026, 3, 29);   // 02:00 CET becomes 03:00 CEST
    const int from = f.mark();
    for (const QTime utc : {QTime(0, 59, 50), QTime(1, 0, 0), QTime(1, 0, 30)})
        f.tickAt(ParisClock::at(day, utc.hour(), utc.minute(), utc.second()));
    f.rec().requestStop(f.firstRecorder());

    EXPECT_EQ(f.files(), (QStringList{"Korvanel01_29-03-2026_01h59m50s-03h00m00s.mp3",
                                      "Korvanel01_29-03-2026_03h00m00s-03h00m30s.mp3"}));
    expectStopsAfterStarts(f.folder, f.files());
    const QStringList lines = f.lines(from);
    EXPECT_EQ(containing(lines, "Arrêt enregistrement tranche horaire"),
              (QStringList{"[-] Arrêt enregistrement tranche horaire 01h-02h...",
                           "[-] Arrêt enregistrement tranche horaire 03h-04h..."}));
    EXPECT_EQ(containing(lines, "Démarrage enregistrement tranche horaire"),
              (QStringList{"[-] Démarrage enregistrement tranche horaire 01h-02h...",
                           "[-] Démarrage enregistrement tranche horaire 03h-04h..."}));
}

namespace {
struct ClockJumpCase {
    const char *name;
    QDateTime setTo;          // where the wall clock is set a second after 11:15:13 on the 14th
    const char *moved;        // the move the journal tells, in seconds; "" when none
    QStringList files;        // after the operator's stop 6 s later
};
void PrintTo(const ClockJumpCase &c, std::ostream *os) { *os << c.name; }
class ClockJump : public testing::TestWithParam<ClockJumpCase> {};

QDateTime march(int day, int h, int m, int s) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }
} // namespace

// Catches a wall clock set while recording that gives a name stopping before it starts, a stop
// without its date, or a file of one day receiving the audio of another (a jump of whole days has
// no hour change); a split that loses the stream; a step of a few seconds taken for a jump.
TEST_P(ClockJump, TheFileKeepsItsRealTimesAndTheNextOneTakesTheNewTime)
{
    const ClockJumpCase &c = GetParam();
    Active f;
    f.programmeOnly({10, 11, 12});
    f.tickAt(march(14, 11, 14, 39));
    f.tickAt(march(14, 11, 15, 13));
    f.engine->calls.clear();
    f.clock.advanceMs(1000);
    f.clock.jumpTo(c.setTo);
    f.app->tick().superviseAll();
    const bool split = c.files.size() > 1;
    EXPECT_EQ(f.engine->calls.contains("SetNextStartJoinsPrevious(1)"), split);
    EXPECT_EQ(f.firstRecorder().run.recording(), true);
    f.clock.set(c.setTo.addSecs(6));
    f.rec().requestStop(f.firstRecorder());
    EXPECT_EQ(f.files(), c.files);
    expectStopsAfterStarts(f.folder, f.files());
    const QStringList told = containing(f.lines(), "Horloge du système déplacée de");
    EXPECT_EQ(told, split ? QStringList{QStringLiteral("[Avertissement] Horloge du système déplacée de %1 s : tout enregistrement "
                                                       "en cours continue dans un nouveau fichier.").arg(c.moved)}
                          : QStringList());
}
INSTANTIATE_TEST_SUITE_P(
    WallClockSet, ClockJump,
    testing::Values(
        ClockJumpCase{"backOneHour", march(14, 10, 15, 14), "-3600",
                      {"Korvanel01_14-03-2024_10h15m14s-10h15m20s.mp3", "Korvanel01_14-03-2024_11h14m39s-11h15m14s.mp3"}},
        ClockJumpCase{"backTwoDays", march(12, 11, 15, 14), "-172800",
                      {"Korvanel01_12-03-2024_11h15m14s-11h15m20s.mp3", "Korvanel01_14-03-2024_11h14m39s-11h15m14s.mp3"}},
        ClockJumpCase{"forwardOneDay", march(15, 11, 15, 14), "+86400",
                      {"Korvanel01_14-03-2024_11h14m39s-11h15m14s.mp3", "Korvanel01_15-03-2024_11h15m14s-11h15m20s.mp3"}},
        ClockJumpCase{"forwardOneHour", march(14, 12, 15, 14), "+3600",
                      {"Korvanel01_14-03-2024_11h14m39s-11h15m14s.mp3", "Korvanel01_14-03-2024_12h15m14s-12h15m20s.mp3"}},
        ClockJumpCase{"forwardThreeSecondsIsKeptTime", march(14, 11, 15, 17), "",
                      {"Korvanel01_14-03-2024_11h14m39s-11h15m23s.mp3"}}),
    [](const testing::TestParamInfo<ClockJumpCase> &info) { return std::string(info.param.name); });

namespace {
// Overlapping hour splits of 5 s, with a command for each finished file; recording since 13:20.
struct Overlapping : Active {
    Overlapping()
    {
        app->userPrefs().AudioFileOverlapSeconds = 5;
        app->userPrefs().AudioFileDoneCommand = "true";
        programmeOnly({13, 14});
        tickAt(at(13, 20, 0));
    }
    QStringList handedOver() const { return containing(lines(), "Commande de fin de fichier lancée"); }
    QString slotFile(const char *slot) const { return folder + "Korvanel01_05-03-2024_" + slot + ".mp3"; }
};
} // namespace

// Catches the file of an hour split renamed or handed to the finished-file command while its tail
// is still being written (the command would copy half a file, the rename would move it under the
// engine), a tail never named, a name that does not show where the file really ends, and a plain
// stop of the operator that overlaps.
TEST(Overlap, TheSplitFileIsNamedAndHandedOverOnceItsTailHasEnded)
{
    Overlapping f;
    EXPECT_TRUE(f.engine->calls.contains("SetSplitOverlap(5)"));
    f.tickAt(f.at(14, 0, 0));
    EXPECT_TRUE(f.engine->calls.contains("SetNextStopSplits(1)"));
    EXPECT_EQ(f.firstRecorder().run.TailFile.FileName, f.slotFile("13h-14h"));
    for (int s = 1; s <= 9; ++s)
        f.tickAt(f.at(14, 0, s));   // the engine is still writing the tail
    EXPECT_TRUE(f.files().contains("Korvanel01_05-03-2024_13h-14h.mp3"));
    EXPECT_TRUE(f.handedOver().isEmpty());

    f.engine->tailOpen = false;
    f.tickAt(f.at(14, 0, 10));
    const QString named = f.slotFile("13h20m00s-14h00m05s");
    EXPECT_EQ(f.files(), (QStringList{"Korvanel01_05-03-2024_13h20m00s-14h00m05s.mp3", "Korvanel01_05-03-2024_14h-15h.mp3"}));
    EXPECT_EQ(f.handedOver(), QStringList{"[-] Commande de fin de fichier lancée : true \"" + named + "\""});
    EXPECT_TRUE(f.firstRecorder().run.TailFile.FileName.isEmpty());
    EXPECT_TRUE(f.firstRecorder().run.recording());

    f.engine->calls.clear();
    f.tickAt(f.at(14, 30, 0));
    f.rec().stopRecording(f.firstRecorder());   // the operator's stop ends the file there
    EXPECT_TRUE(f.engine->calls.contains("SetNextStopSplits(0)"));
    EXPECT_TRUE(f.files().contains("Korvanel01_05-03-2024_14h00m00s-14h30m00s.mp3"));
    EXPECT_TRUE(f.firstRecorder().run.TailFile.FileName.isEmpty());
}

namespace {
struct TailCut {
    const char *what;
    bool nextHourProgrammed;
    std::function<void(Overlapping &)> cut;
    const char *oldFileName;
    bool closeTailCalled;   // no later stop closed it
};
class OverlapCut : public testing::TestWithParam<TailCut> {};
void PrintTo(const TailCut &c, std::ostream *os) { *os << c.what; }
} // namespace

// Catches a tail left open, or its file left under its working name, when the recorder is
// deactivated (also by the program closing) during the overlap, with or without a file after the
// split, and a tail that the engine never ends (an input lost during it) holding the file forever.
TEST_P(OverlapCut, TheTailEndsAtOnceAndTheFileIsNamed)
{
    const TailCut c = GetParam();
    Overlapping f;
    if (!c.nextHourProgrammed)
        f.programmeOnly({13});
    f.tickAt(f.at(14, 0, 0));
    ASSERT_FALSE(f.firstRecorder().run.TailFile.FileName.isEmpty());
    c.cut(f);
    EXPECT_EQ(f.engineCalls("CloseTail"), c.closeTailCalled ? 1 : 0);
    EXPECT_FALSE(f.engine->tailOpen);
    EXPECT_TRUE(f.firstRecorder().run.TailFile.FileName.isEmpty());
    EXPECT_TRUE(f.files().contains(c.oldFileName)) << f.files().join(", ").toStdString();
    EXPECT_EQ(containing(f.handedOver(), c.oldFileName).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, OverlapCut,
    testing::Values(
        TailCut{"deactivatedWhileRecording", true, [](Overlapping &f) { f.clock.set(f.at(14, 0, 2)); f.rec().deactivate(f.firstRecorder()); },
                "Korvanel01_05-03-2024_13h20m00s-14h00m02s.mp3", false},
        TailCut{"deactivatedWithNoFileAfter", false, [](Overlapping &f) { f.clock.set(f.at(14, 0, 2)); f.rec().deactivate(f.firstRecorder()); },
                "Korvanel01_05-03-2024_13h20m00s-14h00m02s.mp3", true},
        TailCut{"programClosed", true, [](Overlapping &f) { f.clock.set(f.at(14, 0, 3)); f.app->lifecycle().confirmClose(false); },
                "Korvanel01_05-03-2024_13h20m00s-14h00m03s.mp3", false},
        TailCut{"neverEndedByTheEngine", true, [](Overlapping &f) { for (int s = 1; s <= 16; ++s) f.tickAt(f.at(14, 0, s)); },
                "Korvanel01_05-03-2024_13h20m00s-14h00m05s.mp3", true}),
    [](const auto &info) { return std::string(info.param.what); });

// Catches a finished file whose loudness is not journaled, journaled under the name it was recorded
// as rather than its final one, or with a point for a decimal separator; a file off the target
// that gives no warning, or one within the tolerance or with the check off that gives one.
TEST(Loudness, AFinishedFileJournalsItsFiguresAndAWarningOffTarget)
{
    struct Case {
        bool check;
        double integrated;
        bool warned;
    };
    for (const Case c : {Case{false, -16.0, false}, Case{true, -23.6, false}, Case{true, -16.04, true}, Case{true, -31.0, true}}) {
        Active f;
        f.app->userPrefs().LoudnessCheck = c.check;
        f.app->userPrefs().LoudnessTarget = -23;
        f.app->userPrefs().LoudnessTolerance = 1;
        f.programmeOnly({14});
        f.tickAt(f.at(14, 0, 3));
        const QString recorded = f.firstRecorder().run.OutputFileName;
        f.engine->loudness[recorded] = {true, c.integrated, 5.24, -1.26, -14.0, -15.0};
        const int from = f.mark();
        f.rec().requestStop(f.firstRecorder());
        const QStringList figures = containing(f.lines(from), "Sonie du fichier");
        ASSERT_FALSE(figures.isEmpty());
        const QStringList files = QDir(f.folder).entryList({"Korvanel01_05-03-2024_14h*"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        const QString finalName = files[0];
        EXPECT_EQ(figures[0], QStringLiteral("[-] Sonie du fichier \"%1\" : %2 LUFS, plage 5,2 LU, crête vraie -1,3 dBTP.")
                                  .arg(finalName, QLocale(QLocale::French).toString(c.integrated, 'f', 1)));
        EXPECT_NE(finalName, QFileInfo(recorded).fileName());   // renamed at its end, under the hour
        EXPECT_EQ(containing(f.lines(from), "hors de la cible").size(), c.warned ? 1 : 0) << c.integrated;
    }
}
