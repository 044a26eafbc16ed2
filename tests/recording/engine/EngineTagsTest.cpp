// Metadata of recorded files: what each container keeps of the recorder, the date, the slot and
// the time of the first sample, read back with ffprobe and (the broadcast chunk) libsndfile.
#include "EngineTestKit.h"
#include "recording/engine/FileTags.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t Rate = 44100;

const QDateTime FirstSample(QDate(2026, 12, 13), QTime(8, 0, 0, 500));

struct TagCase {
    int format;
    const char *extension;
    const char *date;          // the date ffprobe reads; none where the container keeps none
    const char *softwareKey;   // where the program's name is read; none where FFmpeg names itself
    double tolerance;          // seconds of encoder delay/padding allowed
};

void PrintTo(const TagCase &c, std::ostream *os) { *os << c.extension; }

class EngineTagsTest : public ::testing::Test {
protected:
    void SetUp() override { EngineTestKit::setUp(); }

    QString path(const QString &name) const { return EngineTestKit::tempDir() + QLatin1Char('/') + name; }

    // Records one second of sine with `tags` into `file`.
    static void record(int format, int set, const RecordTags &tags, const QString &file)
    {
        EngineTestKit::setInput(EngineTestKit::sine(Rate, -6, -6));
        EngineConfig config;
        config.sourceFrames = Rate;
        AlsaAudioCtl engine(config);
        engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, EngineTestKit::inputName()));
        engine.SetFILEFORMAT(format);
        engine.SetWaveFormatIdx(set);
        engine.SetOutputFileName(file);
        engine.SetRecordTags(tags);
        engine.StartRecord(2, 44100);
        ASSERT_TRUE(EngineTestKit::waitCaptured(engine, Rate));
        engine.StopRecord();
    }
};

class EngineFormatTagsTest : public EngineTagsTest, public ::testing::WithParamInterface<TagCase> {};

// Catches a format whose file lacks its title (recorder, date, slot), its date, the program's
// name or the time of the first sample, a name whose accents are mangled by the container's text
// encoding, and an MP3 whose LAME tag overwrites the ID3v2 tag in front of it.
TEST_P(EngineFormatTagsTest, TheFileCarriesRecorderDateSlotAndStartTime)
{
    const TagCase c = GetParam();
    const QString file = path(QStringLiteral("tags.%1").arg(QLatin1String(c.extension)));
    record(c.format, 0, {QStringLiteral("Studio Évry"), QStringLiteral("08h-09h"), FirstSample}, file);
    const QMap<QString, QString> tags = EngineTestKit::probeTags(file);
    EXPECT_EQ(tags.value(QStringLiteral("title")), QStringLiteral("Studio Évry 13/12/2026 08h-09h"));
    if (c.date) {
        EXPECT_EQ(tags.value(QStringLiteral("date")), QLatin1String(c.date));
    }
    if (c.softwareKey) {
        EXPECT_TRUE(tags.value(QLatin1String(c.softwareKey)).startsWith(QStringLiteral("Korvanel ")))
            << tags.value(QLatin1String(c.softwareKey)).toStdString();
    }
    if (c.format == afWAV) {   // the comment ffprobe shows is the broadcast chunk's description
        EXPECT_EQ(tags.value(QStringLiteral("time_reference")), QStringLiteral("1270102050"));
    } else {
        EXPECT_EQ(tags.value(QStringLiteral("comment")),
                  FileTags::software() + QStringLiteral(", premier échantillon le 13/12/2026 à 08:00:00.500"));
    }
    if (c.format == afMP4) {
        EXPECT_EQ(tags.value(QStringLiteral("creation_time")),
                  FirstSample.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".000000Z"));
    }
    EXPECT_NEAR(EngineTestKit::decode(file).seconds(), 1.0, c.tolerance);
}

// Catches a recorder name from the settings that breaks a file or its metadata: line breaks,
// tabs and control characters kept in a title, a name cut inside a surrogate pair, a broadcast
// field written past its width (the description overflowing into the originator) or in another
// encoding than ASCII.
TEST_P(EngineFormatTagsTest, NoRecorderNameBreaksTheFile)
{
    const TagCase c = GetParam();
    const QString emoji = QString::fromUcs4(U"\U0001F399");
    QString name = QStringLiteral("Radio\r\nNuit\t« direct »") + QChar(0) + QChar(1) + QStringLiteral(" ");
    const QString kept = QStringLiteral("Radio Nuit « direct » ") + QString(105, QChar(0x3392)) + emoji;   // 128 characters
    name += QString(105, QChar(0x3392)) + emoji + QStringLiteral(" and what is too long");
    const QString file = path(QStringLiteral("name.%1").arg(QLatin1String(c.extension)));
    record(c.format, 0, {name, QStringLiteral("08h-09h"), FirstSample}, file);

    EXPECT_EQ(EngineTestKit::probeTags(file).value(QStringLiteral("title")), kept + QStringLiteral(" 13/12/2026 08h-09h"));
    EXPECT_NEAR(EngineTestKit::decode(file).seconds(), 1.0, c.tolerance);
    if (c.format == afWAV) {
        const BroadcastChunk bext = EngineTestKit::broadcastChunk(file);
        // "㎒" is "MHz" in ASCII: the description is cut at its 256 bytes.
        EXPECT_EQ(bext.description, QByteArray("Radio Nuit ? direct ? ") + QByteArray("MHz").repeated(78));
        EXPECT_EQ(bext.originator, QByteArray("Korvanel"));
        EXPECT_EQ(bext.originationDate, QByteArray("2026-12-13"));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineFormatTagsTest,
                         ::testing::Values(TagCase{afWAV, "wav", "2026-12-13", "encoder", 0.001},
                                           TagCase{afMP3, "mp3", "2026-12-13 08:00", "encoder", 0.2},
                                           TagCase{afWMA, "wma", "2026-12-13", nullptr, 0.1},
                                           TagCase{afOGG, "ogg", "2026-12-13", nullptr, 0.03},
                                           TagCase{afAIFF, "aiff", nullptr, nullptr, 0.001},
                                           TagCase{afMP4, "mp4", "2026-12-13", nullptr, 0.06},
                                           TagCase{afFLAC, "flc", "2026-12-13", "software", 0.001}),
                         [](const auto &info) { return std::string(info.param.extension); });

// Catches a broadcast chunk missing a field, a time reference counted at the capture's rate
// instead of the file's (8000 Hz here) or from another moment than the first sample, and a coding
// history that does not start with the capture.
TEST_F(EngineTagsTest, TheBroadcastChunkGivesTheFirstSampleInTheFileSamplesSinceMidnight)
{
    const auto &sets = FormatCatalog::sets(afWAV);
    const int set8k = int(sets.size()) - 1;
    ASSERT_EQ(sets[size_t(set8k)].rate, 8000);
    const QString file = path(QStringLiteral("bext.wav"));
    record(afWAV, set8k, {QStringLiteral("Studio Évry"), QStringLiteral("08h-09h"), FirstSample}, file);
    const BroadcastChunk bext = EngineTestKit::broadcastChunk(file);
    ASSERT_TRUE(bext.present);
    EXPECT_EQ(bext.description, QByteArray("Studio Evry 13/12/2026 08h-09h"));
    EXPECT_EQ(bext.originator, QByteArray("Korvanel"));
    EXPECT_EQ(bext.originationDate, QByteArray("2026-12-13"));
    EXPECT_EQ(bext.originationTime, QByteArray("08:00:00"));
    EXPECT_EQ(bext.timeReference, quint64(28800.5 * 8000));
    ASSERT_TRUE(FileTags::software().startsWith(QStringLiteral("Korvanel ")));
    EXPECT_TRUE(bext.codingHistory.startsWith("A=PCM,F=44100,W=16,M=stereo,T=" + FileTags::software().toLatin1() + "\r\n"))
        << bext.codingHistory.toStdString();
    EXPECT_TRUE(bext.codingHistory.contains("A=PCM,F=8000,W=8,M=mono,")) << bext.codingHistory.toStdString();
}

// Catches a start without tags that writes an empty or stale broadcast chunk: the engine's own
// clock dates the file, and the tags of one start never label the next file.
TEST_F(EngineTagsTest, AStartWithoutTagsIsDatedByTheEngineAndNeverReusesEarlierOnes)
{
    EngineTestKit::setInput(EngineTestKit::sine(Rate * 2, -6, -6));
    EngineConfig config;
    config.sourceFrames = Rate * 2;
    AlsaAudioCtl engine(config);
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, EngineTestKit::inputName()));
    const QString first = path(QStringLiteral("tagged.wav"));
    const QString second = path(QStringLiteral("untagged.wav"));
    engine.SetOutputFileName(first);
    engine.SetRecordTags({QStringLiteral("Studio"), QStringLiteral("08h-09h"), FirstSample});
    engine.StartRecord(2, 44100);
    engine.StopRecord();
    const QDateTime before = QDateTime::currentDateTime();
    engine.SetOutputFileName(second);
    engine.StartRecord(2, 44100);
    engine.StopRecord();
    const QDateTime after = QDateTime::currentDateTime();
    if (after.date() != before.date())
        GTEST_SKIP() << "started at midnight";

    const BroadcastChunk bext = EngineTestKit::broadcastChunk(second);
    ASSERT_TRUE(bext.present);
    EXPECT_EQ(bext.originator, QByteArray("Korvanel"));
    EXPECT_EQ(bext.description, QByteArray(before.toString(QStringLiteral("dd/MM/yyyy")).toLatin1()));
    const qint64 ms = qint64(bext.timeReference * 1000 / Rate);
    EXPECT_GE(ms, before.time().msecsSinceStartOfDay() - 1);
    EXPECT_LE(ms, after.time().msecsSinceStartOfDay() + 1);
}

} // namespace
