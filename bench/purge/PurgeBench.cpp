// One automatic purge pass over a destination folder holding a year of hourly recordings (8 760
// files in one subfolder per day): the hourly walk that finds nothing to delete, then the pass that
// deletes every file. The purge runs on its own parts: a settable clock, the real journal, a
// temporary home.
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/RecorderData.h"
#include "journal/Journal.h"
#include "storage/Purge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
class BenchClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    qint64 tickMs() const override { return 0; }
    QDateTime m_now = QDateTime::currentDateTime();
};

// The purge asks nothing of the operator.
class NoDialogs : public Dialogs {
public:
    void message(Kind, const QString &) override {}
    Answer confirm(const QString &) override { return Answer::Cancel; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    bool inputText(const QString &, const QString &, QString &) override { return false; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

int createYear(const QString &dest, int days)
{
    const QDate first(2024, 1, 1);
    int count = 0;
    for (int d = 0; d < days; ++d) {
        const QDate date = first.addDays(d);
        const QString folder = dest + date.toString("yyyy-MM-dd") + '/';
        QDir().mkpath(folder);
        for (int h = 0; h < 24; ++h) {
            QFile file(folder + QString("Korvanel01_%1_%2h-%3h.mp3").arg(date.toString("yyyy-MM-dd"))
                                    .arg(h, 2, 10, QChar('0')).arg(h + 1, 2, 10, QChar('0')));
            if (file.open(QIODevice::WriteOnly) && file.write("ID3", 3) == 3)
                ++count;
        }
    }
    return count;
}

double msOf(Purge &purge, const RecorderData &recorder)
{
    QElapsedTimer timer;
    timer.start();
    purge.purgeOldFiles(recorder);
    return timer.nsecsElapsed() / 1e6;
}

int countFiles(const QString &dest)
{
    int n = 0;
    for (const QString &day : QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += int(QDir(dest + day).entryList(QDir::Files).size());
    return n;
}
}

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    const int days = argc > 1 ? std::max(1, atoi(argv[1])) : 365;
    QTemporaryDir home;
    AppPaths paths;
    paths.AppPath = home.path() + '/';
    AppSettings prefs;
    prefs.BackupDurationInDays = 31;
    prefs.AudioFilePurgeAuto = true;
    prefs.LogFilePurgeAuto = true;
    RecorderData recorder(1);
    const QString dest = paths.AppPath + "Audio/";
    recorder.settings.OutputDir = dest;
    BenchClock clock;
    NoDialogs dialogs;
    Journal journal(clock, paths, prefs, dialogs);
    Purge purge({&recorder}, prefs, clock, journal);

    QElapsedTimer timer;
    timer.start();
    const int created = createYear(dest, days);
    std::printf("files created: %d in %d day folders (%.0f ms)\n", created, days, timer.nsecsElapsed() / 1e6);

    // Every file was just written: the walk reports none, as in most hourly passes.
    clock.m_now = QDateTime::currentDateTime();
    std::vector<double> walks;
    for (int i = 0; i < 7; ++i)
        walks.push_back(msOf(purge, recorder));
    std::sort(walks.begin(), walks.end());
    std::printf("pass, nothing to delete: median %.1f ms, min %.1f, max %.1f (7 runs)\n", walks[3], walks.front(), walks.back());

    // A year later every file is past the retention period: one pass deletes them all.
    clock.m_now = QDateTime::currentDateTime().addDays(400);
    const qsizetype linesBefore = journal.liveLines().size();
    const double all = msOf(purge, recorder);
    std::printf("pass deleting every file: %.1f ms, %d files left, %lld journal lines\n", all, countFiles(dest),
                static_cast<long long>(journal.liveLines().size() - linesBefore));
    return countFiles(dest) == 0 ? 0 : 1;
}
