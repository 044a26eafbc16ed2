// Day files: creation, reopening, the file of another month, the midnight change (also on the same
// day's file), the normal-exit save, and every line on disk as soon as it is journaled.
#include "JournalTestSupport.h"
#include "journal/RtfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {
const QString kHyphens(44, QLatin1Char('-'));

QString dayFileName(const QDate &d)
{
    return d.toString(QStringLiteral("'Log_'dd-MM-yyyy'.rtf'"));
}

// The event text of a line, without its time stamp.
QStringList eventsOf(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines) {
        const qsizetype at = l.indexOf(QStringLiteral(" : ["));
        out << (at < 0 ? l : l.mid(at + 3));
    }
    return out;
}
}

// Catches a first start that leaves no file, or a file without its three opening lines.
TEST(DayFile, FirstStartCreatesTheFileAtOnce)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 15));
    f.journal().createForWindow();
    const QString path = f.journal().LogAppFileName;
    EXPECT_EQ(path, f.home() + QStringLiteral("Log/") + dayFileName(QDate::currentDate()));
    EXPECT_EQ(eventsOf(fileTexts(path)),
              QStringList({kHyphens, QStringLiteral("[-] Création fichier (lancement application)."), kHyphens}));
    EXPECT_EQ(f.journal().window().view().caption,
              QStringLiteral("Journal général des évenements et des défauts - [%1]").arg(dayFileName(QDate::currentDate())));
    EXPECT_EQ(f.journal().window().view().pnlLogHeight, 150);
}

// Catches a second start that loses the morning's lines or forgets the reopening lines, and an
// exit that does not close the file.
TEST(DayFile, SecondStartReopensAndExitCloses)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 15));
    f.journal().createForWindow();
    f.journal().addWarning(QStringLiteral("avant l'arrêt"));
    f.journal().saveJournal(f.journal().LogAppFileName, true);
    f.restartJournal();
    f.clock.set(realMonthTime(10, 0));
    f.journal().createForWindow();
    const QStringList expected = {kHyphens, QStringLiteral("[-] Création fichier (lancement application)."), kHyphens,
                                  QStringLiteral("[Avertissement] avant l'arrêt"),
                                  kHyphens, QStringLiteral("[-] Fermeture fichier (arrêt normal application)."), kHyphens,
                                  kHyphens, QStringLiteral("[-] Réouverture fichier (lancement application)."), kHyphens};
    EXPECT_EQ(eventsOf(f.journalTexts()), expected);
    EXPECT_EQ(eventsOf(fileTexts(f.journal().LogAppFileName)), expected);
    EXPECT_EQ(f.journal().liveLines()[3].color, 0x800000u);
}

// Catches a restored file of another month being extended instead of replaced.
TEST(DayFile, FileOfAnotherMonthIsReplaced)
{
    JournalFixture f;
    const QDate today = QDate::currentDate();
    const QDate other = QDate(today.year(), today.month() % 12 + 1, 10);
    QDir().mkpath(f.home() + QStringLiteral("Log"));
    const QString path = f.home() + QStringLiteral("Log/") + dayFileName(other);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1 ancienne ligne\\par}");
    old.close();
    f.clock.set(QDateTime(other, QTime(8, 0)));
    f.journal().createForWindow();
    EXPECT_EQ(eventsOf(fileTexts(path)),
              QStringList({kHyphens, QStringLiteral("[-] Création fichier (lancement application)."), kHyphens}));
}

// Catches a midnight change that loses the end of the old day, does not start the new file, or
// clears the fault journal.
TEST(DayFile, MidnightMovesToTheNextDaysFile)
{
    JournalFixture f;
    const QDate today = QDate::currentDate();
    f.clock.set(realMonthTime(23, 59, 59));
    f.journal().createForWindow();
    f.journal().addError(QStringLiteral("tard"));
    const QString oldFile = f.journal().LogAppFileName;
    f.clock.set(QDateTime(today.addDays(1), QTime(0, 0, 1)));
    f.journal().backupJournal();
    EXPECT_TRUE(f.journal().LogAppBackupDone);
    const QStringList oldLines = eventsOf(fileTexts(oldFile));
    EXPECT_EQ(oldLines.mid(oldLines.size() - 3),
              QStringList({kHyphens, QStringLiteral("[-] Sauvegarde fichier (minuit)."), kHyphens}));
    EXPECT_TRUE(oldLines.contains(QStringLiteral("[Erreur] tard")));
    EXPECT_EQ(f.journal().LogAppFileName, f.home() + QStringLiteral("Log/") + dayFileName(today.addDays(1)));
    EXPECT_EQ(eventsOf(fileTexts(f.journal().LogAppFileName)),
              QStringList({kHyphens, QStringLiteral("[-] Création fichier (minuit)."), kHyphens}));
    EXPECT_EQ(textsOf(f.journal().faultLines()).size(), 1);
}

// Catches a midnight change on the file of the same day (a start between 00:00 and 00:59) that
// truncates the file instead of reopening it.
TEST(DayFile, MidnightChangeOnTheSameDaysFile)
{
    JournalFixture f;
    f.clock.set(realMonthTime(0, 20));
    f.journal().createForWindow();
    f.clock.set(realMonthTime(0, 20, 5));
    f.journal().backupJournal();
    const QStringList expected = {kHyphens, QStringLiteral("[-] Création fichier (lancement application)."), kHyphens,
                                  kHyphens, QStringLiteral("[-] Sauvegarde fichier (minuit)."), kHyphens,
                                  kHyphens, QStringLiteral("[-] Réouverture fichier (minuit)."), kHyphens};
    EXPECT_EQ(eventsOf(fileTexts(f.journal().LogAppFileName)), expected);
    EXPECT_EQ(eventsOf(f.journalTexts()), expected);
}

// Catches lines kept only in memory, and an append that rewrites the file (cost growing with it):
// each line is on disk at once and writes only its own paragraph.
TEST(DayFile, EveryLineReachesTheFileInPlace)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 0));
    f.journal().createForWindow();
    const QString path = f.journal().LogAppFileName;
    for (int i = 0; i < 200; ++i) {
        const qint64 before = QFileInfo(path).size();
        f.journal().addEvent(QStringLiteral("ligne %1 é").arg(i));
        const qint64 grown = QFileInfo(path).size() - before;
        ASSERT_GT(grown, 0);
        ASSERT_LT(grown, 80) << "line " << i;
    }
    const QStringList onDisk = fileTexts(path);
    EXPECT_EQ(onDisk, f.journalTexts());
}

// Catches a day's journal lost for good when its folder is deleted while the program runs: the
// folder is made again with the whole day in it, and lines journaled while it could not be written
// reach the file once it can; a day file that cannot be written is said once, and its return too.
TEST(DayFile, DeletedFolderIsMadeAgainWithTheWholeDay)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 0));
    f.journal().createForWindow();
    const QString path = f.journal().LogAppFileName;
    const QString folder = QFileInfo(path).absolutePath();
    f.journal().addEvent(QStringLiteral("avant"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    f.journal().addEvent(QStringLiteral("après"));
    EXPECT_EQ(fileTexts(path), f.journalTexts());
    EXPECT_TRUE(f.journalTexts().last().contains(QStringLiteral("introuvable : recréé, journal du jour réécrit.")));

    // A file in the folder's place: nothing can be written, the lines wait in memory.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.journal().addEvent(QStringLiteral("en attente"));
    f.journal().addEvent(QStringLiteral("toujours en attente"));
    ASSERT_TRUE(QFile::remove(folder));
    f.journal().addEvent(QStringLiteral("de nouveau"));
    const QStringList onDisk = fileTexts(path);
    EXPECT_EQ(onDisk, f.journalTexts());
    const QString day = onDisk.join('\n');
    EXPECT_TRUE(day.contains(QStringLiteral("en attente")));
    // The failure is said once, not once per line, and so is the return.
    EXPECT_EQ(day.count(QStringLiteral("impossible à écrire")), 1) << day.toStdString();
    EXPECT_EQ(day.count(QStringLiteral("de nouveau écrit")), 1) << day.toStdString();
}

// Catches the midnight save letting the lines in memory go when the day file could not be written:
// the view is emptied for the new day only once the lines are in their file.
TEST(DayFile, MidnightSaveKeepsTheLinesItCouldNotWrite)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 0));
    f.journal().createForWindow();
    const QString path = f.journal().LogAppFileName;
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);   // a file in the folder's place: nothing can be written
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.journal().addEvent(QStringLiteral("gardée en mémoire"));
    f.journal().backupJournal();
    ASSERT_TRUE(QFile::remove(folder));
    f.journal().addEvent(QStringLiteral("de nouveau"));
    const QString day = fileTexts(f.journal().LogAppFileName).join('\n');
    EXPECT_TRUE(day.contains(QStringLiteral("gardée en mémoire"))) << day.toStdString();
    EXPECT_EQ(day.count(QStringLiteral("impossible à écrire")), 1) << day.toStdString();
}

// Catches the lines kept in memory lost when a full disk refused an append: the first write once
// there is room again must bring the whole day, not the newest line alone, whether the refused
// append left the file whole or tore its end. A file size limit stands in for the full disk.
TEST(DayFile, LinesKeptWhileTheDiskWasFullReachTheFile)
{
    const qint64 footer = RtfWriter::footer().size();
    for (const qint64 roomLeft : {qint64(0), footer}) {
        JournalFixture f;
        f.clock.set(realMonthTime(9, 0));
        f.journal().createForWindow();
        const QString path = f.journal().LogAppFileName;
        f.journal().addEvent(QStringLiteral("avant"));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved;
        full.rlim_cur = rlim_t(QFileInfo(path).size() - footer + roomLeft);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        f.journal().addEvent(QStringLiteral("en attente"));
        f.journal().addEvent(QStringLiteral("toujours en attente"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        f.journal().addEvent(QStringLiteral("de nouveau"));
        EXPECT_EQ(fileTexts(path), f.journalTexts()) << "room left " << roomLeft;
    }
}

// Catches an append into a file someone else rewrote (corrupting it): the file is rewritten whole.
TEST(DayFile, ForeignFileIsRewrittenWhole)
{
    JournalFixture f;
    f.clock.set(realMonthTime(9, 0));
    f.journal().createForWindow();
    const QString path = f.journal().LogAppFileName;
    QFile foreign(path);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("{\\rtf1\\ansi autre programme\\par}\n\n");
    foreign.close();
    f.journal().addEvent(QStringLiteral("suite"));
    EXPECT_EQ(fileTexts(path), f.journalTexts());
}

// Child of the kill test: journals lines, says where, then blocks until killed.
TEST(DayFile, KillChild)
{
    if (qEnvironmentVariable("KORVANEL_JOURNAL_KILL_CHILD") != QStringLiteral("1"))
        GTEST_SKIP() << "run by DayFile.KillLosesNoJournaledLine";
    JournalFixture f;
    f.dir.setAutoRemove(false);
    f.clock.set(realMonthTime(11, 0));
    f.journal().createForWindow();
    for (int i = 0; i < 50; ++i)
        f.journal().addEvent(QStringLiteral("avant coupure %1").arg(i));
    std::printf("%s\n", qPrintable(f.journal().LogAppFileName));
    std::fflush(stdout);
    std::getchar();
}

// Catches journal lines lost when the program is killed: kill -9 after the lines were journaled
// leaves every one of them in today's file.
TEST(DayFile, KillLosesNoJournaledLine)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANEL_JOURNAL_KILL_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DayFile.KillChild")});
    ASSERT_TRUE(child.waitForStarted());
    QString path;
    while (path.isEmpty() && child.waitForReadyRead(30000)) {
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (line.endsWith(QStringLiteral(".rtf")))
                path = line;
        }
    }
    ASSERT_FALSE(path.isEmpty());
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    const QStringList lines = fileTexts(path);
    QDir(QFileInfo(path).absolutePath() + QStringLiteral("/..")).removeRecursively();
    ASSERT_EQ(lines.size(), 53);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[-] avant coupure 49")));
}
