// Two recorders of one program, in process, with their real capture engines on two sources of the
// private PulseAudio server (scripts/pulse-env): the monitor of its null sink and of a second null
// sink the test loads, each fed with its own ramp (every frame unique, the two ramps far apart), and
// a clock that starts eight seconds before the hour and runs at real speed. Skipped without
// PULSE_SERVER.
#include "RealAudioKit.h"
#include "RealEngineApp.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "recording/RecorderControl.h"
#include "supervision/SupervisionTick.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace RealAudioKit;

namespace {
// The null sink of the private server, and the description of its monitor the engine lists.
constexpr auto kFirstMonitor = "Monitor of Null Output";
// Where the second source's ramp starts: far above anything the first one reaches in the test.
constexpr quint32 kSecondRampStart = 0x40000001;

// A second null sink on the private server for as long as it lives, named after this process so
// that a run left behind by a crash does not stand in the way.
class SecondSink {
public:
    SecondSink()
        : m_name(QStringLiteral("korvanel_second_%1").arg(QCoreApplication::applicationPid())),
          m_description(QStringLiteral("Korvanel-Second-%1").arg(QCoreApplication::applicationPid()))
    {
        QProcess pactl;
        pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + m_name, "rate=44100", "channels=2",
                              "sink_properties=device.description=" + m_description});
        if (pactl.waitForFinished(10000) && pactl.exitCode() == 0)
            m_module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }
    ~SecondSink()
    {
        if (!m_module.isEmpty())
            QProcess::execute("pactl", {"unload-module", m_module});
    }
    SecondSink(const SecondSink &) = delete;
    SecondSink &operator=(const SecondSink &) = delete;

    bool loaded() const { return !m_module.isEmpty(); }
    QString sink() const { return m_name; }
    QString monitor() const { return "Monitor of " + m_description; }

private:
    QString m_name, m_description, m_module;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The two files one recorder made across the hour, as ramp values.
struct RecordedPair {
    QStringList names;
    std::vector<quint32> first, second;
};

void readPair(const QString &folder, const QString &pattern, RecordedPair &out)
{
    out.names = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    ASSERT_EQ(out.names.size(), 2) << pattern.toStdString() << ": " << out.names.join(", ").toStdString();
    const std::optional<std::vector<quint32>> a = readRampWav(folder + out.names[0]),
                                              b = readRampWav(folder + out.names[1]);
    ASSERT_TRUE(a && b) << out.names.join(", ").toStdString();
    out.first = *a;
    out.second = *b;
    ASSERT_GT(out.first.size(), size_t(kRate * 4)) << out.names[0].toStdString();
    ASSERT_GT(out.second.size(), size_t(kRate * 4)) << out.names[1].toStdString();
}

// True when every frame of the file that is not silence lies in [from, to).
bool onlyValuesIn(const std::vector<quint32> &frames, quint32 from, quint32 to)
{
    return std::all_of(frames.begin(), frames.end(), [&](quint32 v) { return v == 0 || (v >= from && v < to); });
}
} // namespace

// Catches two recorders that are not independent across the hour split: a recorder that records the
// other one's source (both engines on one stream, or the second recorder's device choice landing on
// the first), samples lost or doubled at the split of either recorder while the other splits in
// the same tick, and two recorders in one folder writing into one file.
TEST(TwoRecordersEndToEnd, EachRecorderKeepsItsOwnSourceContiguousAcrossTheHour)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    SecondSink second;   // before the engines: each lists the server's sources when it is made
    ASSERT_TRUE(second.loaded()) << "pactl could not load a second null sink";

    QTemporaryDir dir;
    const QString firstRamp = dir.path() + "/first.raw", secondRamp = dir.path() + "/second.raw";
    ASSERT_TRUE(writeFile(firstRamp, ramp(kRate * 40)));
    ASSERT_TRUE(writeFile(secondRamp, ramp(kRate * 40, kSecondRampStart)));
    ASSERT_TRUE(writeFile(dir.path() + "/Korvanel.ini", "[System]\nRecorderCount=2\n"));

    ShiftedClock clock;
    RealEngineApp real(clock, dir.path());
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.recorders().count(), 2);
    ASSERT_EQ(app.lifecycle().start(), 0);
    app.userPrefs().AudioFileDoneCommand = "true";
    Recorder &one = app.recorders().at(1), &two = app.recorders().at(2);
    ASSERT_TRUE(real.selectDevice(one, kFirstMonitor)) << one.run.Audio.Devices.join(" | ").toStdString();
    ASSERT_TRUE(real.selectDevice(two, second.monitor())) << two.run.Audio.Devices.join(" | ").toStdString();
    const QString recDir = dir.path() + "/rec/";   // one folder: the numbers in the names keep them apart
    ASSERT_TRUE(real.activateHourlyWav(one, recDir));
    ASSERT_TRUE(real.activateHourlyWav(two, recDir));

    QProcess firstFeeder, secondFeeder;
    firstFeeder.start("pacat", feederArguments(firstRamp));
    secondFeeder.start("pacat", feederArguments(secondRamp, second.sink()));
    ASSERT_TRUE(firstFeeder.waitForStarted(5000));
    ASSERT_TRUE(secondFeeder.waitForStarted(5000));
    QThread::msleep(1000);   // both ramps are flowing before the first files start

    clock.startAt(QDateTime(QDate(2024, 3, 5), QTime(13, 59, 52)));
    app.tick().start();
    QEventLoop loop;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    app.tick().stop();
    app.recorder().requestStop(one);
    app.recorder().requestStop(two);
    for (QProcess *feeder : {&firstFeeder, &secondFeeder}) {
        feeder->kill();
        feeder->waitForFinished(5000);
    }
    QStringList texts;
    for (const JournalLine &line : app.journal().liveLines())
        texts << line.text;
    const std::string journal = texts.join('\n').toStdString();

    RecordedPair ofOne, ofTwo;
    readPair(recDir, "Korvanel01_*", ofOne);
    readPair(recDir, "Korvanel02_*", ofTwo);
    ASSERT_FALSE(HasFatalFailure()) << journal;

    // Each recorder's files hold its own ramp and nothing of the other's.
    const quint32 firstEnd = kRate * 40 + 1, secondEnd = kSecondRampStart + kRate * 40;
    EXPECT_TRUE(onlyValuesIn(ofOne.first, 1, firstEnd) && onlyValuesIn(ofOne.second, 1, firstEnd))
        << "recorder 1 holds audio other than the first source's";
    EXPECT_TRUE(onlyValuesIn(ofTwo.first, kSecondRampStart, secondEnd)
                && onlyValuesIn(ofTwo.second, kSecondRampStart, secondEnd))
        << "recorder 2 holds audio other than the second source's";

    // Across each recorder's split and within a second on either side, each frame follows the one before.
    for (const RecordedPair *pair : {&ofOne, &ofTwo}) {
        const std::vector<quint32> around = rampAround(pair->first, pair->second, kRate);
        ASSERT_NE(around.front(), 0u) << pair->names[0].toStdString() << ": the ramp did not reach the recording";
        const std::optional<size_t> broken = firstBreak(around);
        EXPECT_FALSE(broken) << pair->names.join(" / ").toStdString() << ": " << describeBreak(around, broken)
                             << " in the two seconds around the split\n" << journal;
    }
}
