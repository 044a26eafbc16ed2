// Listening on and off: the label, the engine's listening output and the meter kept quiet meanwhile.
#include "AppFixture.h"
#include "supervision/LevelMeter.h"
#include "supervision/Listening.h"

#include <gtest/gtest.h>

namespace {
struct ListenFixture {
    ListenFixture()
    {
        f.firstRecorder().setEngine(f.app->recorders().factory().create());
        f.firstRecorder().settings.Name = QStringLiteral("Studio A");
        f.engine->streamEnabled = true;
    }
    AppFixture f;
    Listening &listening = f.app->listening();
    LevelMeter &meter = f.app->levelMeter();
};
}

// Catches wrong label texts, an output left off (or on), or an input stream not restarted.
TEST(Listening, OnAndOffDriveTheOutputAndTheLabel)
{
    ListenFixture l;
    l.listening.setListening(l.f.firstRecorder(), true);
    EXPECT_EQ(l.f.app->view().get().monitorText, QStringLiteral("Ecoute : Activée (Studio A)"));
    EXPECT_TRUE(l.f.app->view().get().monitorOn);
    EXPECT_TRUE(l.f.engine->monitorOutput);
    EXPECT_TRUE(l.f.engine->streamEnabled);
    const QStringList on = l.f.engine->calls;
    EXPECT_LT(on.indexOf("SetStreamEnabled(0)"), on.indexOf("SetMonitorOutput(1)"));
    EXPECT_LT(on.indexOf("SetMonitorOutput(1)"), on.lastIndexOf("SetStreamEnabled(1)"));

    l.listening.setListening(l.f.firstRecorder(), false);
    EXPECT_EQ(l.f.app->view().get().monitorText, QStringLiteral("Ecoute : Désactivée"));
    EXPECT_FALSE(l.f.app->view().get().monitorOn);
    EXPECT_FALSE(l.f.engine->monitorOutput);
    EXPECT_TRUE(l.f.engine->streamEnabled);
    EXPECT_FALSE(l.f.app->listeningState().MonitorRouting);
    EXPECT_FALSE(l.f.app->view().get().routingBusy);
}

// Catches a stream switched on by listening when it was off, and a recorder state touched.
TEST(Listening, LeavesAStoppedStreamAndTheRecorderAlone)
{
    ListenFixture l;
    l.f.engine->streamEnabled = false;
    l.f.firstRecorder().run.activate();
    l.listening.setListening(l.f.firstRecorder(), true);
    EXPECT_FALSE(l.f.engine->streamEnabled);
    EXPECT_FALSE(l.f.engine->calls.contains("SetStreamEnabled(1)"));
    EXPECT_TRUE(l.f.firstRecorder().run.active());
    EXPECT_FALSE(l.f.firstRecorder().run.recording());
}

// Catches a meter that moves while the output is being rewired (a level read in the middle of it).
TEST(Listening, MeterIsQuietDuringTheRewiring)
{
    ListenFixture l;
    bool routingSeen = false;
    l.f.engine->onCall = [&](const QString &name) {
        if (name != QStringLiteral("SetMonitorOutput"))
            return;
        routingSeen = l.f.app->listeningState().MonitorRouting && l.f.app->view().get().routingBusy;
        l.meter.channelLevel(l.f.firstRecorder(), 0, 32767, 0, 32767);
    };
    l.listening.setListening(l.f.firstRecorder(), true);
    l.f.engine->onCall = nullptr;
    EXPECT_TRUE(routingSeen);
    EXPECT_EQ(l.f.app->view().get().recorders[0].meterLeft, 0);
    l.meter.channelLevel(l.f.firstRecorder(), 0, 32767, 0, 32767);
    EXPECT_EQ(l.f.app->view().get().recorders[0].meterLeft, 100);   // and moves again afterwards
}

// Catches a failed rewiring that leaves the meter muted for good, the input stream stopped, the
// hourglass on screen, or a failure that goes unreported.
TEST(Listening, FailureIsJournaledAndClearsTheRouting)
{
    ListenFixture l;
    l.f.engine->failing << QStringLiteral("SetMonitorOutput");
    l.listening.setListening(l.f.firstRecorder(), true);
    EXPECT_FALSE(l.f.app->listeningState().MonitorRouting);
    EXPECT_FALSE(l.f.app->view().get().routingBusy);
    EXPECT_TRUE(l.f.engine->streamEnabled);
    EXPECT_TRUE(l.f.journalContains(QStringLiteral("Erreur Windows : échec simulé de SetMonitorOutput")));
}
