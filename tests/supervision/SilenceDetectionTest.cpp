// Silence detection: when a fault opens and closes, its journal lines and times, linked channels,
// the deactivation and the switch-over; and the fault counters, label and hint.
#include "AppFixture.h"
#include "supervision/FaultCounters.h"
#include "supervision/SilenceDetection.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
struct Silence : AppFixture {
    Silence()
    {
        Recorder &k = firstRecorder();
        k.settings.Name = QStringLiteral("Studio");
        k.run.activate();
        k.run.startRecording();
        SilenceWatch &s = k.run.Faults.DetectSilence;
        s.Active = true;
        s.ThresLeft = s.ThresRight = -30.0;
        s.MaxDurationLeft = s.MaxDurationRight = 30;
        app->userPrefs().KorvanelNameShowName = true;
        QLocale::setDefault(QLocale(QLocale::French));
    }
    ~Silence() { QLocale::setDefault(QLocale::c()); }
    SilenceWatch &s() { return firstRecorder().run.Faults.DetectSilence; }
    // `n` steps one second apart with the given levels.
    void steps(int n, double left, double right)
    {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(1000);
            s().LevelLeft = left;
            s().LevelRight = right;
            app->silence().silenceStep(firstRecorder());
        }
    }
    QStringList faultLines() const
    {
        QStringList out;
        for (const QString &line : journalTexts())
            if (line.contains(QStringLiteral("Défaut")))
                out << line;
        return out;
    }
};
}

// Catches a fault opened a tick early or late, a start time taken when the fault is declared
// instead of when the silence began, a threshold printed without one decimal in the locale's
// separator, and a 29-tick silence that leaves a trace.
TEST(SilenceDetection, OpensOnTheThirtiethSilentTickWithTheFirstTicksTime)
{
    Silence f;
    f.steps(29, -40, -10);
    f.steps(1, -10, -10);
    EXPECT_TRUE(f.faultLines().isEmpty());
    EXPECT_EQ(f.s().FaultCountLeft, 0);
    const QDateTime firstSilent = f.clock.now().addSecs(1);
    f.steps(29, -40, -10);
    EXPECT_FALSE(f.s().FaultLeft);
    f.steps(1, -40, -10);
    ASSERT_TRUE(f.s().FaultLeft);
    EXPECT_EQ(toQDateTime(f.s().DTStartLeft), firstSilent);
    ASSERT_EQ(f.faultLines().size(), 1);
    EXPECT_TRUE(f.faultLines()[0].endsWith(QStringLiteral("Studio - Niv. BF G < -30,0 dB pendant plus de 30 secondes.")))
        << f.faultLines()[0].toStdString();
    EXPECT_EQ(f.s().FaultCountLeft, 1);
    f.steps(1, -30.0, -10);   // a level equal to the threshold is sound
    EXPECT_FALSE(f.s().FaultLeft);
    ASSERT_EQ(f.faultLines().size(), 2);
    EXPECT_TRUE(f.faultLines()[1].contains(QStringLiteral("[Fin Défaut] Studio - Niv. BF G < -30,0 dB, Durée = 00:00:30")))
        << f.faultLines()[1].toStdString();
}

// Catches linked channels judged with the right channel's own settings, and the two faults of one
// step journaled right first.
TEST(SilenceDetection, LinkedChannelsUseTheLeftSettingsAndOpenLeftFirst)
{
    Silence f;
    f.s().LinkLeftRight = true;
    f.s().ThresRight = -60.0;
    f.s().MaxDurationLeft = 3;
    f.s().MaxDurationRight = 100;
    f.steps(3, -50, -50);
    ASSERT_EQ(f.faultLines().size(), 2);
    EXPECT_TRUE(f.faultLines()[0].contains(QStringLiteral("Niv. BF G < -30,0 dB pendant plus de 3 secondes.")));
    EXPECT_TRUE(f.faultLines()[1].contains(QStringLiteral("Niv. BF D < -30,0 dB pendant plus de 3 secondes.")));
}

// Catches a deactivation that leaves the fault open or closes it without a line, a counter reset
// that closes it, and a fault opened while the step should not run.
TEST(SilenceDetection, DeactivationClosesAResetDoesNotAndAStoppedRecorderIsNotJudged)
{
    Silence f;
    f.s().MaxDurationLeft = f.s().MaxDurationRight = 2;
    f.steps(2, -50, -10);
    ASSERT_TRUE(f.s().FaultLeft);
    f.app->counters().resetSilenceDetection(f.firstRecorder(), true, true);
    EXPECT_TRUE(f.s().FaultLeft);
    EXPECT_EQ(f.s().FaultCountLeft, 0);
    f.clock.advanceMs(5000);
    const QDateTime deactivation = f.clock.now();
    f.app->recorder().deactivate(f.firstRecorder());
    EXPECT_FALSE(f.s().FaultLeft);
    ASSERT_EQ(f.faultLines().size(), 2);
    EXPECT_TRUE(f.faultLines()[1].contains(QStringLiteral("Niv. BF G < -30,0 dB")));
    EXPECT_LE(qAbs(toQDateTime(f.s().DTEndLeft).secsTo(deactivation)), 1);

    f.firstRecorder().run.activate();   // active, not recording, "always analyse" off
    f.firstRecorder().run.StopRequest = false;
    f.steps(5, -50, -50);
    EXPECT_EQ(f.faultLines().size(), 2);
    f.s().AlwaysAnalyse = true;
    f.steps(2, -50, -50);
    EXPECT_EQ(f.faultLines().size(), 4);
}

// Catches a switch-over that keeps counting from before, or leaves a fault open when detection is
// switched off.
TEST(SilenceDetection, SwitchingOffClosesOpenFaults)
{
    Silence f;
    f.s().MaxDurationLeft = f.s().MaxDurationRight = 2;
    f.steps(2, -50, -50);
    ASSERT_TRUE(f.s().FaultLeft && f.s().FaultRight);
    SilenceSettings off;
    off.Active = false;
    f.app->silence().applySilenceDetection(f.firstRecorder(), off);
    EXPECT_FALSE(f.s().FaultLeft || f.s().FaultRight);
    EXPECT_EQ(f.s().DurationLeft, 0);
    EXPECT_EQ(f.faultLines().size(), 4);
}

// Catches a wrong total, caption or hint line, a hint without its empty marker, and reset actions
// enabled or disabled against the counts.
TEST(FaultCounters, CaptionHintAndResets)
{
    Silence f;
    FaultCounters &c = f.app->counters();
    const auto view = [&f] { return f.app->view().get(); };
    c.resetAllFaults();
    EXPECT_FALSE(view().faultsVisible);
    EXPECT_EQ(view().faultsText, QStringLiteral("Aucun défaut / avertissement constaté depuis le dernier reset"));
    EXPECT_TRUE(view().faultsHint.endsWith(QStringLiteral("<br> - <aucun></FONT>")));
    EXPECT_FALSE(view().actionEnabled.value(QStringLiteral("ActFaultsReset")));
    c.countSilence(f.firstRecorder(), true, false);
    EXPECT_EQ(view().faultsText, QStringLiteral("1 défaut / avertissement constaté depuis le dernier reset"));
    EXPECT_TRUE(view().faultsHint.contains(QStringLiteral("<br> - [Studio] : 1 défaut Détection silence voie Gauche")));
    c.countSilence(f.firstRecorder(), true, true);
    c.countSilence(f.firstRecorder(), true, true);
    c.countCpuUsage();
    EXPECT_EQ(f.app->faults().TotalFaultCount, 6);
    EXPECT_EQ(view().faultsText, QStringLiteral("6 défauts / avertissements constatés depuis le dernier reset"));
    EXPECT_TRUE(view().faultsHint.contains(QStringLiteral(" - [Studio] : 3 défauts Détection silence voie Gauche")));
    EXPECT_TRUE(view().faultsHint.contains(QStringLiteral(" - [Studio] : 2 défauts Détection silence voie Droite")));
    EXPECT_TRUE(view().faultsHint.contains(QStringLiteral(" - [Système] : 1 avertissement Charge CPU élevée")));
    EXPECT_TRUE(view().actionEnabled.value(QStringLiteral("ActFaultsReset")));
    c.resetSilenceDetection(f.firstRecorder(), true, false);
    EXPECT_EQ(f.app->faults().TotalFaultCount, 3);
    EXPECT_EQ(f.s().FaultCountRight, 2);
    f.firstRecorder().settings.ComNet.Mails.Count = 4;
    c.resetAllFaults();
    EXPECT_EQ(f.app->faults().TotalFaultCount, 0);
    EXPECT_EQ(f.firstRecorder().settings.ComNet.Mails.Count, 0);
    EXPECT_FALSE(view().actionEnabled.value(QStringLiteral("ActComNetMailsCounterReset")));
}

namespace {
// What the engine shows after measuring `count` whole seconds of the given levels (sample values).
AudioPeaks peaksAfter(const std::vector<std::pair<float, float>> &secondsMeasured, size_t count)
{
    AudioPeaks p;
    p.sequence = count * 10;
    p.seconds = count;
    for (size_t i = 0; i < size_t(AudioPeaks::SecondsKept) && i < count; ++i) {
        p.secondLeft[i] = secondsMeasured[count - 1 - i].first;
        p.secondRight[i] = secondsMeasured[count - 1 - i].second;
    }
    return p;
}
}

// Catches levels taken from the latest tenth of a second instead of the whole last second (a
// short gap between words would read as silence), an engine that stopped measuring read as its
// last loud second (dead air never detected) or a stream that starts late read as silence, levels
// read while nothing analyses them, and a waiting recorder that always analyses left without a
// capture stream once no window taps it.
TEST(SilenceDetection, LevelsAreTheEnginesLastSecondPeaks)
{
    struct Case {
        const char *what;
        bool recording;
        bool alwaysAnalyse;
        AudioPeaks peaks;   // the second reading; the first is a full-scale second, sequence 10
        double left;
        double right;
    };
    const Case cases[] = {
        {"recording", true, false, peaksAfter({{32767, 32767}, {32767, 16384}}, 2), 0.0, -6.02},
        {"stream stalled once: starting", true, false, peaksAfter({{32767, 32767}}, 1), 0.0, 0.0},
        {"waiting, always analysed", false, true, peaksAfter({{0, 0}, {3277, 3277}}, 2), -20.0, -20.0},
        {"waiting", false, false, peaksAfter({{0, 0}, {32767, 32767}}, 2), -55.0, -55.0},
    };
    for (const Case &c : cases) {
        AppFixture f;
        f.firstRecorder().setEngine(f.app->recorders().factory().create());
        Recorder &k = f.firstRecorder();
        k.run.activate();
        if (c.recording)
            k.run.startRecording();
        SilenceWatch &s = k.run.Faults.DetectSilence;
        s.AlwaysAnalyse = c.alwaysAnalyse;
        s.LevelLeft = s.LevelRight = -55.0;
        f.engine->SetStreamEnabled(true);
        f.engine->peaks = peaksAfter({{32767, 32767}}, 1);
        f.app->silence().readEngineLevels(f.firstRecorder());
        f.engine->peaks = c.peaks;
        f.app->silence().readEngineLevels(f.firstRecorder());
        EXPECT_NEAR(s.LevelLeft, c.left, 0.01) << c.what;
        EXPECT_NEAR(s.LevelRight, c.right, 0.01) << c.what;
        if (c.peaks.seconds == 1) {
            f.app->silence().readEngineLevels(f.firstRecorder());
            EXPECT_NEAR(s.LevelLeft, -90.31, 0.01) << "stream stalled twice: dead";
        }
    }

    AppFixture f;
    f.firstRecorder().setEngine(f.app->recorders().factory().create());
    Recorder &k = f.firstRecorder();
    k.run.activate();
    k.run.Faults
.DetectSilence.AlwaysAnalyse = true;
    k.run.Faults.DetectSilence.LevelLeft = -55.0;
    f.app->silence().readEngineLevels(f.firstRecorder());
    EXPECT_TRUE(f.engine->IsStreamEnabled());
    EXPECT_EQ(k.run.Faults.DetectSilence.LevelLeft, -55.0);   // judged once the stream gives peaks
}

// Catches a silence measured by the moments it was read at rather than by the audio: a stream
// handing its audio in long blocks brings two seconds to one tick and none to the next, and a
// reading that takes only the newest second loses the first (the fault opens late and is journaled
// a few seconds short). Every second is judged once, the fault starts at its first silent second
// and lasts as many seconds as were silent, on both channels.
TEST(SilenceDetection, SecondsHandedInBurstsAreEachJudgedOnce)
{
    Silence f;
    f.firstRecorder().setEngine(f.app->recorders().factory().create());
    f.s().MaxDurationLeft = f.s().MaxDurationRight = 3;
    std::vector<std::pair<float, float>> audio(5, {16384, 16384});
    audio.insert(audio.end(), 8, {30, 30});
    audio.insert(audio.end(), 6, {16384, 16384});
    f.engine->SetStreamEnabled(true);
    // The seconds each tick brings; a tick that brings none sees the block in progress.
    const int handed[] = {1, 2, 0, 2, 1, 0, 3, 0, 2, 2, 0, 2, 1, 2, 0, 1};
    const QDateTime firstTick = f.clock.now().addSecs(1);
    size_t measured = 0;
    for (int count : handed) {
        f.clock.advanceMs(1000);
        measured += count;
        f.engine->peaks = peaksAfter(audio, measured);
        f.app->silence().watch(f.firstRecorder());
    }
    ASSERT_EQ(measured, audio.size());
    ASSERT_EQ(f.faultLines().size(), 4) << f.faultLines().join(QLatin1Char('\n')).toStdString();
    for (const QString &line : f.faultLines().mid(2))
        EXPECT_TRUE(line.contains(QStringLiteral("Durée = 00:00:08"))) << line.toStdString();
    EXPECT_FALSE(f.s().FaultLeft || f.s().FaultRight);
    // The first silent second came alone, at the fifth tick.
    EXPECT_LE(qAbs(toQDateTime(f.s().DTStartLeft).secsTo(firstTick.addSecs(4))), 1);
}
