// Recording file names: the hour-slot name, the time-stamped name after a stop, moving aside a file
// that a new recording would overwrite, parsing a name back, and the destination folder checks.
#include "AppFixture.h"
#include "app/AppLifecycle.h"
#include "storage/Files.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
void touch(const QString &path, const QByteArray &data = "audio")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QDateTime at(int day, int h, int m, int s) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

// A started application with its destination folder in the temporary home.
struct NamesFixture : AppFixture {
    NamesFixture()
    {
        app->lifecycle().start();
        folder = home() + "rec/";
        QDir().mkpath(folder);
        firstRecorder().settings.OutputDir = folder;
    }
    QString folder;
};

struct ExtCase {
    int format;
    const char *ext;
};
class SlotName : public testing::TestWithParam<ExtCase> {};
} // namespace

// Catches a wrong extension for a format, unpadded numbers and a slot end that wraps to 00.
TEST_P(SlotName, CarriesRecorderDateSlotAndExtension)
{
    const ExtCase c = GetParam();
    EXPECT_EQ(RecordingNames::slotFileName("/r", 1, at(5, 14, 7, 9), c.format),
              QString("/r/Korvanel01_05-03-2024_14h-15h.") + c.ext);
    EXPECT_EQ(RecordingNames::slotFileName("/r/", 1, QDateTime(QDate(2024, 11, 30), QTime(23, 59, 59)), c.format),
              QString("/r/Korvanel01_30-11-2024_23h-24h.") + c.ext);
    EXPECT_EQ(RecordingNames::slotFileName("/r", 1, QDateTime(QDate(2024, 1, 2), QTime(0, 0)), c.format),
              QString("/r/Korvanel01_02-01-2024_00h-01h.") + c.ext);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SlotName,
                         testing::Values(ExtCase{0, "wav"}, ExtCase{1, "mp3"}, ExtCase{2, "wma"}, ExtCase{3, "ogg"},
                                         ExtCase{4, "vox"}, ExtCase{5, "au"}, ExtCase{6, "aif"}, ExtCase{7, "mp4"},
                                         ExtCase{8, "flc"}));

// Catches a name built from another moment than the clock's, or outside the destination folder.
TEST(RecordingNames, OutputFileNameFollowsTheClockAndTheFolder)
{
    NamesFixture f;
    f.clock.set(at(5, 9, 59, 59));
    f.firstRecorder().settings.OutputFormatIdx = 8;
    EXPECT_EQ(f.app->names().outputFileName(f.firstRecorder()), f.folder + "Korvanel01_05-03-2024_09h-10h.flc");
}

namespace {
struct RenameCase {
    const char *what;
    bool autoSplit;
    QDateTime start, stop;
    const char *slot;      // the hour-slot name the recording started under
    const char *renamed;   // "" when the file keeps its slot name
    double tail = 0;       // seconds the file went on after the stop (overlapping split)
};
class Rename : public testing::TestWithParam<RenameCase> {};
} // namespace

// Catches a full hour renamed (also when its overlap runs into the next hour), a partial hour kept,
// a stop time that is not where the file ends (the end of its overlap), the wrong form (one date or
// two) and a rename that is not journaled in its two lines.
TEST_P(Rename, GivesTheRealTimesUnlessTheFileSpansItsHour)
{
    const RenameCase c = GetParam();
    NamesFixture f;
    Recorder &k = f.firstRecorder();
    f.app->userPrefs().AudioFileAutoSplit = c.autoSplit;
    k.run.OutputFileName = f.folder + c.slot;
    touch(k.run.OutputFileName);
    k.run.DTStart = toDayNumberTime(c.start);
    k.run.DTStop = toDayNumberTime(c.stop);
    const int linesBefore = int(f.journalTexts().size());

    f.app->names().renameRecordingFile(f.firstRecorder(), {k.run.OutputFileName, k.run.DTStart, k.run.DTStop, 0, 0, c.tail});

    const QStringList lines = f.journalTexts().mid(linesBefore);
    if (QString(c.renamed).isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(k.run.OutputFileName)) << c.what;
        EXPECT_TRUE(lines.isEmpty()) << c.what;
        return;
    }
    EXPECT_FALSE(QFileInfo::exists(k.run.OutputFileName)) << c.what;
    EXPECT_TRUE(QFileInfo::exists(f.folder + c.renamed)) << c.what;
    ASSERT_EQ(lines.size(), 2) << c.what;
    EXPECT_TRUE(lines[0].endsWith(QString("[-] Renommage fichier \"%1\" en \"%2\"...").arg(c.slot, c.renamed))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("Renommage effectué avec succès.")) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    testing::Values(
        RenameCase{"full hour", true, at(5, 13, 0, 0), at(5, 14, 0, 0), "Korvanel01_05-03-2024_13h-14h.mp3", ""},
        RenameCase{"full hour into midnight", true, at(5, 23, 0, 0), at(6, 0, 0, 0), "Korvanel01_05-03-2024_23h-24h.mp3", ""},
        RenameCase{"full hour with offset", true, at(5, 13, 0, 10), at(5, 14, 0, 10), "Korvanel01_05-03-2024_13h-14h.mp3", ""},
        RenameCase{"full hour, its overlap after it", true, at(5, 13, 0, 0), at(5, 14, 0, 0),
                   "Korvanel01_05-03-2024_13h-14h.mp3", "", 60},
        RenameCase{"split, started late, named to the end of its overlap", true, at(5, 13, 20, 0), at(5, 14, 0, 1),
                   "Korvanel01_05-03-2024_13h-14h.mp3", "Korvanel01_05-03-2024_13h20m00s-14h00m06s.mp3", 5.2},
        RenameCase{"split, ended early", true, at(5, 10, 0, 0), at(5, 10, 45, 12), "Korvanel01_05-03-2024_10h-11h.mp3",
                   "Korvanel01_05-03-2024_10h00m00s-10h45m12s.mp3"},
        RenameCase{"split, seconds only", true, at(5, 10, 0, 2), at(5, 10, 0, 40), "Korvanel01_05-03-2024_10h-11h.mp3",
                   "Korvanel01_05-03-2024_10h00m02s-10h00m40s.mp3"},
        RenameCase{"split, started late, to midnight", true, at(5, 23, 30, 0), at(6, 0, 0, 0),
                   "Korvanel01_05-03-2024_23h-24h.wav", "Korvanel01_05-03-2024_23h30m00s-00h00m00s.wav"},
        RenameCase{"no split, same day", false, at(5, 9, 30, 0), at(5, 11, 10, 0), "Korvanel01_05-03-2024_09h-10h.mp3",
                   "Korvanel01_05-03-2024_09h30m00s-11h10m00s.mp3"},
        RenameCase{"no split, full hour still renamed", false, at(5, 13, 0, 0), at(5, 14, 0, 0),
                   "Korvanel01_05-03-2024_13h-14h.ogg", "Korvanel01_05-03-2024_13h00m00s-14h00m00s.ogg"},
        RenameCase{"no split, over midnight", false, at(5, 23, 30, 0), at(6, 0, 15, 0), "Korvanel01_05-03-2024_23h-24h.mp3",
                   "Korvanel01_05-03-2024_23h30m00s_06-03-2024_00h15m00s.mp3"}));

// Catches a failed move reported as success, a file lost or overwritten by it, and the recorded
// name changed although the file kept its old one.
TEST(RecordingNames, FailedRenameJournalsTheErrorAndKeepsTheFile)
{
    NamesFixture f;
    Recorder &k = f.firstRecorder();
    k.run.OutputFileName = f.folder + "Korvanel01_05-03-2024_10h-11h.mp3";
    touch(k.run.OutputFileName, "new recording");
    const QString occupied = f.folder + "Korvanel01_05-03-2024_10h05m00s-10h20m00s.mp3";
    touch(occupied, "older recording");
    k.run.DTStart = toDayNumberTime(at(5, 10, 5, 0));
    k.run.DTStop = toDayNumberTime(at(5, 10, 20, 0));

    f.app->names().renameRecordingFile(f.firstRecorder(), {k.run.OutputFileName, k.run.DTStart, k.run.DTStop, 0, 0, 0});

    EXPECT_TRUE(f.journalTexts().last().endsWith("[Erreur] Erreur détectée lors du renommage !"));
    EXPECT_TRUE(QFileInfo::exists(k.run.OutputFileName));
    QFile older(occupied);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older recording");
    EXPECT_EQ(k.run.OutputFileName, f.folder + "Korvanel01_05-03-2024_10h-11h.mp3");
}

// Catches a recording that would overwrite an earlier file of the same slot, a moved-aside name
// that the parser refuses (so the player warns about the file and never lists it) or reads back
// with other times than the file's own start and stop, and a name already taken that is overwritten.
TEST(RecordingNames, MovesAnExistingFileAsideUnderANameThatReadsBack)
{
    NamesFixture f;
    const QString slot = f.folder + "Korvanel01_05-03-2024_14h-15h.mp3";
    EXPECT_TRUE(f.app->names().moveAside(f.firstRecorder(), slot));   // nothing there: nothing to do
    EXPECT_TRUE(QDir(f.folder).entryList(QDir::Files).isEmpty());

    struct Run {
        const char *what;
        QDateTime written;   // invalid: an hour after the file's birth (now)
        bool startIsWrite;   // a write before the birth (a copied file) starts the name too
    };
    const QDateTime copied = at(5, 14, 42, 7);
    const Run runs[] = {{"written an hour after its birth", QDateTime(), false},
                        {"copied, written before its birth", copied, true},
                        {"copied again: the name is taken", copied, true}};
    QStringList asides;
    for (const Run &run : runs) {
        touch(slot, run.what);
        QFile file(slot);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QDateTime lastWrite = run.written.isValid() ? run.written : QDateTime::currentDateTime().addSecs(3600);
        ASSERT_TRUE(file.setFileTime(lastWrite, QFileDevice::FileModificationTime));
        file.close();
        DayNumberTime created = 0, written = 0, accessed = 0;
        ASSERT_TRUE(Files::fileTimes(slot, created, written, accessed));
        const QDateTime start = toQDateTime(run.startIsWrite ? written : created), stop = toQDateTime(written);

        const QStringList before = QDir(f.folder).entryList(QDir::Files);
        ASSERT_TRUE(f.app->names().moveAside(f.firstRecorder(), slot)) << run.what;
        EXPECT_FALSE(QFileInfo::exists(slot)) << run.what;
        QStringList added = QDir(f.folder).entryList(QDir::Files);
        for (const QString &name : before)
            added.removeOne(name);
        ASSERT_EQ(added.size(), 1) << run.what;
        asides << added.first();

        RecordingFileInfo info;
        ASSERT_TRUE(RecordingNames::recordingFileInfo(f.folder + added.first(), info))
            << run.what << ": " << added.first().toStdString();
        EXPECT_EQ(info.KorvanelIndex, 1);
        EXPECT_EQ(QDate(info.YearStart, info.MonthStart, info.DayStart), start.date()) << run.what;
        EXPECT_EQ(QTime(info.HourStart, info.MinuteStart, info.SecondStart), QTime(start.time().hour(),
                  start.time().minute(), start.time().second())) << run.what;
        EXPECT_EQ(QTime(info.HourStop, info.MinuteStop, info.SecondStop), QTime(stop.time().hour(),
                  stop.time().minute(), stop.time().second())) << run.what;
        EXPECT_TRUE(added.first().endsWith(".mp3"));
    }
    EXPECT_EQ(asides[1], "Korvanel01_05-03-2024_14h42m07s-14h42m07s.mp3");
    EXPECT_EQ(asides[2], "Korvanel01_05-03-2024_14h42m07s-14h42m07s.2.mp3");
    QFile kept(f.folder + asides[1]);   // the earlier file under the taken name is kept
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(runs[1].what));
    EXPECT_TRUE(f.journalTexts().last().endsWith("Renommage effectué avec succès."));
}

namespace {
struct ParseCase {
    const char *name;
    bool ok;
    int hourStart, minuteStart, secondStart, hourStop, minuteStop, secondStop;
};
class ParseName : public testing::TestWithParam<ParseCase> {};
} // namespace

// Catches names accepted that the player must refuse (no such recorder, bad date, two dates) and
// accepted names whose hours or times are read from the wrong characters.
TEST_P(ParseName, ReadsBackWhatTheNameSays)
{
    const ParseCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + c.name;
    touch(path);
    RecordingFileInfo info;
    info.FileLength = 1234;
    ASSERT_EQ(RecordingNames::recordingFileInfo(path, info), c.ok) << c.name;
    EXPECT_EQ(info.FileLength, 0);
    if (!c.ok)
        return;
    EXPECT_EQ(info.FileName, path);
    EXPECT_EQ(info.KorvanelIndex, QString(c.name).mid(8, 2).toInt());   // recorders 1 to 4
    EXPECT_EQ(info.DayStart, 5);
    EXPECT_EQ(info.MonthStart, 3);
    EXPECT_EQ(info.YearStart, 2024);
    EXPECT_EQ(info.HourStart, c.hourStart);
    EXPECT_EQ(info.MinuteStart, c.minuteStart);
    EXPECT_EQ(info.SecondStart, c.secondStart);
    EXPECT_EQ(info.HourStop, c.hourStop);
    EXPECT_EQ(info.MinuteStop, c.minuteStop);
    EXPECT_EQ(info.SecondStop, c.secondStop);
    EXPECT_NEAR(info.DTStart * 86400, (c.hourStart * 60 + c.minuteStart) * 60 + c.secondStart, 0.001);
    EXPECT_NEAR(info.DTStop * 86400, (c.hourStop * 60 + c.minuteStop) * 60 + c.secondStop, 0.001);
    EXPECT_GT(info.DTCreation, 0);
    EXPECT_GT(info.DTLastWrite, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ParseName,
    testing::Values(ParseCase{"Korvanel01_05-03-2024_14h-15h.mp3", true, 14, 0, 0, 15, 0, 0},
                    ParseCase{"korvanel01_05-03-2024_14h-15h.mp3", true, 14, 0, 0, 15, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_23h-24h.mp3", true, 23, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14H-15H.WAV", true, 14, 0, 0, 15, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14h03m10s-14h42m07s.mp3", true, 14, 3, 10, 14, 42, 7},
                    ParseCase{"Korvanel01_05-03-2024_23h30m00s-00h00m00s.wav", true, 23, 30, 0, 0, 0, 0},
                    ParseCase{"Korvanel00_05-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel04_05-03-2024_14h-15h.mp3", true, 14, 0, 0, 15, 0, 0},
                    ParseCase{"Korvanel05_05-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-13-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_32-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2000_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_24h-25h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_23h30m00s_06-03-2024_00h15m00s.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14h03m60s-14h42m07s.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14h03m10s-24h42m07s.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14h03m10s-14h42m07x.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01_05-03-2024_14h03", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"KorvanelXY_05-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Recorder01_05-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Korvanel01-05-03-2024_14h-15h.mp3", false, 0, 0, 0, 0, 0, 0},
                    ParseCase{"Enr01_Test.wav", false, 0, 0, 0, 0, 0, 0}));

// Catches a folder or a missing file taken for a recording.
TEST(RecordingNames, ParserRefusesWhatIsNotAFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Korvanel01_05-03-2024_14h-15h.mp3";
    QDir().mkpath(folder);
    RecordingFileInfo info;
    EXPECT_FALSE(RecordingNames::recordingFileInfo(folder, info));
    EXPECT_FALSE(RecordingNames::recordingFileInfo(dir.path() + "/Korvanel01_05-03-2024_15h-16h.mp3", info));
    EXPECT_TRUE(info.FileName.isEmpty());
}

// Catches a folder on a CD or DVD accepted for recording, a missing folder without its hint, and
// the Enter key that does not create the folder (or creates it although the operator said no).
TEST(RecordingNames, DestinationFolderIsCheckedAndCreatedOnRequest)
{
    NamesFixture f;
    const auto r = [&f]() -> const RecorderPanelView & { return f.app->view().get().recorders[0]; };
    const QString cdrom = f.home() + "cdrom";
    QDir().mkpath(cdrom + "/audio");
    f.volumes.entries.append({cdrom, "iso9660", "/dev/sr0", 5, "CD-ROM", true, 700, 0});
    RecordingNames &names = f.app->names();

    names.setOutputDir(f.firstRecorder(), cdrom + "/audio");
    EXPECT_FALSE(f.firstRecorder().run.OutputDirCanBeUsed);
    EXPECT_FALSE(r().powerEnabled);
    EXPECT_TRUE(r().outputDirHintVisible);
    EXPECT_EQ(r().outputDirHint, "Répertoire non autorisé : lecteur \"" + cdrom + "\" = lecteur CD ou DVD");

    names.setOutputDir(f.firstRecorder(), f.folder);
    EXPECT_TRUE(f.firstRecorder().run.OutputDirCanBeUsed);
    EXPECT_TRUE(r().powerEnabled);
    EXPECT_FALSE(r().outputDirHintVisible);

    const QString missing = f.home() + "nouveau";
    names.setOutputDir(f.firstRecorder(), missing);
    EXPECT_FALSE(r().powerEnabled);
    EXPECT_TRUE(r().outputDirHintVisible);
    EXPECT_EQ(r().outputDirHint, "Répertoire inexistant, appuyez sur la touche ENTREE pour le créer maintenant");

    f.dialogs.confirmAnswer = Dialogs::Answer::No;
    names.createOutputDir(f.firstRecorder());
    EXPECT_FALSE(QFileInfo(missing).isDir());
    f.dialogs.confirmAnswer = Dialogs::Answer::Yes;
    names.createOutputDir(f.firstRecorder());
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(f.dialogs.questions.last(),
              "Le répertoire spécifié\r" + missing + "\rn'existe pas. Souhaitez-vous le créer maintenant ?");
    EXPECT_TRUE(r().powerEnabled);
    EXPECT_FALSE(r().outputDirHintVisible);
}
