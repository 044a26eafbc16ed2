// One automatic purge pass over a destination folder holding a year of hourly recordings (8 760
// files in one subfolder per day): the hourly walk that finds nothing to delete, then the pass that
// deletes every file. The application object runs on the test fixture (fake clock, temporary home).
#include "AppFixture.h"
#include "storage/Purge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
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

double msOf(AppFixture &f)
{
    QElapsedTimer timer;
    timer.start();
    f.app->purge().Korvanel_PurgeAuto(1);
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
    AppFixture f;
    KorvanelApp &app = *f.app;
    app.UserPrefs.BackupDurationInDays = 31;
    app.UserPrefs.AudioFilePurgeAuto = true;
    app.UserPrefs.LogFilePurgeAuto = true;
    const QString dest = f.home() + "Audio/";
    app.Korvanels[1].OutputDir = dest;

    QElapsedTimer timer;
    timer.start();
    const int created = createYear(dest, days);
    std::printf("files created: %d in %d day folders (%.0f ms)\n", created, days, timer.nsecsElapsed() / 1e6);

    // Every file was just written: the walk reports none, as in most hourly passes.
    f.clock.set(QDateTime::currentDateTime());
    std::vector<double> walks;
    for (int i = 0; i < 7; ++i)
        walks.push_back(msOf(f));
    std::sort(walks.begin(), walks.end());
    std::printf("pass, nothing to delete: median %.1f ms, min %.1f, max %.1f (7 runs)\n", walks[3], walks.front(), walks.back());

    // A year later every file is past the retention period: one pass deletes them all.
    f.clock.set(QDateTime::currentDateTime().addDays(400));
    const qsizetype linesBefore = f.journalTexts().size();
    const double all = msOf(f);
    std::printf("pass deleting every file: %.1f ms, %d files left, %lld journal lines\n", all, countFiles(dest),
                static_cast<long long>(f.journalTexts().size() - linesBefore));
    return countFiles(dest) == 0 ? 0 : 1;
}
