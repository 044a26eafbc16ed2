// The automatic purge: which files go, when, and what it never touches.
#include "AppFixture.h"
#include "journal/Journal.h"
#include "storage/Files.h"
#include "storage/Purge.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>

namespace {
class PurgeAuto : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.app->userPrefs().BackupDurationInDays = 31;
        f.app->userPrefs().AudioFilePurgeAuto = true;
        f.app->userPrefs().LogFilePurgeAuto = true;
        dest = f.home() + "rec/";
        logs = f.app->journal().journalPath();
        f.firstRecorder().settings.OutputDir = dest;
    }
    // Creates the file and returns its creation time as the purge reads it.
    QDateTime create(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        DayNumberTime created = 0;
        EXPECT_TRUE(Files::fileCreation(path, created));
        return toQDateTime(created);
    }
    void purgeAt(const QDateTime &when)
    {
        f.clock.set(when);
        f.app->purge().purgeOldFiles(f.firstRecorder());
    }
    static bool exists(const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

    AppFixture f;
    QString dest, logs;
};
}

// Catches an age rounded up (31 days 23 hours taken for 32) or compared with >= instead of >.
TEST_F(PurgeAuto, AgeIsWholeDaysAboveTheRetention)
{
    const std::pair<qint64, bool> cases[] = {{31 * 24 + 23, true}, {32 * 24, false}, {45 * 24, false}};
    for (const auto &[hours, stays] : cases) {
        const QString path = dest + "2024/03/Korvanel01_2024-03-05_14h-15h.mp3";
        const QDateTime created = create(path);
        purgeAt(created.addSecs(hours * 3600));
        EXPECT_EQ(exists(path), stays) << hours;
        if (!stays) {
            EXPECT_TRUE(f.journalContains(QString("Korvanel01_2024-03-05_14h-15h.mp3 : fichier âgé de %1 jours, supprimé.").arg(hours / 24)));
        }
    }
    EXPECT_TRUE(f.journalContains("Purge automatique, recherche des fichiers dont l'âge est supérieur à 31 jours..."));
}

// Catches name tests that delete write-test files, foreign files, other recorders' files or non-RTF
// journal files, and an extension filter on recordings.
TEST_F(PurgeAuto, OnlyOurOwnNamesGo)
{
    const std::pair<QString, bool> files[] = {
        {dest + "Korvanel01_Test.wav", true}, {dest + "Korvanel01_notes.txt", false},
        {dest + "sub/korvanel01_lower.WAV", false}, {dest + "Korvanel01", true}, {dest + "Other.wav", true},
        {dest + "Korvanel02_2024.wav", true}, {dest + "Log_01-01-24.rtf", true},
        {logs + "Log_01-01-24.rtf", false}, {logs + "old/Log_02-01-24.RTF", false}, {logs + "Log_notes.txt", true},
        {logs + "Log_test.rtf", true}, {logs + "Korvanel01_x.wav", true}};
    QDateTime created;
    for (const auto &[path, stays] : files)
        created = create(path);
    purgeAt(created.addDays(40));
    for (const auto &[path, stays] : files)
        EXPECT_EQ(exists(path), stays) << path.toStdString();
    EXPECT_TRUE(f.journalContains("Log_01-01-24.rtf : fichier âgé de 40 jours, supprimé."));
}

// Catches a search that ignores the last-change filter: a file written yesterday is not reported,
// however old its creation.
TEST_F(PurgeAuto, RecentlyWrittenFilesAreNotReported)
{
    const QString path = logs + "Log_01-01-24.rtf";
    const QDateTime now = create(path).addDays(60);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(now.addDays(-1), QFileDevice::FileModificationTime));
    file.close();
    purgeAt(now);
    EXPECT_TRUE(exists(path));
}

// Catches a switched-off purge that deletes anyway or forgets its warning.
TEST_F(PurgeAuto, SwitchedOffKindsWarnAndStay)
{
    const QString recording = dest + "Korvanel01_a.wav";
    const QString journalFile = logs + "Log_01-01-24.rtf";
    create(recording);
    const QDateTime created = create(journalFile);
    f.app->userPrefs().AudioFilePurgeAuto = false;
    purgeAt(created.addDays(40));
    EXPECT_TRUE(f.journalContains("Purge automatique des fichiers audio désactivée."));
    EXPECT_TRUE(exists(recording));
    EXPECT_FALSE(exists(journalFile));
    f.app->userPrefs().AudioFilePurgeAuto = true;
    f.app->userPrefs().LogFilePurgeAuto = false;
    create(journalFile);
    purgeAt(created.addDays(40));
    EXPECT_TRUE(f.journalContains("Purge automatique des fichiers de suivi (log) désactivée."));
    EXPECT_FALSE(exists(recording));
}

// Catches a walk that follows a link out of the destination folder, or deletes a link or its target.
TEST_F(PurgeAuto, SymbolicLinksAreNeitherFollowedNorDeleted)
{
    namespace fs = std::filesystem;
    const QString outside = f.home() + "elsewhere/";
    const QString outsideFile = outside + "Korvanel01_old.wav";
    const QDateTime created = create(outsideFile);
    QDir().mkpath(dest);
    fs::create_directory_symlink(outside.toStdString(), (dest + "archive").toStdString());
    fs::create_symlink(outsideFile.toStdString(), (dest + "Korvanel01_link.wav").toStdString());
    purgeAt(created.addDays(40));
    EXPECT_TRUE(exists(outsideFile));
    EXPECT_TRUE(QFileInfo(dest + "Korvanel01_link.wav").isSymLink());
    EXPECT_FALSE(f.journalContains("supprimé."));
}

// Catches a purge that deletes the file being recorded: when the clock jumps far ahead, or with a
// short retention, the live file is old enough by its dates but must stay.
TEST_F(PurgeAuto, TheFileBeingRecordedStays)
{
    const QString live = dest + "Korvanel01_05-03-2024_14h-15h.wav";
    const QString old = dest + "Korvanel01_05-03-2024_13h-14h.wav";
    const QDateTime created = create(live);
    create(old);
    f.firstRecorder().run.OutputFileName = live;
    f.firstRecorder().run.activate();
    f.firstRecorder().run.startRecording();
    purgeAt(created.addDays(400));
    EXPECT_TRUE(exists(live));
    EXPECT_FALSE(exists(old));
}
