// What /status.json and /metrics report, from the records of a program with four recorders: every
// recorder with its own state, file, levels, silence faults and drive, and the metric lines that
// an alert rule reads.
#include "AppFixture.h"
#include "monitoring/RecordingCatalog.h"
#include "monitoring/StatusReport.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {
class StatusReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        QFile ini(f.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\nRecorderCount=4\n");
        ini.close();
        f.restart();
        ASSERT_EQ(f.app->recorders().count(), 4);
        for (Recorder &rec : f.app->recorders())
            rec.settings.Name = QStringLiteral("Studio %1").arg(rec.number);
    }
    StatusReport report()
    {
        return StatusReport(StatusReport::Parts{f.app->recorders(), f.app->userPrefs(), f.app->faults(),
                                                f.app->view(), f.app->journal(), f.clock, catalog},
                            f.clock.now());
    }
    QJsonObject recorderStatus(int number) { return report().status()["recorders"].toArray()[number - 1].toObject(); }
    // The value of the metric line that starts with `head` (-1: none).
    double metric(const QByteArray &head)
    {
        for (const QByteArray &line : report().metrics().split('\n'))
            if (line.startsWith(head + ' '))
                return line.mid(head.size() + 1).toDouble();
        return -1;
    }
    Recorder &rec(int number) { return f.app->recorders().at(number); }

    AppFixture f;   // clock: 05/03/2024 14:07:09
    RecordingCatalog catalog{f.app->recorders(), f.clock};
};

// Catches a state reported for the wrong recorder, a phase given another recorder's name or the
// wrong stable name, or an input lost while recording reported as recording.
TEST_F(StatusReportTest, EachRecorderReportsItsOwnState)
{
    ASSERT_TRUE(rec(2).run.activate());                                   // waiting
    ASSERT_TRUE(rec(3).run.activate() && rec(3).run.startRecording());    // recording, input lost
    rec(3).run.InputLost = true;
    ASSERT_TRUE(rec(4).run.activate() && rec(4).run.awaitSpace());        // waiting for space
    const QStringList expected{"inactive", "waiting", "input_lost", "waiting_for_space"};
    const QJsonArray all = report().status()["recorders"].toArray();
    ASSERT_EQ(all.size(), 4);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(all[n - 1]["number"].toInt(), n);
        EXPECT_EQ(all[n - 1]["name"].toString(), QStringLiteral("Studio %1").arg(n));
        EXPECT_EQ(all[n - 1]["state"].toString(), expected[n - 1]);
        const QByteArray labels = "{recorder=\"" + QByteArray::number(n) + "\",name=\"Studio " + QByteArray::number(n) + '"';
        for (const QString &state : expected)
            EXPECT_EQ(metric("korvanel_recorder_state" + labels + ",state=\"" + state.toUtf8() + "\"}"),
                      state == expected[n - 1] ? 1 : 0);
    }
    rec(3).run.InputLost = false;
    EXPECT_EQ(recorderStatus(3)["state"].toString(), QStringLiteral("recording"));
    ASSERT_TRUE(rec(3).run.pause());
    EXPECT_EQ(recorderStatus(3)["state"].toString(), QStringLiteral("paused"));
}

// Catches a file, levels, loudness or silence fault reported while there is none (stale levels of a
// stopped recorder), a fault's duration counted from the wrong moment, or a disk limit in the wrong
// unit.
TEST_F(StatusReportTest, FileLevelsSilenceAndDisk)
{
    Recorder &r = rec(2);
    auto engine = std::make_unique<ScriptedAudioCtl>();
    engine->shortTerm = -21.25;
    r.setEngine(std::move(engine));
    EXPECT_TRUE(recorderStatus(2)["shortTermLufs"].isNull());   // not recording
    EXPECT_TRUE(recorderStatus(2)["file"].isNull());
    EXPECT_TRUE(recorderStatus(2)["levelsDbfs"].isNull());
    EXPECT_EQ(metric("korvanel_recorder_level_dbfs{recorder=\"2\",name=\"Studio 2\",channel=\"left\"}"), -1);
    ASSERT_TRUE(r.run.activate() && r.run.startRecording());
    r.run.OutputFileName = f.home() + "rec/Korvanel02_05-03-2024_14h-15h.mp3";
    r.run.DTStart = toDayNumberTime(f.clock.now().addSecs(-125));
    SilenceWatch &s = r.run.Faults.DetectSilence;
    s.LevelLeft = -12.5;
    s.LevelRight = -80;
    s.FaultRight = true;
    s.DTStartRight = toDayNumberTime(f.clock.now().addSecs(-75));
    s.FaultCountRight = 3;
    r.run.Disk = DiskMeasure{DiskMeasure::Measured, QStringLiteral("/srv"), 1000LL << 20, 50LL << 20};
    r.run.FreeDiskSpaceLowLimit = true;
    r.run.FreeDiskSpaceLowLimitValue = 100;   // MiB

    const QJsonObject o = recorderStatus(2);
    EXPECT_EQ(o["file"].toString(), QStringLiteral("Korvanel02_05-03-2024_14h-15h.mp3"));
    EXPECT_EQ(o["fileSeconds"].toInt(), 125);
    EXPECT_EQ(o["levelsDbfs"].toArray(), (QJsonArray{-12.5, -80.0}));
    EXPECT_EQ(o["shortTermLufs"].toDouble(), -21.25);
    EXPECT_EQ(metric("korvanel_recorder_short_term_loudness_lufs{recorder=\"2\",name=\"Studio 2\"}"), -21.25);
    EXPECT_EQ(metric("korvanel_recorder_short_term_loudness_lufs{recorder=\"1\",name=\"Studio 1\"}"), -1);
    EXPECT_FALSE(o["silence"]["left"]["fault"].toBool());
    EXPECT_TRUE(o["silence"]["right"]["fault"].toBool());
    EXPECT_EQ(o["silence"]["right"]["seconds"].toInt(), 75);
    EXPECT_EQ(o["silence"]["right"]["since"].toString(), QStringLiteral("2024-03-05T14:05:54"));
    EXPECT_EQ(o["disk"]["lowLimitBytes"].toDouble(), 100.0 * 1024 * 1024);
    EXPECT_TRUE(o["disk"]["belowLimit"].toBool());
    const QByteArray labels = "{recorder=\"2\",name=\"Studio 2\"";
    EXPECT_EQ(metric("korvanel_recorder_silence_seconds" + labels + ",channel=\"right\"}"), 75);
    EXPECT_EQ(metric("korvanel_recorder_silence_seconds" + labels + ",channel=\"left\"}"), 0);
    EXPECT_EQ(metric("korvanel_recorder_silence_faults" + labels + ",channel=\"right\"}"), 3);
    EXPECT_EQ(metric("korvanel_recorder_disk_below_limit" + labels + "}"), 1);
    EXPECT_EQ(metric("korvanel_recorder_disk_free_bytes" + labels + "}"), 50.0 * 1024 * 1024);
    EXPECT_EQ(metric("korvanel_recorder_recording" + labels + "}"), 1);
    EXPECT_EQ(metric("korvanel_recorder_recording{recorder=\"1\",name=\"Studio 1\"}"), 0);
}

// Catches a label value that breaks the text format: a quote, a backslash or a line feed in a
// recorder's name must come escaped.
TEST_F(StatusReportTest, NamesAreEscapedInLabels)
{
    rec(1).settings.Name = QStringLiteral("Studio \"A\"\\\nB");
    EXPECT_EQ(metric("korvanel_recorder_recording{recorder=\"1\",name=\"Studio \\\"A\\\"\\\\\\nB\"}"), 0);
}
} // namespace
