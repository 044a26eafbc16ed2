// Recordings a crash left under their hour-slot name, tidied at the next start.
#include "AppFixture.h"
#include "recording/CrashLeftovers.h"
#include "storage/Files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// A recording file of `bytes` bytes, last written `seconds` after it was created.
void writeRecording(const QString &path, int bytes, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'a'));
    file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
}
}

// Catches a leftover of a crash that keeps its whole-hour name while holding seconds, one without
// audio (killed in its first moments) that stays and fails in every reader, a file of another
// kind touched, and leftovers tidied after a normal close (no crash, nothing left over).
TEST(CrashLeftovers, ACrashLeavesNoPartialSlotFileAndNoFileWithoutAudio)
{
    AppFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    ASSERT_TRUE(f.app->lifecycle().requestClose());
    const QString folder = f.firstRecorder().settings.OutputDir;
    const QString partial = folder + "Korvanel01_05-03-2024_14h-15h.wav";
    const QString empty = folder + "Korvanel01_05-03-2024_15h-16h.mp3";
    const QString stamped = folder + "Korvanel01_05-03-2024_13h10m00s-13h20m00s.wav";
    writeRecording(partial, 1000, 3);
    writeRecording(empty, 0, 0);
    writeRecording(stamped, 1000, 600);
    f.restart();
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_TRUE(QFile::exists(partial) && QFile::exists(empty)) << "tidied after a normal close";

    DayNumberTime created = 0, written = 0, accessed = 0;
    ASSERT_TRUE(Files::fileTimes(partial, created, written, accessed));
    const QString renamed = RecordingNames::movedAsideName(partial, created, written, 1);
    f.restart();   // the run before was killed
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_TRUE(QFile::exists(renamed)) << renamed.toStdString();
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_TRUE(f.journalContains(
        "Fichier sans audio laissé par un arrêt incorrect supprimé : \"Korvanel01_05-03-2024_15h-16h.mp3\""));
    EXPECT_TRUE(QFile::exists(stamped));
}

// Catches a finished hour renamed as a leftover, or a partial one taken for a finished hour.
TEST(CrashLeftovers, OnlyAFileFromTheSlotsFirstMinuteToTheNextHoursIsAWholeSlot)
{
    const QDate day(2024, 3, 5);
    const struct {
        QTime created, written;
        bool whole;
    } cases[] = {
        {QTime(14, 0, 0), QTime(15, 0, 5), true},
        {QTime(14, 0, 59), QTime(15, 0, 0), true},
        {QTime(14, 0, 0), QTime(14, 59, 30), false},
        {QTime(14, 0, 0), QTime(14, 0, 3), false},
        {QTime(14, 3, 0), QTime(15, 0, 2), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CrashLeftovers::spansWholeSlot(QDateTime(day, c.created), QDateTime(day, c.written)), c.whole)
            << c.created.toString().toStdString() << " " << c.written.toString().toStdString();
}
