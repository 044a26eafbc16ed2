// The recordings browser's full search over a destination folder holding a year of hourly
// recordings (8 760 files, one subfolder per day, the last day today): the walk, the name parsing
// and file times of every file, the grid marks of the last 31 days and the list. Then the search of
// one slot. The browser runs on its own parts with no media player: nothing is opened.
#include "common/AppPaths.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/RecorderData.h"
#include "common/Shell.h"
#include "journal/Journal.h"
#include "player/AudioPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The date must be the real one, because createYear counts its folders back from the current date
// and the grid is expected to be full.
class BenchClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 tickMs() const override { return 0; }
};

// The journal needs a Dialogs; here each question is answered at once as if the operator had
// cancelled, so a run can never wait for input.
class NoDialogs : public Dialogs {
public:
    void message(Kind, const QString &) override {}
    Answer confirm(const QString &) override { return Answer::Cancel; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    bool inputText(const QString &, const QString &, QString &) override { return false; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

// Stands in for the windows the player could ask for; openDocument reports failure since nothing
// is shown.
class NoShell : public Shell {
public:
    void splashCreate() override {}
    void splashShow() override {}
    void splashSetStatus(const QString &) override {}
    void splashClose() override {}
    void createWindows() override {}
    void formsSetDefaultPlacement(bool, bool) override {}
    void showJournalWindow() override {}
    void showAudioPlayer() override {}
    bool openDocument(const QString &) override { return false; }
};

// Day 0 is today and later ones go back in time, so the newest folders exist for any day count.
// The result is the number of files fully written: 365 days give 8760.
int createYear(const QString &dest, int days)
{
    const QDate today = QDate::currentDate();
    int count = 0;
    for (int d = 0; d < days; ++d) {
        const QDate date = today.addDays(-d);
        const QString folder = dest + date.toString("yyyy-MM-dd") + '/';
        QDir().mkpath(folder);
        for (int h = 0; h < 24; ++h) {
            // Both hours are padded to two digits: h = 9 gives "09h-10h" and the last file of a
            // day ends in "23h-24h".
            QFile file(folder + QString("Korvanel01_%1_%2h-%3h.mp3").arg(date.toString("dd-MM-yyyy"))
                                    .arg(h, 2, 10, QChar('0')).arg(h + 1, 2, 10, QChar('0')));
            if (file.open(QIODevice::WriteOnly) && file.write("ID3", 3) == 3)
                ++count;
        }
    }
    return count;
}

// Times each run separately, so one slow pass, such as a first one with cold caches, shows in the
// maximum without moving the median. `times` must be at least 1; an even count gives the upper of
// the two middle values.
template <typename F> double medianMs(F run, int times)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  median %.1f ms, min %.1f, max %.1f (%d runs)\n", ms[ms.size() / 2], ms.front(), ms.back(), times);
    return ms[ms.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    // Text that is not a number, zero or a negative value becomes one day.
    const int days = argc > 1 ? std::max(1, atoi(argv[1])) : 365;
    QTemporaryDir home;
    AppPaths paths;
    // Paths are built by plain concatenation, so this one and dest must end with a slash.
    paths.AppPath = home.path() + '/';
    AppSettings prefs;
    RecorderData recorder(1);
    const QString dest = paths.AppPath + "Audio/";
    recorder.settings.OutputDir = dest;
    AppState state;
    BenchClock clock;
    NoDialogs dialogs;
    NoShell shell;
    Journal journal(clock, paths, prefs, dialogs);
    // Declared after the objects it is given, so it is destroyed before them.
    AudioPlayer player({{&recorder}, prefs, state, clock, journal, shell, nullptr});

    QElapsedTimer timer;
    timer.start();
    const int created = createYear(dest, days);
    std::printf("files created: %d in %d day folders (%.0f ms)\n", created, days, timer.nsecsElapsed() / 1e6);

    std::printf("full search:\n");
    medianMs([&] { player.searchFiles(true); }, 7);
    int marks = 0;
    // Rows and columns count from 1. The marks read here are those left by the last of the seven
    // searches.
    for (int row = 1; row <= PlayerGrid::kDays; ++row)
        for (int col = 1; col <= PlayerGrid::kHours; ++col)
            marks += player.view().grid.count(col, row);
    std::printf("  listed %lld files, %d marks in the grid\n", static_cast<long long>(player.view().files.size()), marks);

    std::printf("slot search (today, 14h):\n");
    // Columns start at 1 for hour 0, so 14h is column 15; row 1 is today.
    medianMs([&] { player.selectSlot(15, 1); }, 7);
    std::printf("  listed %lld files\n", static_cast<long long>(player.view().files.size()));
    // One recording in each hour of 31 days makes 744 marks, so a run with fewer than 31 days
    // exits with 1.
    return marks == 31 * 24 ? 0 : 1;
}
