// The one-second supervision step: the hour change and its offset, the hourly and midnight steps,
// and a recorder left alone when inactive or being deactivated.
#include "RecordingFixture.h"
#include "journal/Journal.h"

#include <gtest/gtest.h>

namespace {
struct Ticking : RecordingFixture {
    Ticking()
    {
        app->userPrefs().AudioFileAutoSplit = true;
        firstRecorder().run.InputDeviceOK = true;
        rec().activate(firstRecorder());
    }
    bool changeJournaled(int from, const QString &change) const
    {
        return lines(from).contains("[-] Détection changement d'heure [" + change + "]...");
    }
};

struct OffsetCase {
    int offset;
    int firstSecondTaken;
};
class HourChangeOffset : public testing::TestWithParam<OffsetCase> {};
} // namespace

// Catches an offset ignored or applied in the wrong direction, and a split where the next file
// does not start in the very tick that closed the previous one.
TEST_P(HourChangeOffset, TakesTheChangeAtTheOffsetAndSplitsInOneTick)
{
    const OffsetCase c = GetParam();
    Ticking f;
    f.app->userPrefs().OffsetHourChangeDetect = quint8(c.offset);
    f.programmeOnly({13, 14});
    f.tickAt(f.at(13, 30, 30));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    const int from = f.mark();
    for (int s = 0; s <= 12; ++s) {
        const int startsBefore = f.engineCalls("StartRecord");
        f.tickAt(f.at(14, 0, s));
        const bool taken = f.changeJournaled(from, "13h -> 14h");
        EXPECT_EQ(taken, s >= c.firstSecondTaken) << "second " << s;
        if (s == c.firstSecondTaken) {
            EXPECT_EQ(f.engineCalls("StopRecord"), 1);
            EXPECT_EQ(f.engineCalls("StartRecord"), startsBefore + 1);
            EXPECT_TRUE(f.firstRecorder().run.recording());
            EXPECT_EQ(f.firstRecorder().run.OutputFileName, f.folder + "Korvanel01_05-03-2024_14h-15h.mp3");
        }
    }
    EXPECT_EQ(f.lines(from).filter("Détection changement").size(), 1);
    EXPECT_EQ(f.files().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Offsets, HourChangeOffset, testing::Values(OffsetCase{0, 0}, OffsetCase{5, 5}, OffsetCase{10, 10}));

// Catches a large offset that names the first slot "??h-??h" (the first hour of an activation waited
// for the offset) or the previous hour (a recorder re-activated after the hour turned), and a file
// started in the new hour split again when the delayed change is taken.
TEST(HourChange, ALargeOffsetNamesTheSlotInForceAndDoesNotSplitANewFile)
{
    for (const int previousHour : {24, 13}) {   // first activation; re-activation after 13h
        Ticking f;
        f.app->userPrefs().OffsetHourChangeDetect = 59;
        f.firstRecorder().run.OldHour = f.firstRecorder().run.ActualHour = quint8(previousHour);
        f.programmeOnly({13, 14});
        const int from = f.mark();
        f.tickAt(f.at(14, 0, 40));
        ASSERT_TRUE(f.firstRecorder().run.recording());
        for (int s = 41; s <= 59; ++s)
            f.tickAt(f.at(14, 0, s));
        const QStringList lines = f.lines(from);
        EXPECT_TRUE(lines.contains("[-] Démarrage enregistrement tranche horaire 14h-15h...")) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("??h").isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(f.engineCalls("StopRecord"), 0) << previousHour;
        EXPECT_EQ(f.engineCalls("StartRecord"), 1) << previousHour;
        EXPECT_EQ(f.files().size(), 1);
    }
}

// Catches a detection that fires within the offset, forgets to clear the error count, or fires
// again within the same hour.
TEST(HourChange, DetectionHonoursTheOffsetAndClearsTheErrorCount)
{
    Ticking f;
    Recorder &k = f.firstRecorder();
    f.app->userPrefs().OffsetHourChangeDetect = 10;
    k.run.OldHour = 13;
    k.run.RecStartErrorCount = 5;
    quint8 oldHour = 0, newHour = 0;
    f.clock.set(f.at(14, 0, 9));
    EXPECT_FALSE(f.app->tick().detectHourChange(f.firstRecorder(), oldHour, newHour));
    EXPECT_EQ(k.run.RecStartErrorCount, 5);
    f.clock.set(f.at(14, 0, 10));
    EXPECT_TRUE(f.app->tick().detectHourChange(f.firstRecorder(), oldHour, newHour));
    EXPECT_EQ(oldHour, 13);
    EXPECT_EQ(newHour, 14);
    EXPECT_EQ(k.run.RecStartErrorCount, 0);
    k.run.OldHour = 14;
    EXPECT_FALSE(f.app->tick().detectHourChange(f.firstRecorder(), oldHour, newHour));
    // A clock set back counts as a change too.
    k.run.OldHour = 15;
    EXPECT_TRUE(f.app->tick().detectHourChange(f.firstRecorder(), oldHour, newHour));
}

// Catches the first tick of a run journaling a change from the "no hour yet" value, or skipping
// the hourly steps for the current hour.
TEST(HourChange, FirstTickRunsTheHourlyStepsSilently)
{
    Ticking f;
    f.programmeOnly({14});
    const int from = f.mark();
    f.tickAt(f.at(14, 7, 10));
    EXPECT_TRUE(f.lines(from).filter("Détection changement").isEmpty());
    EXPECT_EQ(f.firstRecorder().run.OldHour, 14);
    EXPECT_EQ(f.firstRecorder().run.ActualHour, 14);
    EXPECT_TRUE(f.firstRecorder().run.recording());
}

// Catches the slot of the ended hour named after the new hour: the split at midnight closes
// 23h-00h, while a deactivation within hour 23 closes 23h-24h; and the midnight backup mark not
// set at midnight or not cleared at the next hour.
TEST(HourChange, MidnightNamesTheEndedSlotAndMarksTheBackup)
{
    Ticking f;
    f.programmeOnly({23, 0, 1});
    f.tickAt(f.at(23, 30, 0));
    f.app->journal().LogAppBackupDone = false;
    f.tickAt(f.at(0, 0, 0, 6));
    EXPECT_TRUE(f.app->journal().LogAppBackupDone);
    EXPECT_TRUE(f.journalContains("Arrêt enregistrement tranche horaire 23h-00h..."));
    EXPECT_TRUE(f.files().contains("Korvanel01_05-03-2024_23h30m00s-00h00m00s.mp3"));
    EXPECT_TRUE(f.files().contains("Korvanel01_06-03-2024_00h-01h.mp3"));
    f.tickAt(f.at(1, 0, 0, 6));
    EXPECT_FALSE(f.app->journal().LogAppBackupDone);

    Ticking g;
    g.programmeOnly({23});
    g.tickAt(g.at(23, 0, 0));
    g.clock.set(g.at(23, 30, 0));
    g.rec().deactivate(g.firstRecorder());
    EXPECT_TRUE(g.journalContains("Arrêt enregistrement tranche horaire 23h-24h..."));
}

// Catches the midnight reset of the mail counter leaving "Reset compteur mails envoyés" enabled
// at 0, and a counter not reset at midnight.
TEST(HourChange, MidnightMailCounterResetDisablesItsResetAction)
{
    Ticking f;
    const auto resetEnabled = [&f] {
        return f.app->view().get().actionEnabled.value(QStringLiteral("ActComNetMailsCounterReset"));
    };
    f.tickAt(f.at(23, 30, 0));
    f.firstRecorder().settings.ComNet.Mails.Count = 3;   // three mails sent during the evening
    f.app->counters().refreshFaults();
    ASSERT_TRUE(resetEnabled());
    f.tickAt(f.at(0, 0, 0, 6));
    EXPECT_EQ(f.firstRecorder().settings.ComNet.Mails.Count, 0);
    EXPECT_FALSE(resetEnabled());
}

// Catches a programme that ends without its file being closed, and a split-off reminder missing.
TEST(HourChange, StopsWhenTheProgrammeEnds)
{
    Ticking f;
    f.app->userPrefs().AudioFileAutoSplit = false;
    f.programmeOnly({14});
    f.tickAt(f.at(14, 10, 0));
    const int from = f.mark();
    f.tickAt(f.at(15, 0, 0));
    EXPECT_FALSE(f.firstRecorder().run.recording());
    EXPECT_TRUE(f.lines(from).contains("[-]  [Rappel] : Découpage automatique des fichiers audio désactivé."));
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_14h10m00s-15h00m00s.mp3"});
}

// Catches the tick touching an inactive recorder (even at midnight) or one being deactivated.
TEST(Tick, LeavesInactiveAndStoppingRecordersAlone)
{
    RecordingFixture f;
    f.app->journal().LogAppBackupDone = false;
    const int from = f.mark();
    f.tickAt(f.at(0, 0, 0, 6));
    EXPECT_TRUE(f.lines(from).isEmpty());
    EXPECT_FALSE(f.app->journal().LogAppBackupDone);
    EXPECT_EQ(f.firstRecorder().run.OldHour, 24);

    Ticking g;
    g.firstRecorder().run.StopRequest = true;
    g.tickAt(g.at(14, 30, 0));
    EXPECT_EQ(g.firstRecorder().run.OldHour, 24);
    EXPECT_EQ(g.engineCalls("StartRecord"), 0);
}

// Catches lost audio, a lost device or a failed write that never reaches the journal, or reaches
// it only while the recorder is active.
TEST(Tick, JournalsWhatTheEngineNoticed)
{
    RecordingFixture f;
    f.engine->pendingEvents = {
        {AudioEngineEvent::Overrun, "Débordement de la capture audio : 512 échantillons perdus", 512},
        {AudioEngineEvent::DeviceLost, "Interface audio \"Carte\" perdue : nouvelle tentative chaque seconde", 0},
        {AudioEngineEvent::DeviceBack, "Interface audio \"Carte\" retrouvée", 0},
        {AudioEngineEvent::WriteError, "Erreur d'écriture du fichier \"a.wav\" : disque plein", 0},
    };
    const int from = f.mark();
    f.tickAt(f.at(10, 0, 0));
    EXPECT_EQ(f.lines(from), (QStringList{
        "[Avertissement] Débordement de la capture audio : 512 échantillons perdus",
        "[Erreur] Interface audio \"Carte\" perdue : nouvelle tentative chaque seconde",
        "[-] Interface audio \"Carte\" retrouvée",
        "[Erreur] Erreur d'écriture du fichier \"a.wav\" : disque plein"}));
    const int again = f.mark();
    f.tickAt(f.at(10, 0, 1));
    EXPECT_TRUE(f.lines(again).isEmpty());
}

// Catches a lost input that the recorder's state forgets (the monitoring reports it), or one that
// stays lost once the engine has its device back.
TEST(Tick, AnInputLostStaysLostUntilTheEngineHasItBack)
{
    RecordingFixture f;
    f.engine->pendingEvents = {{AudioEngineEvent::DeviceLost, "Interface audio \"Carte\" perdue", 0}};
    f.tickAt(f.at(10, 0, 0));
    EXPECT_TRUE(f.firstRecorder().run.InputLost);
    f.tickAt(f.at(10, 0, 1));
    EXPECT_TRUE(f.firstRecorder().run.InputLost);
    f.engine->pendingEvents = {{AudioEngineEvent::DeviceBack, "Interface audio \"Carte\" retrouvée", 0}};
    f.tickAt(f.at(10, 0, 2));
    EXPECT_FALSE(f.firstRecorder().run.InputLost);
}
