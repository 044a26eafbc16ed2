// Where the files go when the destination folder is not there: a folder missing at start-up (a disk
// or a share mounted later) or replaced by a file keeps its place in the settings, new files go
// into the audio folder meanwhile, and the first file after its return goes back to it.
#include "AppFixture.h"
#include "RecordingFixture.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
// A program started with "-autostart" whose settings name `destination` as the recorder's folder,
// recording every hour.
struct AutoStarted : AppFixture {
    explicit AutoStarted(const QString &folderName) : AppFixture({"-autostart"}), destination(home() + folderName + "/")
    {
        IniFile ini(iniPath());
        ini.writeString("Rec1", "DirDest", destination);
        ini.writeBool("Files", "AudioFileAutoSplit", true);
        ini.save();
        clock.set(at(14, 10, 0));
        app->lifecycle().start();
        engine->calls.clear();   // the start-up write test's own calls
    }

    void tickAt(const QDateTime &t)
    {
        clock.set(t);
        app->tick().superviseAll();
    }
    void ticks(int h, int m, int fromSecond, int toSecond)
    {
        for (int s = fromSecond; s <= toSecond; ++s)
            tickAt(at(h, m, s));
    }
    static QDateTime at(int h, int m, int s) { return QDateTime(QDate(2024, 3, 5), QTime(h, m, s)); }
    int linesWith(const QString &part) const { return int(journalTexts().filter(part).size()); }
    static std::string recordings(const QString &folder)
    {
        return QDir(folder).entryList({"Korvanel01_*"}, QDir::Files, QDir::Name).join(' ').toStdString();
    }
    QString audioFolder() const { return app->paths().AudioPath; }

    QString destination;
};
} // namespace

// Catches a destination missing at start-up replaced for good by the audio folder (and saved so),
// made on the drive beneath by the automatic restart, or journaled at every check: the setting stays,
// the absence and the return are journaled once each, the hour is recorded in the audio folder, and
// the file after the return goes to the destination while the file in progress is not cut.
TEST(Destination, MissingAtStartUpIsAwaitedWhileTheAudioFolderRecords)
{
    AutoStarted f("nas");
    const Recorder &k = f.firstRecorder();
    ASSERT_TRUE(k.run.active());
    f.ticks(14, 10, 1, 12);
    EXPECT_FALSE(QFileInfo::exists(f.destination));
    EXPECT_EQ(k.settings.OutputDir, f.destination);
    EXPECT_EQ(f.linesWith("Dossier de destination \"" + f.destination + "\" introuvable. Enregistrement dans le dossier \""
                          + f.audioFolder() + "\" en attendant son retour (vérification toutes les 5 secondes)."),
              1);
    EXPECT_TRUE(k.run.recording());
    EXPECT_EQ(f.recordings(f.audioFolder()), "Korvanel01_05-03-2024_14h-15h.mp3");

    ASSERT_TRUE(QDir().mkpath(f.destination));   // the disk is mounted
    f.ticks(14, 10, 13, 30);
    EXPECT_EQ(f.linesWith("Dossier de destination \"" + f.destination + "\" de nouveau disponible"), 1);
    EXPECT_EQ(f.engine->calls.filter("StartRecord").size(), 1);   // the hour in progress goes on

    f.ticks(15, 0, 0, 2);
    EXPECT_EQ(f.recordings(f.destination), "Korvanel01_05-03-2024_15h-16h.mp3");
    EXPECT_THAT(f.recordings(f.audioFolder()), testing::MatchesRegex("Korvanel01_05-03-2024_14h10m0.s-15h00m0.s\\.mp3"));
    f.app->prefs().saveSettings(f.iniPath());
    EXPECT_EQ(IniFile(f.iniPath()).readString("Rec1", "DirDest", ""), f.destination);
    EXPECT_EQ(f.linesWith("introuvable"), 1);
}

// Catches a destination folder replaced by a file taken for a full disk ("Actuel = 0 Octets" on a
// drive with room) that switches the recorder off for good: the journal names the path as a file,
// the hour is recorded in the audio folder, and once a folder is there again the next file goes to it.
TEST(Destination, ReplacedByAFileIsSaidAndRecordedAround)
{
    RecordingFixture f;
    Recorder &k = f.firstRecorder();
    k.run.InputDeviceOK = true;
    f.app->userPrefs().AudioFileAutoSplit = true;
    f.rec().activate(f.firstRecorder());
    f.programmeOnly({15, 16});
    const QString path = QDir::cleanPath(f.folder);
    ASSERT_TRUE(QDir(f.folder).removeRecursively());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const int from = f.mark();
    for (int s = 0; s <= 5; ++s)
        f.tickAt(f.at(14, 59, 50 + s));
    f.tickAt(f.at(15, 0, 0));
    const QStringList lines = f.lines(from);
    EXPECT_EQ(lines.filter("Destination des enregistrements \"" + f.folder + "\" : c'est un fichier, pas un dossier.").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("Espace disque insuffisant").isEmpty());
    EXPECT_TRUE(k.run.active());
    EXPECT_TRUE(k.run.recording());
    EXPECT_TRUE(QFileInfo::exists(f.app->paths().AudioPath + "Korvanel01_05-03-2024_15h-16h.mp3"));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(f.folder));
    for (int s = 1; s <= 10; ++s)
        f.tickAt(f.at(15, 0, s));
    f.tickAt(f.at(16, 0, 0));
    EXPECT_EQ(f.lines(from).filter("de nouveau disponible").size(), 1);
    EXPECT_EQ(f.files(), QStringList{"Korvanel01_05-03-2024_16h-17h.mp3"});
}
