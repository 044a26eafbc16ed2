// The hour change end to end, in process, with the real capture engine on a private PulseAudio
// null sink (scripts/pulse-env) fed with a ramp whose every frame is unique, and a clock that
// starts eight seconds before the hour and runs at real speed. Skipped without PULSE_SERVER.
#include "RealAudioKit.h"
#include "RealEngineApp.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "recording/RecorderControl.h"
#include "supervision/SupervisionTick.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace RealAudioKit;

namespace {
// Records from 13:59:52 for 15 s of real time with hourly WAV files and the given overlap, feeding
// the ramp; the files of the recorder's folder and the journal's texts afterwards.
struct AcrossTheHour {
    QStringList files;
    std::optional<std::vector<quint32>> first, second;
    QString journal;
};

void recordAcrossTheHour(int overlapSeconds, AcrossTheHour &out)
{
    QTemporaryDir dir;
    const QString rampFile = dir.path() + "/ramp.raw";
    {
        QFile f(rampFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ramp(kRate * 40));
    }
    ShiftedClock clock;
    RealEngineApp real(clock, dir.path());
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    app.userPrefs().AudioFileOverlapSeconds = overlapSeconds;
    app.userPrefs().AudioFileDoneCommand = "true";

    const QString recDir = dir.path() + "/rec/";
    ASSERT_TRUE(real.activateHourlyWav(recDir)) << firstRecorder(app).settings.InputDevice.toStdString();

    QProcess feeder;
    feeder.start("pacat", feederArguments(rampFile));
    ASSERT_TRUE(feeder.waitForStarted(5000));
    QThread::msleep(1000);   // the ramp is flowing before the first file starts

    clock.startAt(QDateTime(QDate(2024, 3, 5), QTime(13, 59, 52)));
    app.tick().start();
    QEventLoop loop;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    app.tick().stop();
    app.recorder().requestStop(firstRecorder(app));
    feeder.kill();
    feeder.waitForFinished(5000);

    out.files = QDir(recDir).entryList({"Korvanel01_*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(out.files.size(), 2) << out.files.join(", ").toStdString();
    out.first = readRampWav(recDir + out.files[0]);
    out.second = readRampWav(recDir + out.files[1]);
    ASSERT_TRUE(out.first && out.second);
    ASSERT_GT(out.first->size(), size_t(kRate * 4));
    ASSERT_GT(out.second->size(), size_t(kRate * 4));
    QStringList texts;
    for (const JournalLine &line : app.journal().liveLines())
        texts << line.text;
    out.journal = texts.join('\n');
}

std::vector<quint32> head(const std::vector<quint32> &frames, size_t count)
{
    return {frames.begin(), frames.begin() + std::ptrdiff_t(count)};
}

std::vector<quint32> tail(const std::vector<quint32> &frames, size_t count)
{
    return {frames.end() - std::ptrdiff_t(count), frames.end()};
}
} // namespace

// Catches samples lost or doubled at the hour split, a next file that does not start in the tick
// that closed the previous one, and a first file not renamed after its real times.
TEST(HourSplitEndToEnd, ContiguousFilesAcrossTheHourWithTheRealEngine)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    AcrossTheHour run;
    recordAcrossTheHour(0, run);
    ASSERT_FALSE(HasFatalFailure());
    // The split happens at the first tick of the new hour: a tick that runs late stops in second 1.
    const QRegularExpression first("^Korvanel01_05-03-2024_13h59m5[2-4]s-14h00m0[0-1]s\\.wav$");
    const QRegularExpression second("^Korvanel01_05-03-2024_14h00m0[0-1]s-14h00m(0[6-9]|1[0-9])s\\.wav$");
    EXPECT_TRUE(first.match(run.files[0]).hasMatch()) << run.files[0].toStdString();
    EXPECT_TRUE(second.match(run.files[1]).hasMatch()) << run.files[1].toStdString();

    // Across the split and within a second on either side, each frame follows the one before.
    const std::vector<quint32> around = rampAround(*run.first, *run.second, kRate);
    ASSERT_NE(around.front(), 0u) << "the ramp did not reach the recording";
    const std::optional<size_t> broken = firstBreak(around);
    ASSERT_FALSE(broken) << describeBreak(around, broken) << " in the two seconds around the split\n"
                         << run.journal.toStdString();
}

// Catches overlapping files that do not share exactly the overlap through the real tick and
// engine: the first file goes on 3 s after the split, the second begins 3 s before it, both
// unbroken, so both hold the same 6 s; the first is named after the end of its tail and handed to
// the command with that name.
TEST(HourSplitEndToEnd, OverlappingFilesShareTheOverlapWithTheRealEngine)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    AcrossTheHour run;
    recordAcrossTheHour(3, run);
    ASSERT_FALSE(HasFatalFailure());
    const QRegularExpression first("^Korvanel01_05-03-2024_13h59m5[2-4]s-14h00m0[3-4]s\\.wav$");
    EXPECT_TRUE(first.match(run.files[0]).hasMatch()) << run.files[0].toStdString();
    const QStringList handedOver = run.journal.split('\n').filter("Commande de fin de fichier lancée : true");
    ASSERT_FALSE(handedOver.isEmpty()) << run.journal.toStdString();
    EXPECT_TRUE(handedOver.first().endsWith("/rec/" + run.files[0] + "\"")) << handedOver.first().toStdString();

    // 3 s on each side of the split: the same 6 s of audio end the one and begin the other.
    const std::vector<quint32> shared = head(*run.second, kRate * 6);
    ASSERT_NE(shared.front(), 0u) << "the ramp did not reach the recording";
    EXPECT_TRUE(shared == tail(*run.first, kRate * 6));
    const std::vector<quint32> before = tail(*run.first, kRate * 7), after = head(*run.second, kRate * 7);
    EXPECT_FALSE(firstBreak(before)) << describeBreak(before, firstBreak(before)) << "\n" << run.journal.toStdString();
    EXPECT_FALSE(firstBreak(after)) << describeBreak(after, firstBreak(after)) << "\n" << run.journal.toStdString();
}

// Catches a recorder left "recording" after the engine failed to finish its file: on a drive that
// fills up, the stop must report the failure in the journal (from the recorder and as the engine's
// write error), leave the recorder stopped, and the engine must record again into a good folder.
TEST(FullDriveEndToEnd, AFileThatCannotBeFinishedIsJournaledAndRecordingGoesOn)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    QTemporaryDir dir;
    const QString full = dir.path() + "/full";
    QDir().mkpath(full);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=32k", "tmpfs", full}) != 0)
        GTEST_SKIP() << "a small drive cannot be mounted here (needs root)";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{full};

    ShiftedClock clock;
    RealEngineApp real(clock, dir.path());
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    ASSERT_TRUE(real.selectPulseDevice());
    app.multimedia().selectFormat(firstRecorder(app), afMP3);
    app.multimedia().selectParams(firstRecorder(app), 0);
    firstRecorder(app).settings.OutputDir = full + "/";
    app.recorder().requestStart(firstRecorder(app));
    app.recorder().startRecording(firstRecorder(app));
    ASSERT_TRUE(firstRecorder(app).run.recording());

    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);   // 128 Kbps fills 32 KiB in about 2 s
    loop.exec();
    EXPECT_FALSE(app.recorder().stopRecording(firstRecorder(app)));
    EXPECT_FALSE(firstRecorder(app).run.recording());

    // The next tick journals the engine's write error and starts the slot again, here in a good folder.
    const QString good = dir.path() + "/good/";
    QDir().mkpath(good);
    firstRecorder(app).settings.OutputDir = good;
    app.tick().superviseAll();
    QStringList texts;
    for (const JournalLine &line : app.journal().liveLines())
        texts << line.text;
    const QString journal = texts.join('\n');
    EXPECT_TRUE(journal.contains("Erreur détectée lors de l'arrêt de l'enregistrement : Fichier")) << journal.toStdString();
    EXPECT_GE(journal.count("mal terminé"), 2) << journal.toStdString();
    ASSERT_TRUE(firstRecorder(app).run.recording()) << journal.toStdString();

    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(app.recorder().stopRecording(firstRecorder(app)));
    app.recorder().requestStop(firstRecorder(app));
    EXPECT_EQ(QDir(good).entryList({"Korvanel01_*.mp3"}, QDir::Files).size(), 1);
}

// Catches a finished-file command that holds up the hour change: the command hangs on the file of
// the first hour, and the next file still starts on the hour.
TEST(HourSplitEndToEnd, AHangingFinishedFileCommandDoesNotDelayTheSplit)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    QTemporaryDir dir;
    const QString log = dir.path() + "/hook.log", hook = dir.path() + "/hook.sh";
    {
        QFile script(hook);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho \"$1\" >> '" + log + "'\nexec sleep 60\n").toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ShiftedClock clock;
    RealEngineApp real(clock, dir.path());
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    app.userPrefs().AudioFileDoneCommand = hook;
    const QString recDir = dir.path() + "/rec/";
    ASSERT_TRUE(real.activateHourlyWav(recDir));
    QProcess busy;   // keeps the null sink running
    busy.start("pacat", {"--playback", "--raw", "/dev/zero"});
    ASSERT_TRUE(busy.waitForStarted(5000));

    clock.startAt(QDateTime(QDate(2024, 3, 5), QTime(13, 59, 57)));
    app.tick().start();
    QEventLoop loop;
    QTimer::singleShot(6000, &loop, &QEventLoop::quit);
    loop.exec();
    app.tick().stop();
    const QStringList files = QDir(recDir).entryList({"Korvanel01_*"}, QDir::Files, QDir::Name);
    app.recorder().requestStop(firstRecorder(app));
    busy.kill();
    busy.waitForFinished(5000);

    ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
    EXPECT_TRUE(QRegularExpression("^Korvanel01_05-03-2024_14h-15h\\.wav$").match(files[1]).hasMatch())
        << files[1].toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), recDir + files[0] + "\n");   // the second waits behind it
}
