// A drive short of space at the start of an hour or after a write error: the recorder stays active,
// waits quietly and records as soon as there is room above the drive's low limit, even for less
// than an hour.
#include "RecordingFixture.h"

#include <gtest/gtest.h>

namespace {
constexpr qint64 MiB = qint64(1) << 20;

// An active recorder programmed for noon, on a drive of the test whose low limit is 100 MiB.
struct NoonRecorder : RecordingFixture {
    NoonRecorder()
    {
        Recorder &k = firstRecorder();
        k.run.InputDeviceOK = true;
        k.run.FreeDiskSpaceLowLimit = true;
        k.run.FreeDiskSpaceLowLimitValue = 100;
        rec().activate(firstRecorder());
        programmeOnly({12});
        tickAt(at(11, 59, 59));
        engine->calls.clear();
    }
    void setFree(qint64 bytes) { volumes.entries[0].freeBytes = bytes; }
    qint64 bytesPerMinute() const
    {
        const AudioChoice &a = firstRecorder().run.Audio;
        return a.ParamsBytesPerSecond.value(a.ParamsIndex) * 60;
    }
    void ticks(int fromSecond, int toSecond)
    {
        for (int s = fromSecond; s <= toSecond; ++s)
            tickAt(at(12, 0, s));
    }
    int linesWith(const QString &part, int from) const { return int(lines(from).filter(part).size()); }
};
} // namespace

// Catches a recorder switched off for good by a drive at its low limit when the hour starts, a
// shortage journaled at every quiet check, and a recorder that does not record once room comes back
// (with less than an hour of it).
TEST(SpaceWait, ShortAtTheHourWaitsActiveAndRecordsOnceThereIsRoom)
{
    NoonRecorder f;
    ASSERT_GT(f.bytesPerMinute(), 0);
    const Recorder &k = f.firstRecorder();
    f.setFree(100 * MiB);
    const int from = f.mark();
    f.ticks(0, 12);
    EXPECT_TRUE(k.run.active());
    EXPECT_FALSE(k.run.recording());
    EXPECT_EQ(f.engineCalls("StartRecord"), 0);
    EXPECT_EQ(f.linesWith("Espace disque insuffisant", from), 1) << f.lines(from).join('\n').toStdString();
    EXPECT_EQ(f.linesWith("Enregistreur maintenu actif : l'enregistrement démarrera dès que l'espace disque le permettra "
                          "(vérification toutes les 5 secondes).", from),
              1);

    f.setFree(100 * MiB + 40 * f.bytesPerMinute());   // forty minutes above the limit
    f.ticks(13, 18);
    EXPECT_EQ(f.linesWith("reprise de l'enregistrement.", from), 1);
    EXPECT_EQ(f.engineCalls("StartRecord"), 1);
    EXPECT_TRUE(k.run.recording());
    EXPECT_FALSE(k.run.waitingForSpace());
}

// Catches a recording that, after a write error, resumes only once a whole hour's worth is free:
// room for a few minutes is recorded.
TEST(SpaceWait, AfterAWriteErrorAFewMinutesOfRoomAreRecorded)
{
    NoonRecorder f;
    f.firstRecorder().run.FreeDiskSpaceLowLimit = false;
    f.tickAt(f.at(12, 0, 0));
    ASSERT_TRUE(f.firstRecorder().run.recording());
    f.setFree(0);
    f.engine->pendingEvents.append({AudioEngineEvent::WriteError, QStringLiteral("Erreur d'écriture : No space left on device")});
    f.ticks(1, 6);
    ASSERT_FALSE(f.firstRecorder().run.recording());
    f.setFree(10 * f.bytesPerMinute());
    f.ticks(7, 12);
    EXPECT_TRUE(f.firstRecorder().run.recording());
    EXPECT_EQ(f.engineCalls("StartRecord"), 2);
}
