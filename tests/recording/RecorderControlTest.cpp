// Activation, deactivation, stop, pause and resume of the recorder: their journal lines in order,
// the panel's status looks and the restart flag in the settings file.
#include "RecordingFixture.h"
#include "common/IniFile.h"

#include <QFileInfo>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {
QString activeOnAppStart(const RecordingFixture &f)
{
    return IniFile(f.iniPath()).readString("Rec1", "ActiveOnAppStart", "<absent>");
}

// A recorder named "Studio" so every line must carry its prefix.
struct Named : RecordingFixture {
    Named()
    {
        app->userPrefs().KorvanelNameShowName = true;
        app->recorder().setName(firstRecorder(), "Studio");
        app->userPrefs().AudioFileAutoSplit = true;
        app->userPrefs().LogInsertEventsToLogTable = true;
        firstRecorder().run.InputDeviceOK = true;
    }
};
} // namespace

// Catches activation lines missing, out of order or without the recorder's prefix, and a recorder
// that is not left waiting (flags, look, actions, title).
TEST(Activation, JournalsItsLinesInOrderAndWaits)
{
    Named f;
    f.app->userPrefs().LogInsertEventsToLogTable = false;
    f.firstRecorder().run.Audio.LineIndex = 0;
    const int from = f.mark();
    f.rec().activate(f.firstRecorder());

    const QString format = f.app->view().get().recorders[0].formats.value(f.app->view().get().recorders[0].formatIndex) + ", "
                           + f.app->view().get().recorders[0].params.value(f.app->view().get().recorders[0].paramsIndex);
    EXPECT_EQ(f.lines(from), (QStringList{
                                 "[-] Studio - Activation enregistreur...",
                                 "[-] Studio - Interface audio = Entrée ligne",
                                 "[-] Studio - Entrée audio = " + f.engine->devices[0].lines.value(f.engine->lineIndex),
                                 "[-] Studio - Format audio = " + format,
                                 "[-] Studio - Enregistreur activé.",
                                 "[-] Studio - Découpage automatique des fichiers audio activé.",
                                 "[Avertissement] Désactivation de l'insertion des évenements dans le tableau des évenements !",
                             }));
    const Recorder &k = f.firstRecorder();
    EXPECT_TRUE(k.run.active());
    EXPECT_TRUE(k.run.CanRecord);
    EXPECT_FALSE(k.run.StopRequest);
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Waiting));
    EXPECT_FALSE(f.app->view().get().recorders[0].startEnabled);
    EXPECT_TRUE(f.app->view().get().recorders[0].stopEnabled);
    EXPECT_EQ(f.app->view().get().appTitle, "Korvanel (Activé)");
}

// Catches a deactivation that leaves the file open, journals its steps out of order, forgets the
// rename, or leaves the recorder looking active.
TEST(Activation, DeactivationWhileRecordingStopsRenamesAndJournalsInOrder)
{
    Named f;
    f.rec().activate(f.firstRecorder());
    f.tickAt(f.at(14, 10, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    f.clock.set(f.at(14, 20, 30));
    f.app->view().levels(1).chartShown = true;
    f.app->presenter().refreshLevels(f.firstRecorder());
    ASSERT_FALSE(f.app->view().get().recorders[0].seriesLeft.isEmpty());
    const int from = f.mark();
    f.rec().requestStop(f.firstRecorder());

    EXPECT_EQ(f.lines(from), (QStringList{
                                 "[-] Studio - Désactivation enregistreur...",
                                 "[-] Studio - Arrêt enregistrement tranche horaire 14h-15h...",
                                 "[-] Studio - Enregistrement arrêté.",
                                 "[-] Studio - Renommage fichier \"Korvanel01_05-03-2024_14h-15h.mp3\" en "
                                 "\"Korvanel01_05-03-2024_14h10m00s-14h20m30s.mp3\"...",
                                 "[-] Studio - Renommage effectué avec succès.",
                                 "[-] Studio - Enregistreur désactivé.",
                             }));
    const Recorder &k = f.firstRecorder();
    EXPECT_FALSE(k.run.active());
    EXPECT_FALSE(k.run.recording());
    EXPECT_TRUE(k.run.StopRequest);
    EXPECT_FALSE(f.engine->recording);
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_14h10m00s-14h20m30s.mp3"});
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Inactive));
    EXPECT_EQ(f.app->view().get().recorders[0].elapsed, "--:--:--");
    EXPECT_FALSE(f.app->view().get().recorders[0].activeButtonOn);
    EXPECT_EQ(f.app->view().get().appTitle, "Korvanel");
    EXPECT_TRUE(f.app->view().get().recorders[0].seriesLeft.isEmpty());   // the level chart is emptied
    EXPECT_TRUE(f.app->view().get().recorders[0].seriesRight.isEmpty());
}

// Catches an activation that cannot take reported as a success: a recorder without an engine made
// active (it could never record), or one already recording shown as waiting again. The recorder
// stays as it was, the journal says the activation failed, and no restart flag is written.
TEST(Activation, AnActivationThatCannotTakeLeavesTheRecorderAsItWas)
{
    struct Case {
        const char *what;
        std::function<void(Named &)> before;
        bool activeAfter;
        RecordingStatus statusAfter;
        const char *flagAfter;
    };
    const std::vector<Case> cases = {
        {"no engine", [](Named &f) { f.firstRecorder().setEngine(nullptr); }, false, RecordingStatus::Inactive,
         "<absent>"},
        {"already recording",
         [](Named &f) {
             f.rec().activate(f.firstRecorder());
             f.tickAt(f.at(14, 10, 0));
             ASSERT_TRUE(f.firstRecorder().run.recording());
         },
         true, RecordingStatus::Recording, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Named f;
        f.app->userPrefs().AppStartDoStartRec = true;
        c.before(f);
        const int from = f.mark();
        f.rec().switchPower(f.firstRecorder(), true);
        const QStringList lines = f.lines(from);
        EXPECT_EQ(lines.value(lines.size() - 1), "[Erreur] Studio - Erreur détectée durant le processus d'activation.")
            << lines.join('\n').toStdString();
        EXPECT_FALSE(lines.contains("[-] Studio - Enregistreur activé."));
        EXPECT_EQ(f.firstRecorder().run.active(), c.activeAfter);
        EXPECT_EQ(f.firstRecorder().run.Status, c.statusAfter);
        EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(c.statusAfter));
        EXPECT_EQ(activeOnAppStart(f), c.flagAfter);
    }
}

// Catches the restart flag not following AppStartDoStartRec, or left True by a deactivation.
TEST(Activation, WritesTheRestartFlag)
{
    for (bool startRec : {false, true}) {
        Named f;
        f.app->userPrefs().AppStartDoStartRec = startRec;
        f.rec().activate(f.firstRecorder());
        EXPECT_EQ(activeOnAppStart(f), startRec ? "1" : "0") << startRec;
        f.rec().deactivate(f.firstRecorder());
        EXPECT_EQ(activeOnAppStart(f), "0");
    }
}

// Catches the power button activating with a refused device, and the start action refusing to.
TEST(Activation, ButtonRefusesARefusedDeviceButTheActionDoesNot)
{
    Named f;
    f.firstRecorder().run.InputDeviceOK = false;
    f.app->view().update([](MainView &v) { v.recorders[0].activeButtonOn = true; });
    const int from = f.mark();
    f.rec().switchPower(f.firstRecorder(), true);
    EXPECT_EQ(f.lines(from), QStringList{"[Erreur] Studio - Interface d'entrée audio sélectionnée non acceptée Entrée ligne) !"});
    EXPECT_FALSE(f.firstRecorder().run.active());
    EXPECT_FALSE(f.app->view().get().recorders[0].activeButtonOn);

    f.rec().requestStart(f.firstRecorder());
    EXPECT_TRUE(f.firstRecorder().run.active());
    EXPECT_TRUE(f.app->view().get().recorders[0].activeButtonOn);
}

// Catches the button path not creating a missing destination folder before it activates.
TEST(Activation, ButtonCreatesTheDestinationFolder)
{
    Named f;
    f.firstRecorder().settings.OutputDir = f.home() + "a/b/c/";
    f.rec().switchPower(f.firstRecorder(), true);
    EXPECT_TRUE(f.firstRecorder().run.active());
    EXPECT_TRUE(QFileInfo(f.home() + "a/b/c").isDir());
    f.rec().switchPower(f.firstRecorder(), false);
    EXPECT_FALSE(f.firstRecorder().run.active());
}

// Catches an open silence fault left open, with its duration still counting, after deactivation.
TEST(Activation, DeactivationEndsOpenSilenceFaults)
{
    Named f;
    f.rec().activate(f.firstRecorder());
    SilenceWatch &s = f.firstRecorder().run.Faults.DetectSilence;
    s.FaultLeft = true;
    s.DurationLeft = 42;
    s.DurationRight = 3;
    f.clock.set(f.at(15, 0, 0));
    f.rec().deactivate(f.firstRecorder());
    EXPECT_FALSE(s.FaultLeft);
    EXPECT_EQ(s.DurationLeft, 0);
    EXPECT_EQ(s.DurationRight, 0);
    EXPECT_EQ(toQDateTime(s.DTEndLeft).time().hour(), 15);
}

// Catches an operator's stop applied in the middle of a start: the recorder switched off while the
// start goes on, leaving a recording that nothing stops and a file that never gets its final name.
// The stop waits for the start, then ends the file as any stop does.
TEST(Activation, AnOperatorStopDuringAStartIsAppliedAfterIt)
{
    Named f;
    f.rec().activate(f.firstRecorder());
    bool clicked = false, activeRightAfterTheClick = false;
    f.engine->onCall = [&](const QString &name) {
        if (name != "StartRecord" || clicked)
            return;
        clicked = true;
        f.rec().requestStop(f.firstRecorder());
        activeRightAfterTheClick = f.firstRecorder().run.active();
    };
    const int from = f.mark();
    f.tickAt(f.at(14, 10, 0));
    f.engine->onCall = nullptr;

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(activeRightAfterTheClick);
    const QStringList lines = f.lines(from);
    const qsizetype recording = lines.indexOf("[-] Studio - Enregistrement en cours.");
    ASSERT_GE(recording, 0);
    EXPECT_EQ(lines.mid(recording), (QStringList{
                                         "[-] Studio - Enregistrement en cours.",
                                         "[-] Studio - Désactivation enregistreur...",
                                         "[-] Studio - Arrêt enregistrement tranche horaire 14h-15h...",
                                         "[-] Studio - Enregistrement arrêté.",
                                         "[-] Studio - Renommage fichier \"Korvanel01_05-03-2024_14h-15h.mp3\" en "
                                         "\"Korvanel01_05-03-2024_14h10m00s-14h10m00s.mp3\"...",
                                         "[-] Studio - Renommage effectué avec succès.",
                                         "[-] Studio - Enregistreur désactivé.",
                                     }))
        << lines.join('\n').toStdString();
    const Recorder &k = f.firstRecorder();
    EXPECT_FALSE(k.run.active());
    EXPECT_FALSE(k.run.recording());
    EXPECT_FALSE(f.engine->recording);
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_14h10m00s-14h10m00s.mp3"});
}

// Catches a failed stop that leaves the recorder half-stopped: the engine is stopped whatever the
// stop says, so the recorder must no longer count as recording, the failure must reach the journal
// (also as the engine's write error), and the recording must go on at the next tick where the slot
// is still programmed. One case per place a stop can fail.
TEST(RecStop, AFailedStopIsJournaledAndRecordingGoesOn)
{
    enum class Where { StartUpWriteTest, HourSplit, Deactivation };
    for (const Where where : {Where::StartUpWriteTest, Where::HourSplit, Where::Deactivation}) {
        Named f;
        const auto fail = [&f] { f.engine->failing.insert("StopRecord"); };
        const auto heal = [&f] { f.engine->failing.remove("StopRecord"); };
        int from = f.mark();
        if (where == Where::StartUpWriteTest) {
            f.app->userPrefs().AppStartDoWriteTest = true;
            fail();
            f.app->recorder().writeTestFiles();
            heal();
            EXPECT_TRUE(f.lines(from).contains("[Erreur] Studio - Erreur détectée lors du test d'écriture du fichier Enr01_Test.wav !"));
            EXPECT_FALSE(f.engine->recording);
            f.rec().activate(f.firstRecorder());
            f.tickAt(f.at(14, 10, 0));
            EXPECT_TRUE(f.engine->recording);
            EXPECT_TRUE(f.firstRecorder().run.recording());
            continue;
        }
        f.rec().activate(f.firstRecorder());
        f.tickAt(f.at(14, 10, 0));
        ASSERT_TRUE(f.firstRecorder().run.recording());
        fail();
        from = f.mark();
        if (where == Where::HourSplit) {
            f.clock.set(f.at(15, 0, 0));
            f.engine->calls.clear();
            f.app->tick().superviseAll();
            const QStringList lines = f.lines(from);
            EXPECT_TRUE(lines.contains("[Erreur] Studio - Erreur détectée lors de l'arrêt de l'enregistrement : échec simulé de StopRecord"))
                << lines.join('\n').toStdString();
            EXPECT_TRUE(lines.contains("[-] Studio - Démarrage enregistrement tranche horaire 15h-16h..."));
            EXPECT_TRUE(f.engine->recording);
            EXPECT_TRUE(f.firstRecorder().run.recording());
            EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Recording));
            from = f.mark();
            f.tickAt(f.at(15, 0, 1));
            EXPECT_TRUE(f.lines(from).contains("[Erreur] Studio - échec simulé de StopRecord"));
        } else {
            f.rec().deactivate(f.firstRecorder());
            const QStringList lines = f.lines(from);
            EXPECT_TRUE(lines.contains("[Erreur] Studio - Erreur détectée lors de l'arrêt de l'enregistrement : échec simulé de StopRecord"));
            EXPECT_EQ(lines.last(), "[Erreur] Studio - Erreur détectée durant le processus de désactivation.");
            EXPECT_FALSE(f.firstRecorder().run.active());
            EXPECT_FALSE(f.firstRecorder().run.recording());
            EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Inactive));
            EXPECT_EQ(activeOnAppStart(f), "0");
        }
        EXPECT_FALSE(f.firstRecorder().run.RecFileChangeInProgress);
        heal();
    }
}

// Catches pause and resume that skip the engine, keep the wrong look, or journal the wrong kind.
TEST(RecStop, PauseAndResume)
{
    Named f;
    f.rec().activate(f.firstRecorder());
    f.tickAt(f.at(14, 10, 0));
    int from = f.mark();
    f.rec().pause(f.firstRecorder());
    EXPECT_EQ(f.lines(from), QStringList{"[Erreur] Studio - Mise en pause de l'enregistrement en cours..."});
    EXPECT_TRUE(f.engine->paused);
    EXPECT_TRUE(f.firstRecorder().run.paused());
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Stopped));

    from = f.mark();
    f.rec().resume(f.firstRecorder());
    EXPECT_EQ(f.lines(from), QStringList{"[-] Studio - Reprise de l'enregistrement en cours."});
    EXPECT_FALSE(f.engine->paused);
    EXPECT_FALSE(f.firstRecorder().run.paused());
    EXPECT_EQ(f.app->view().get().recorders[0].status, MainPresenter::statusLook(RecordingStatus::Recording));

    f.engine->failing.insert("ResumeRecord");
    f.rec().pause(f.firstRecorder());
    from = f.mark();
    f.rec().resume(f.firstRecorder());
    EXPECT_EQ(f.lines(from).last(), "[Erreur] Studio - Erreur détectée lors de la reprise de l'enregistrement en cours !");
    EXPECT_TRUE(f.firstRecorder().run.paused());
}
