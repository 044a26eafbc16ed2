// The recordings browser without a window: the grid lit by a full search, the slot search, the
// period label, the list and its Previous and Next, loading a file and the position slider, the
// refresh at the end of a recording, against a media player that plays nothing.
#include "PlayerTestSupport.h"
#include "player/FileSearch.h"
#include "recording/RecorderControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Mark {
    int row, col, count;
};
struct GridCase {
    const char *what;
    std::vector<const char *> files;   // relative to the destination folder; "{n}": n days back
    int ageDays;                       // the clock's day, counted from the files' creation
    std::vector<Mark> marks;           // every other data cell stays empty
    int listed;
    int warnings;
};
class GridMarks : public testing::TestWithParam<GridCase> {};
} // namespace

// Catches a mark in the wrong cell or counted once for two files, a file past the age limit listed,
// a refused name not reported (or reported twice), a write-test file listed, a subfolder not
// searched and a file dated outside the grid that lights a cell.
TEST_P(GridMarks, FullSearchLightsTheSlotsOfTheFilesFound)
{
    const GridCase c = GetParam();
    PlayerFixture f(c.ageDays);
    for (const char *file : c.files)
        f.write(file);
    f.player().searchFiles(true);

    const PlayerGrid &grid = f.player().view().grid;
    EXPECT_EQ(grid.date(1), f.today);
    EXPECT_EQ(grid.date(31), f.today.addDays(-30));
    int expectedTotal = 0, total = 0;
    for (const Mark &m : c.marks) {
        EXPECT_EQ(grid.count(m.col, m.row), m.count) << "row " << m.row << ", col " << m.col;
        expectedTotal += m.count;
    }
    for (int row = 1; row <= PlayerGrid::kDays; ++row)
        for (int col = 1; col <= PlayerGrid::kHours; ++col)
            total += grid.count(col, row);
    EXPECT_EQ(total, expectedTotal);
    EXPECT_EQ(f.player().view().files.size(), c.listed);
    EXPECT_EQ(f.warnings().size(), c.warnings) << f.warnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, GridMarks,
    testing::Values(
        GridCase{"two files in one slot",
                 {"Korvanel01_{0}_14h-15h.mp3", "Korvanel01_{0}_14h05m00s-14h30m00s.wav"}, 0, {{1, 15, 2}}, 2, 0},
        GridCase{"the oldest row and a name dated before it",
                 {"Korvanel01_{30}_00h-01h.mp3", "Korvanel01_{31}_08h-09h.mp3", "Korvanel01_{1}_23h-24h.flc"}, 0,
                 {{31, 1, 1}, {2, 24, 1}}, 3, 0},
        GridCase{"a file created 31 days ago is listed", {"Korvanel01_{0}_10h-11h.mp3"}, 31, {{1, 11, 1}}, 1, 0},
        GridCase{"a file created 32 days ago is ignored", {"Korvanel01_{0}_10h-11h.mp3"}, 32, {}, 0, 0},
        GridCase{"names the parser refuses give one warning each",
                 {"Korvanel01_{0}_23h30m00s_06-03-2024_00h15m00s.mp3", "Korvanel01_garbage.mp3",
                  "Korvanel01_{0}_10h-11h.ogg"}, 0, {{1, 11, 1}}, 1, 2},
        GridCase{"write-test files in any case are ignored, without warning",
                 {"Korvanel01_Test.wav", "korvanel01_{0}_09h-10h_TeSt.wav", "Korvanel01_{0}_09h-10h.wav"}, 0,
                 {{1, 10, 1}}, 1, 0},
        GridCase{"files in subfolders, other names left alone",
                 {"2024/day/Korvanel01_{2}_09h-10h.wav", "sub/Korvanel01_{2}_09h17m00s-09h50m00s.au", "notes.txt",
                  "Enr01_Test.wav"}, 0, {{3, 10, 2}}, 2, 0}),
    [](const testing::TestParamInfo<GridCase> &info) { return "case" + std::to_string(info.index); });

// Catches a warning text that is not the journal's exact one.
TEST(AudioPlayer, RefusedNameIsJournaledByItsName)
{
    PlayerFixture f;
    f.write("Korvanel01_xx.mp3");
    f.player().searchFiles(true);
    ASSERT_EQ(f.warnings().size(), 1);
    EXPECT_TRUE(f.warnings().first().endsWith("Erreur détectée lors de l'analyse du fichier \"Korvanel01_xx.mp3\""))
        << f.warnings().first().toStdString();
}

namespace {
struct MaskCase {
    const char *mask;
    const char *name;
    bool found;
};
class Masks : public testing::TestWithParam<MaskCase> {};
} // namespace

// Catches a search that is case-sensitive, reads "?" as any run of characters, or misses the hour.
TEST_P(Masks, SearchMatchesNamesAgainstItsMask)
{
    const MaskCase c = GetParam();
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/a/b");
    QFile file(dir.path() + "/a/b/" + c.name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileSearch search;
    search.initSearch(dir.path(), c.mask);
    QStringList found;
    search.run([&](const QString &f) { found << f; });
    EXPECT_EQ(found.size(), c.found ? 1 : 0);
    if (c.found && !found.isEmpty()) {
        EXPECT_EQ(found.first(), file.fileName());
    }
}

INSTANTIATE_TEST_SUITE_P(
    SlotAndAll, Masks,
    testing::Values(MaskCase{"Korvanel01_*.*", "Korvanel01_05-03-2024_14h-15h.mp3", true},
                    MaskCase{"Korvanel01_*.*", "KORVANEL01_x.wav", true},
                    MaskCase{"Korvanel01_*.*", "Korvanel02_05-03-2024_14h-15h.mp3", false},
                    MaskCase{"Korvanel01_05-?\?-?\?\?\?_14h*.*", "korvanel01_05-12-2023_14h00m00s-14h10m00s.WAV", true},
                    MaskCase{"Korvanel01_05-?\?-?\?\?\?_14h*.*", "Korvanel01_05-3-2024_14h-15h.mp3", false},
                    MaskCase{"Korvanel01_05-?\?-?\?\?\?_14h*.*", "Korvanel01_15-03-2024_14h-15h.mp3", false},
                    MaskCase{"Korvanel01_05-?\?-?\?\?\?_14h*.*", "Korvanel01_05-03-2024_04h-05h.mp3", false}));

namespace {
struct LabelCase {
    int files;
    const char *found;
};
class PeriodLabel : public testing::TestWithParam<LabelCase> {};
} // namespace

// Catches a label that counts wrongly, takes the wrong date or slot, or says "1 fichiers".
TEST_P(PeriodLabel, DescribesTheSelectedSlot)
{
    const LabelCase c = GetParam();
    PlayerFixture f;
    for (int i = 0; i < c.files; ++i)
        f.write(QString("Korvanel01_{1}_14h%1m00s-14h50m00s.mp3").arg(i, 2, 10, QChar('0')));
    f.player().searchFiles(true);
    f.player().selectSlot(15, 2);
    EXPECT_EQ(f.player().view().periodRange,
              "<FONT color=\"#FFFF00\"><b>" + f.today.addDays(-1).toString("dd/MM/yyyy")
                  + "</b> - Tranche horaire <b>14h-15h</b>  -->  </FONT>" + c.found);
    EXPECT_EQ(f.player().view().files.size(), c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PeriodLabel,
    testing::Values(LabelCase{0, "<FONT color=\"#FF0000\">Aucun fichier audio localisé</FONT>"},
                    LabelCase{1, "<FONT color=\"#00FF00\"><b>1</b> fichier audio localisé</FONT>"},
                    LabelCase{2, "<FONT color=\"#00FF00\"><b>2</b> fichiers audio localisés</FONT>"}));

// Catches a slot search that also filters on the month, misses a subfolder, or leaves a file of
// another hour or day in the list; and a title without the slot.
TEST(AudioPlayer, SlotSearchListsTheDayOfMonthAndHourWhateverTheMonth)
{
    PlayerFixture f;
    const QString lastYear = f.today.addYears(-1).toString("dd-MM-yyyy");
    f.write("Korvanel01_{0}_14h-15h.mp3");
    f.write("old/Korvanel01_" + lastYear + "_14h-15h.mp3");
    f.write("Korvanel01_{0}_15h-16h.mp3");
    f.write("Korvanel01_{1}_14h-15h.mp3");
    f.player().searchFiles(true);
    f.player().selectSlot(15, 1);

    EXPECT_EQ(f.player().view().files,
              QStringList({"Korvanel01_" + lastYear + "_14h-15h.mp3", f.expand("Korvanel01_{0}_14h-15h.mp3")}));
    EXPECT_EQ(f.player().view().listTitle, " - Fichiers de la tranche horaire 14h-15h :");
    EXPECT_EQ(f.player().view().grid.count(15, 1), 1);   // the slot search marks nothing
}

// Catches the name label and list title not following the recorder's name setting.
TEST(AudioPlayer, ListTitleAndNameLabelCarryTheRecorderPrefix)
{
    PlayerFixture f;
    f.player().searchFiles(true);
    EXPECT_EQ(f.player().view().korvanelName, "");
    EXPECT_EQ(f.player().view().listTitle, " - Tous les fichiers :");

    f.app->userPrefs().KorvanelNameShowName = true;
    f.firstRecorder().settings.Name = "Studio A";
    f.player().searchFiles(true);
    EXPECT_EQ(f.player().view().korvanelName, "Studio A - ");
    EXPECT_EQ(f.player().view().listTitle, "Studio A -  - Tous les fichiers :");
}

// Catches an empty slot that keeps the last list or file, or leaves the old file playing.
TEST(AudioPlayer, EmptySlotShowsNoFile)
{
    PlayerFixture f;
    f.write("Korvanel01_{0}_14h-15h.mp3");
    f.player().searchFiles(true);
    ASSERT_EQ(f.player().view().files.size(), 1);
    f.player().selectSlot(3, 4);
    const PlayerMediaView &media = f.player().transport().view();
    EXPECT_TRUE(f.player().view().files.isEmpty());
    EXPECT_EQ(f.player().view().fileIndex, -1);
    EXPECT_EQ(media.fileName, "<aucun fichier sélectionné>");
    for (const QString &label : {media.start, media.end, media.duration, media.position})
        EXPECT_EQ(label, "--:--:--");
    EXPECT_EQ(media.sliderMax, 0);
    EXPECT_FALSE(media.playEnabled);
    EXPECT_FALSE(f.player().transport().timer().isActive());
}

// Catches a list in search order instead of reversed, the wrong entry loaded after a search, and
// Previous or Next that move (or reload) past the ends.
TEST(AudioPlayer, PreviousAndNextStopAtTheEnds)
{
    PlayerFixture f;
    for (const char *name : {"Korvanel01_{0}_01h-02h.mp3", "Korvanel01_{0}_02h-03h.mp3", "Korvanel01_{0}_03h-04h.mp3"})
        f.write(name);
    f.player().searchFiles(true);
    AudioPlayer &p = f.player();
    ASSERT_EQ(p.view().files.size(), 3);
    EXPECT_TRUE(p.view().files[0].contains("_03h-04h"));
    EXPECT_EQ(p.view().fileIndex, 0);
    EXPECT_EQ(f.playback.opened(), QStringList({"open:" + p.filePaths()[0]}));

    p.previousFile();
    EXPECT_EQ(p.view().fileIndex, 0);
    EXPECT_EQ(f.playback.opened().size(), 1);
    p.nextFile();
    p.nextFile();
    EXPECT_EQ(p.view().fileIndex, 2);
    EXPECT_EQ(f.playback.opened().last(), "open:" + p.filePaths()[2]);
    p.nextFile();
    EXPECT_EQ(p.view().fileIndex, 2);
    EXPECT_EQ(f.playback.opened().size(), 3);
    p.previousFile();
    EXPECT_EQ(p.view().fileIndex, 1);
}

// Catches a file found in a subfolder opened from the destination folder itself.
TEST(AudioPlayer, FileInASubfolderIsOpenedWhereItWasFound)
{
    PlayerFixture f;
    const QString file = f.write("2024/12/Korvanel01_{0}_09h-10h.wav");
    f.player().searchFiles(true);
    EXPECT_EQ(f.playback.opened(), QStringList({"open:" + file}));
    EXPECT_TRUE(f.player().transport().PlayerFileInfo().MPOpened);
}

// Catches labels computed from the wrong start or length, the creation date missing, the wrong
// buttons enabled, and a timer that does not run with a file loaded.
TEST(AudioPlayer, LoadedFileShowsItsTimesAndEnablesTheTransport)
{
    PlayerFixture f;
    f.app->userPrefs().KorvanelNameShowName = true;
    f.firstRecorder().settings.Name = "Studio";
    f.playback.length = 125000;
    f.write("Korvanel01_{0}_14h05m00s-14h07m05s.mp3");
    f.player().searchFiles(true);
    const PlayerMediaView &m = f.player().transport().view();
    EXPECT_EQ(m.start, "14h05m00s");
    EXPECT_EQ(m.end, "14h07m05s");
    EXPECT_EQ(m.duration, "00h02m05s");
    EXPECT_EQ(m.fileName, "Studio -  - " + QDate::currentDate().toString("dd/MM/yyyy") + ", de 14h05m00s à 14h07m05s");
    EXPECT_EQ(m.sliderMax, 125000);
    EXPECT_TRUE(m.playEnabled && m.pauseEnabled && m.stopEnabled && m.previousEnabled && m.nextEnabled);
    EXPECT_FALSE(m.backEnabled || m.stepEnabled);
    EXPECT_TRUE(f.player().transport().timer().isActive());
    EXPECT_EQ(f.player().transport().timer().interval(), 500);
    EXPECT_EQ(f.player().transport().PlayerFileInfo().FileLength, 125000);
    EXPECT_FALSE(f.playback.calls.contains("play"));   // loading does not play
}

// Catches a file the player cannot open shown with times, transport buttons or a running timer.
TEST(AudioPlayer, UnplayableFileLeavesOnlyPreviousAndNext)
{
    PlayerFixture f;
    f.write("Korvanel01_{0}_09h-10h.mp3");
    f.playback.unplayable << f.expand("Korvanel01_{0}_09h-10h.mp3");
    f.player().searchFiles(true);
    const PlayerMediaView &m = f.player().transport().view();
    EXPECT_EQ(m.fileName, "<Fichier sélectionné non écoutable>");
    for (const QString &label : {m.start, m.end, m.duration, m.position})
        EXPECT_EQ(label, "--:--:--");
    EXPECT_FALSE(m.playEnabled || m.pauseEnabled || m.stopEnabled || m.backEnabled || m.stepEnabled);
    EXPECT_TRUE(m.previousEnabled && m.nextEnabled);
    EXPECT_EQ(m.sliderMax, 0);
    EXPECT_FALSE(f.player().transport().timer().isActive());
    f.player().transport().play();
    EXPECT_FALSE(f.playback.calls.contains("play"));
}

// Catches the slider following the media while held, a hold that does not pause and resume, a
// timer that keeps its pace while held, and a move by the operator that does not seek and play.
TEST(AudioPlayer, SliderHoldRule)
{
    PlayerFixture f;
    f.write("Korvanel01_{0}_14h-15h.mp3");
    f.player().searchFiles(true);
    PlayerTransport &t = f.player().transport();
    f.playback.position = 61000;
    t.timerTick();
    EXPECT_EQ(t.view().position, "14h01m01s");
    EXPECT_EQ(t.view().sliderPosition, 61000);
    EXPECT_EQ(t.view().positionColor, Colors::Aqua);

    t.holdPosition();
    EXPECT_EQ(f.playback.calls.last(), "pause");
    EXPECT_EQ(t.timer().interval(), 100);
    t.dragPosition(600000);
    f.playback.position = 62000;
    t.timerTick();
    EXPECT_EQ(t.view().position, "14h10m00s");
    EXPECT_EQ(t.view().positionColor, Colors::Yellow);
    EXPECT_EQ(t.view().sliderPosition, 600000);

    t.setPosition(600000);
    t.releasePosition();
    EXPECT_EQ(f.playback.calls.mid(f.playback.calls.size() - 3), QStringList({"seek:600000", "play", "play"}));
    EXPECT_EQ(t.timer().interval(), 500);
    t.timerTick();
    EXPECT_EQ(t.view().positionColor, Colors::Aqua);
    EXPECT_EQ(t.view().sliderPosition, 600000);
}

namespace {
class RefreshOnStop : public testing::TestWithParam<bool> {};
}

// Catches a grid not refreshed at the end of a recording when the setting asks for it, or
// refreshed when it does not.
TEST_P(RefreshOnStop, EndOfRecordingRefreshesTheGridWhenSet)
{
    PlayerFixture f;
    ASSERT_EQ(f.app->lifecycle().start(), 0);
    f.clock.set(QDateTime(f.today, QTime(15, 30, 0)));
    f.firstRecorder().settings.OutputDir = f.folder;
    f.app->userPrefs().RefreshAudioPlayerGridOnRecStop = GetParam();
    f.player().searchFiles(true);
    ASSERT_EQ(f.player().view().grid.count(16, 1), 0);
    f.write("Korvanel01_{0}_15h-16h.mp3");
    f.firstRecorder().run.activate();
    f.firstRecorder().run.startRecording();
    f.app->recorder().stopRecording(f.firstRecorder());
    EXPECT_EQ(f.player().view().grid.count(16, 1), GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Setting, RefreshOnStop, testing::Bool());

// Catches an opening that holds the caller until the media player answers, labels or buttons that
// do not show the opening under way, and an earlier opening's answer shown for the file chosen
// after it (a refresh at the end of a recording while a file opens).
TEST(AudioPlayer, OpeningIsAnsweredLaterAndARefreshSupersedesIt)
{
    PlayerFixture f;
    f.app->userPrefs().RefreshAudioPlayerGridOnRecStop = true;
    f.playback.answerAtOnce = false;
    const QString first = f.write("Korvanel01_{0}_09h-10h.mp3");
    f.player().searchFiles(true);
    const PlayerMediaView &m = f.player().transport().view();
    EXPECT_EQ(m.fileName, "<Ouverture du fichier sélectionné...>");
    EXPECT_FALSE(m.playEnabled || m.pauseEnabled || m.stopEnabled);
    EXPECT_TRUE(f.player().transport().loading());

    const QString second = f.write("Korvanel01_{0}_10h-11h.mp3");
    f.player().recordingStopped(f.firstRecorder(), second, second);
    EXPECT_EQ(f.playback.opened(), QStringList({"open:" + first, "open:" + second}));
    EXPECT_EQ(f.player().view().grid.count(11, 1), 1);
    f.playback.answer();
    EXPECT_EQ(f.player().transport().PlayerFileInfo().FileName, second);
    EXPECT_TRUE(m.playEnabled);
    EXPECT_EQ(m.start, "10h00m00s");
    EXPECT_FALSE(f.playback.answerPending());
}

// Catches a recording still being written that stops playing at the end it had when opened, a
// file that did not grow opened again, and a length learned later that the labels and the slider
// do not follow.
TEST(AudioPlayer, GrowingRecordingPlaysOnAndItsLengthIsFollowed)
{
    PlayerFixture f;
    f.playback.length = 20000;
    const QString file = f.write("Korvanel01_{0}_14h-15h.wav", QByteArray(1000, 'a'));
    f.player().searchFiles(true);
    PlayerTransport &t = f.player().transport();
    t.play();

    f.playback.position = 20000;
    f.playback.reachEnd();
    EXPECT_EQ(f.playback.opened().size(), 1);

    f.write("Korvanel01_{0}_14h-15h.wav", QByteArray(3000, 'a'));
    f.playback.length = 60000;
    f.playback.reachEnd();
    EXPECT_EQ(f.playback.opened(), QStringList({"open:" + file, "open:" + file}));
    EXPECT_EQ(f.playback.calls.mid(f.playback.calls.size() - 2), QStringList({"seek:20000", "play"}));
    EXPECT_EQ(t.view().sliderMax, 60000);
    EXPECT_EQ(t.view().end, "14h01m00s");

    f.playback.learnLength(61500);
    EXPECT_EQ(t.view().sliderMax, 61500);
    EXPECT_EQ(t.view().duration, "00h01m01s");
}

// Catches a shown player that does not follow the recorder's files: a new recording not listed nor
// lit, a renamed file still offered under its old name, the file being played opened again (which
// would stop it), a badly named file journaled again at every recording, and a hidden player that
// searches at every recording.
TEST(AudioPlayer, ShownPlayerFollowsNewAndRenamedRecordings)
{
    PlayerFixture f;
    const QString playing = f.write("Korvanel01_{0}_14h-15h.wav", QByteArray(1000, 'a'));
    f.write("Korvanel01_sans_date.wav");
    f.player().setShown(true);
    f.player().searchFiles(true);
    ASSERT_EQ(f.player().filePaths(), QStringList({playing}));
    ASSERT_EQ(f.warnings().size(), 1);

    const QString renamed = f.folder + f.expand("Korvanel01_{0}_14h00m00s-15h00m05s.wav");
    ASSERT_TRUE(QFile::rename(playing, renamed));
    const QString next = f.write("Korvanel01_{0}_15h-16h.wav", QByteArray(1000, 'a'));
    f.player().recordingStopped(f.firstRecorder(), playing, renamed);
    f.player().recordingStarted(f.firstRecorder());
    EXPECT_EQ(f.player().filePaths(), QStringList({next, renamed}));
    EXPECT_EQ(f.player().view().fileIndex, 1);
    EXPECT_EQ(f.player().view().grid.count(16, 1), 1);
    EXPECT_EQ(f.playback.opened().size(), 1);
    EXPECT_EQ(f.warnings().size(), 1);   // the badly named file is not journaled at every recording

    f.write("Korvanel01_{0}_14h00m00s-15h00m05s.wav", QByteArray(3000, 'a'));
    f.playback.reachEnd();
    EXPECT_EQ(f.playback.opened().last(), "open:" + renamed);

    f.player().setShown(false);
    f.write("Korvanel01_{0}_16h-17h.wav");
    f.player().recordingStarted(f.firstRecorder());
    EXPECT_EQ(f.player().filePaths().size(), 2);
}

// Catches the main window's action not showing the window or not searching.
TEST(AudioPlayer, ActionShowsTheWindowAndSearches)
{
    PlayerFixture f;
    f.write("Korvanel01_{0}_14h-15h.mp3");
    f.player().openPlayer();
    EXPECT_TRUE(f.shell.calls.contains("showAudioPlayer"));
    EXPECT_EQ(f.player().view().grid.count(15, 1), 1);
}

// Catches cell looks that do not follow the marks and the selection, and wrong column widths.
TEST(PlayerGrid, LooksAndWidths)
{
    PlayerGrid g;
    g.initGrid(QDate(2024, 3, 5));
    RecordingFileInfo info;
    info.DayStart = 4, info.MonthStart = 3, info.YearStart = 2024, info.HourStart = 23;
    g.markFile(info);
    g.markFile(info);
    EXPECT_EQ(g.look(24, 2, 1, 1), (CellLook{"||", Colors::Lime, Colors::Black}));
    EXPECT_EQ(g.look(23, 2, 1, 1), (CellLook{"", Colors::Black, Colors::Black}));
    EXPECT_EQ(g.look(0, 2, 24, 2), (CellLook{"04/03/2024", Colors::Black, Colors::Yellow}));
    EXPECT_EQ(g.look(24, 0, 24, 2), (CellLook{"23h", Colors::Black, Colors::Yellow}));
    EXPECT_EQ(g.look(1, 0, 24, 2), (CellLook{"00h", PlayerGrid::kButtonFace, Colors::Black}));
    EXPECT_EQ(g.look(0, 31, 24, 2), (CellLook{"04/02/2024", PlayerGrid::kButtonFace, Colors::Black}));
    EXPECT_EQ(g.look(0, 0, 24, 2).text, "");
    EXPECT_EQ(PlayerGrid::hourColumnWidth(72 + 24 * 30 + 23), 30);
    EXPECT_EQ(PlayerGrid::hourColumnWidth(50), 0);
}
