// The start-up sequence, the close sequence and the detection of an incorrect shutdown.
#include "AppFixture.h"
#include "common/Version.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "common/IniFile.h"
#include "prefs/UserPrefsStore.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
QString iniValue(const AppFixture &f, const QString &section, const QString &key)
{
    return IniFile(f.iniPath()).readString(section, key, "<absent>");
}
}

// Catches steps run out of order: windows after the paths, the journal shown last, the welcome
// event after the automatic restart and the splash closed at the very end.
TEST(Startup, RunsItsStepsInOrder)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    const QStringList &calls = f.shell.calls;
    ASSERT_GE(calls.size(), 6);
    EXPECT_EQ(calls.mid(0, 3), (QStringList{"splashCreate", "splashShow", "createWindows"}));
    const auto at = [&](const QString &c) { return calls.indexOf(c); };
    EXPECT_LT(at("splash:Création moteur audio d'enregistrement"), at("splash:Analyse système multimédia..."));
    EXPECT_LT(at("splash:Analyse système multimédia..."), at("showJournalWindow"));
    EXPECT_LT(at("showJournalWindow"), at("placement:0,0"));
    EXPECT_EQ(calls.last(), "splashClose");
    EXPECT_TRUE(f.journalTexts().last().endsWith("[-] Bienvenue !"));
    EXPECT_FALSE(f.app->state().AppStarting);
    EXPECT_EQ(f.app->view().get().caption, "Korvanel - " + mainVersion());
    EXPECT_TRUE(f.engine && f.engine->streamEnabled);
}

// Catches a settings file left without its markers or readable by other users (it holds the
// SMTP password).
TEST(Startup, MarksTheSettingsFileWhileRunning)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_EQ(iniValue(f, "System", "IniWriteTest"), "OK");
    EXPECT_EQ(iniValue(f, "System", "ClosedOK"), "0");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f.iniPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(QFileInfo(f.home() + "Audio").isDir());
    EXPECT_TRUE(QFileInfo(f.home() + "Log").isDir());
}

// Catches a start-up that goes on without a capture engine instead of ending with its message.
TEST(Startup, EndsWhenTheCaptureEngineCannotBeCreated)
{
    AppFixture f({}, true);
    EXPECT_EQ(f.app->lifecycle().start(), 1);
    ASSERT_EQ(f.dialogs.messages.size(), 2);
    EXPECT_TRUE(f.dialogs.messages[0].startsWith("Erreur détectée lors de la création du moteur d'enregistrement #1\r"));
    EXPECT_EQ(f.dialogs.messages[1], "le serveur de capture ne répond pas");
    EXPECT_FALSE(f.journalContains("Bienvenue !"));
}

// Catches a missed or spurious "incorrect shutdown" error: never on a first start, never after a
// normal close, always after a run that ended without one.
TEST(Startup, DetectsAnIncorrectShutdown)
{
    const QString error = "[Erreur] Démarrage application - Détection Arrêt incorrect machine !";
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_FALSE(f.journalContains(error));
    ASSERT_TRUE(f.app->lifecycle().requestClose());
    EXPECT_EQ(iniValue(f, "System", "ClosedOK"), "1");

    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_FALSE(f.journalContains(error));
    // This run is killed: no close sequence.

    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(f.journalContains(error));
}

// Catches a restart after a crash whose recording waits for the splash's pauses (seconds of audio
// lost at every power cut), pauses skipped in an ordinary start, and hurried pauses left behind.
TEST(Startup, ARestartAfterACrashWithTheRecorderActiveMakesNoPause)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_GT(f.splashPauses.totalMs, 0);
    f.app->userPrefs().AppStartDoStartRec = true;
    ASSERT_TRUE(f.app->lifecycle().requestClose());
    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    f.app->recorder().switchPower(f.firstRecorder(), true);
    ASSERT_TRUE(f.firstRecorder().run.active());
    // This run is killed: no close sequence.
    f.restart();
    f.splashPauses.totalMs = 0;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(f.firstRecorder().run.active());
    EXPECT_EQ(f.splashPauses.totalMs, 0);
    EXPECT_FALSE(f.splashPauses.hurried());
    EXPECT_TRUE(f.journalContains("Détection Arrêt incorrect machine !"));
}

// Catches a close that runs while the program is starting (before the settings are loaded it would
// save defaults over them): the request is held, nothing is written, and it is honoured afterwards.
TEST(CloseSequence, AskedWhileStartingIsHeldThenHonoured)
{
    AppFixture f;
    f.app->state().AppStarting = true;
    EXPECT_FALSE(f.app->lifecycle().requestClose(false));
    EXPECT_TRUE(f.app->lifecycle().closeHeld());
    EXPECT_FALSE(f.app->state().AppClosing);
    EXPECT_FALSE(QFile::exists(f.iniPath()));
    f.app->state().AppStarting = false;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(f.app->lifecycle().requestClose(false));
    EXPECT_FALSE(f.app->lifecycle().closeHeld());
}

// Catches a lock that still saves or closes, and a locked close that shows nothing to the operator.
TEST(CloseSequence, LockRefusesAndSavesNothing)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    f.app->userPrefs().appCloseForbidden = true;
    const QByteArray before = [&] { QFile file(f.iniPath()); file.open(QIODevice::ReadOnly); return file.readAll(); }();
    EXPECT_FALSE(f.app->lifecycle().requestClose());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages[0].startsWith("L'application Korvanel a été intentionnellement verrouillée"));
    EXPECT_FALSE(f.app->state().AppClosing);
    QFile file(f.iniPath());
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), before);
}

// Catches a Cancel that still stops the recording, and a Yes that closes without stopping it.
TEST(CloseSequence, RecordingIsConfirmedBeforeClosing)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    Recorder &k = f.firstRecorder();
    k.run.activate();
    k.run.startRecording();
    f.engine->calls.clear();

    f.dialogs.confirmAnswer = Dialogs::Answer::Cancel;
    EXPECT_FALSE(f.app->lifecycle().requestClose());
    EXPECT_EQ(f.dialogs.questions.value(0), "Arrêter l'enregistrement actuellement en cours, et quitter l'application ?");
    EXPECT_TRUE(k.run.recording());
    EXPECT_FALSE(f.app->state().AppClosing);
    EXPECT_FALSE(f.engine->calls.contains("StopRecord"));

    f.dialogs.confirmAnswer = Dialogs::Answer::Yes;
    EXPECT_TRUE(f.app->lifecycle().requestClose());
    EXPECT_TRUE(f.engine->calls.contains("StopRecord"));
    EXPECT_FALSE(k.run.recording() || k.run.active());
    EXPECT_EQ(iniValue(f, "System", "ClosedOK"), "1");
    EXPECT_EQ(iniValue(f, "Rec1", "ActiveOnAppStart"), "0");
}

// Catches a signal-driven close that waits for an answer nobody can give.
TEST(CloseSequence, UnattendedCloseCountsAsYes)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    f.firstRecorder().run.activate();
    f.firstRecorder().run.startRecording();
    f.dialogs.confirmAnswer = Dialogs::Answer::Cancel;
    EXPECT_TRUE(f.app->lifecycle().requestClose(false));
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_FALSE(f.firstRecorder().run.recording());
}

// Catches a read-only settings file that gets written anyway, or whose warning is not journaled.
TEST(Startup, ReadOnlySettingsFileIsNeverWritten)
{
    AppFixture f;
    {
        QFile file(f.iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[System]\nAppDebug=0\n");
    }
    QFile::setPermissions(f.iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(f.journalContains("[Avertissement] Fichier Korvanel.ini en lecture seule."));
    EXPECT_FALSE(f.app->userPrefs().IniWritable);
    EXPECT_TRUE(f.app->lifecycle().requestClose());
    QFile file(f.iniPath());
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), "[System]\nAppDebug=0\n");
}

// Catches an exception hook that drops the message or shows a dialog instead of journaling.
TEST(Startup, ExceptionsReachingTheLoopAreJournaled)
{
    AppFixture f;
    f.app->lifecycle().reportException("division par zéro");
    EXPECT_TRUE(f.journalTexts().last().endsWith("[Erreur] Erreur Windows : division par zéro"));
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

// Catches placements saved for a window that does not exist, which the next start would take for
// a saved placement instead of the default one.
TEST(CloseSequence, PlacementsOfTheWindowsThatExist)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    WindowPlacement main;
    main.rect = QRect(10, 20, 700, 300);
    f.app->lifecycle().saveWindowPlacements(main, WindowPlacement{}, 180);
    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(f.shell.calls.contains("placement:1,0"));
    EXPECT_EQ(iniValue(f, "fmLog", "pnlLogHeight"), "180");
    EXPECT_EQ(f.app->prefs().readPlacement(f.iniPath(), "fmMain").rect, main.rect);
}
