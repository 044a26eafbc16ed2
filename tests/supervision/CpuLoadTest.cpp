// The CPU gauge's action and the overload rule, against a scripted load.
#include "AppFixture.h"
#include "common/CpuUsageReader.h"
#include "supervision/CpuLoad.h"
#include "supervision/ProcStatCpuUsage.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
class ScriptedLoad : public CpuUsageReader {
public:
    double GetUsage() override
    {
        ++reads;
        return load;
    }
    double load = 0;
    int reads = 0;
};

struct Cpu : AppFixture {
    Cpu()
    {
        AppSeams seams{&clock, &splashPauses, &dialogs, &shell, scriptedFactory(&engine), &volumes};
        seams.cpuUsage = &load;
        app = std::make_unique<KorvanelApp>(dir.path(), QStringList{}, seams);
        app->faults().CpuUsage.Active = true;
    }
    void seconds(int n, double percent)
    {
        load.load = percent;
        for (int i = 0; i < n; ++i)
            app->cpu().cpuUsageStep();
    }
    ScriptedLoad load;
};
}

// Catches a gauge that reads the load while switched off, a toggle that changes the stored setting,
// and a switched-off gauge that keeps showing a load.
TEST(CpuLoad, TheActionSwitchesTheMeasurement)
{
    Cpu f;
    const bool stored = f.app->userPrefs().AppShowCpuUsage;
    f.seconds(1, 42.5);
    EXPECT_EQ(f.app->view().get().cpuLoad, 42);   // halves to even
    f.app->cpu().switchCpuUsage(true);
    EXPECT_FALSE(f.app->view().get().cpuUsageChecked);
    EXPECT_EQ(f.app->view().get().cpuLoad, 0);
    const int reads = f.load.reads;
    f.seconds(3, 80);
    EXPECT_EQ(f.load.reads, reads);
    f.app->cpu().switchCpuUsage(true);
    EXPECT_TRUE(f.app->view().get().cpuUsageChecked);
    EXPECT_EQ(f.app->userPrefs().AppShowCpuUsage, stored);
}

// Catches an overload raised below 95 % or before 5 seconds, more than one warning per overload,
// a missing or unwanted journal line, and recordings not paused, or not resumed after 5 seconds
// under 95 %.
TEST(CpuLoad, FiveSecondsAtNinetyFiveIsOneWarningAndCanPauseTheRecording)
{
    Cpu f;
    Recorder &k = f.firstRecorder();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    k.run.activate();
    k.run.startRecording();
    f.engine->recording = true;
    f.seconds(60, 94);
    f.seconds(4, 95);
    f.seconds(1, 50);
    EXPECT_EQ(f.app->faults().CpuUsage.FaultCount, 0);
    f.app->userPrefs().CpuOverloadLogInsertMsg = true;
    f.app->userPrefs().CpuOverloadPauseRec = true;
    f.seconds(5, 99);
    EXPECT_EQ(f.app->faults().CpuUsage.FaultCount, 1);
    EXPECT_TRUE(f.journalContains(QStringLiteral("Charge Processeur élevée : 99 %")));
    EXPECT_TRUE(k.run.paused());
    EXPECT_TRUE(f.engine->paused);
    f.seconds(30, 99);
    EXPECT_EQ(f.app->faults().CpuUsage.FaultCount, 1);
    f.seconds(4, 20);
    EXPECT_TRUE(k.run.paused());
    f.seconds(1, 20);
    EXPECT_FALSE(k.run.paused());
    EXPECT_FALSE(f.engine->paused);
    EXPECT_TRUE(f.journalContains(QStringLiteral("Reprise de l'enregistrement en cours.")));
}

namespace {
// Recording under "pause recordings on overload", paused by an overload that goes on.
struct PausedByOverload : Cpu {
    PausedByOverload()
    {
        EXPECT_EQ(app->lifecycle().start(), 0);
        app->faults().CpuUsage.Active = true;
        firstRecorder().run.activate();
        firstRecorder().run.startRecording();
        engine->recording = true;
        app->userPrefs().CpuOverloadLogInsertMsg = true;
        app->userPrefs().CpuOverloadPauseRec = true;
        seconds(5, 99);
        EXPECT_TRUE(firstRecorder().run.paused());
    }
};
} // namespace

// Catches recordings left paused for good when the measurement is switched off during an overload
// (nothing would ever see the load fall again), by the operator or by settings applied.
TEST(CpuLoad, SwitchingTheMeasurementOffEndsThePause)
{
    const std::vector<std::pair<const char *, std::function<void(PausedByOverload &)>>> waysOut = {
        {"operator", [](PausedByOverload &f) { f.app->cpu().switchCpuUsage(true); }},
        {"settings", [](PausedByOverload &f) {
             f.app->userPrefs().AppShowCpuUsage = false;
             f.app->cpu().applyPrefs();
         }},
    };
    for (const auto &[name, switchOff] : waysOut) {
        SCOPED_TRACE(name);
        PausedByOverload f;
        switchOff(f);
        EXPECT_FALSE(f.firstRecorder().run.paused());
        EXPECT_FALSE(f.engine->paused);
        EXPECT_FALSE(f.app->faults().CpuUsage.CPUOverload);
    }
}

// Catches a second warning for one overload when its counters are reset while it goes on.
TEST(CpuLoad, ACounterResetDuringAnOverloadRaisesNoSecondWarning)
{
    PausedByOverload f;
    f.app->counters().resetCpuUsage();
    f.seconds(30, 99);
    EXPECT_EQ(f.app->faults().CpuUsage.FaultCount, 0);
    EXPECT_EQ(f.journalTexts().filter(QStringLiteral("Charge Processeur élevée")).size(), 1);
    EXPECT_TRUE(f.firstRecorder().run.paused());
}

// Catches a switched-off gauge drawn like a working gauge at 0 % (the operator would read an idle
// processor), and a working gauge left grey.
TEST(CpuLoad, TheGaugeIsLitWhileMeasuringAndGreyWhenSwitchedOff)
{
    struct Case {
        bool measuring;
        int load;
        Rgb lit;
        Rgb unlit;
    };
    for (const Case &c : {Case{true, 37, Colors::Lime, Colors::Green}, Case{false, 0, Colors::Gray, Colors::Gray}}) {
        SCOPED_TRACE(c.measuring);
        Cpu f;
        f.app->faults().CpuUsage.Active = c.measuring;
        f.app->cpu().switchCpuUsage(false);
        f.seconds(1, 37);
        const MainView &v = f.app->view().get();
        EXPECT_EQ(v.cpuLoad, c.load);
        EXPECT_EQ(v.cpuLit, c.lit);
        EXPECT_EQ(v.cpuUnlit, c.unlit);
    }
}

namespace {
struct StatReading {
    const char *name;
    std::vector<QByteArray> contents;   // the file's text at each reading
    std::vector<double> usages;         // what each reading gives
};

class ProcStatReadings : public ::testing::TestWithParam<StatReading> {};
}

// Catches a reader of /proc/stat that counts the wrong fields (iowait as busy, a short line of an
// older kernel misread), that keeps the file open but reads it where the last reading ended (the
// second reading then sees nothing), or that lets a reading it could not parse spoil the next delta.
TEST_P(ProcStatReadings, GivesTheBusyShareBetweenTwoReadings)
{
    const StatReading &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    ProcStatCpuUsage reader(path);
    for (size_t i = 0; i < c.contents.size(); ++i) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));   // the same file, rewritten
        file.write(c.contents[i]);
        file.close();
        EXPECT_DOUBLE_EQ(reader.GetUsage(), c.usages[i]) << c.name << " reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CpuLoad, ProcStatReadings,
    ::testing::Values(
        // user nice system idle iowait irq softirq steal guest guest_nice: 30 busy of 100, iowait idle.
        StatReading{"full line",
                    {"cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5 6\n",
                     "cpu  120 0 110 760 110 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5 6\n"},
                    {0, 30}},
        StatReading{"four fields, no iowait", {"cpu 10 0 10 80\n", "cpu 40 0 10 150\n"}, {0, 30}},
        StatReading{"a reading without the cpu line",
                    {"cpu  100 0 100 700 100\n", "intr 1 2 3\n", "cpu  150 0 100 750 100\n"},
                    {0, 0, 50}},
        StatReading{"an empty reading", {"cpu 10 0 10 80\n", "", "cpu 20 0 20 160\n"}, {0, 0, 20}},
        StatReading{"no time passed", {"cpu 10 0 10 80\n", "cpu 10 0 10 80\n"}, {0, 0}}),
    [](const ::testing::TestParamInfo<StatReading> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });
