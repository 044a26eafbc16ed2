// The command run for each finished recording: a real process per file, in order, with its
// outcome in the journal.
#include "AppFixture.h"
#include "storage/FinishedFileHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class Hook : public ::testing::Test {
protected:
    // A script in the home folder; its body runs under /bin/sh.
    QString script(const char *name, const QString &body)
    {
        const QString path = f.home() + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void runAll(const QStringList &paths)
    {
        for (const QString &path : paths)
            hook().fileFinished(f.firstRecorder(), path);
        QElapsedTimer waited;
        waited.start();
        while (!hook().idle() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(hook().idle());
    }
    QStringList lines(const char *marker) const { return f.journalTexts().filter(QString::fromUtf8(marker)); }
    FinishedFileHook &hook() { return f.app->finishedHook(); }

    AppFixture f;
};
}

// Catches files handed over out of order or twice, the arguments of the setting lost, or a path
// with blanks split into several arguments.
TEST_F(Hook, RunsOncePerFileInOrderWithThePathLast)
{
    const QString log = f.home() + "args.log";
    f.app->userPrefs().AudioFileDoneCommand =
        "\"" + script("copy.sh", "sleep 0.1; printf '%s|' \"$@\" >> \"$LOG\"; echo >> \"$LOG\"") + "\" --dest \"/mnt/archive A\"";
    qputenv("LOG", log.toUtf8());
    runAll({"/rec/Korvanel01_05-03-2024_13h-14h.wav", "/rec/Korvanel01_05-03-2024_14h-15h.wav",
            "/rec/Korvanel01 test.wav"});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "--dest|/mnt/archive A|/rec/Korvanel01_05-03-2024_13h-14h.wav|\n"
              "--dest|/mnt/archive A|/rec/Korvanel01_05-03-2024_14h-15h.wav|\n"
              "--dest|/mnt/archive A|/rec/Korvanel01 test.wav|\n");
    EXPECT_EQ(lines("Commande de fin de fichier lancée").size(), 3);
    EXPECT_EQ(lines("Commande de fin de fichier terminée pour \"/rec/Korvanel01 test.wav\"").size(), 1);
}

// Catches a failure reported as success or without its exit status, what a failing command prints
// (here a password it was given) copied into the journal, a command that cannot start or that
// hangs holding up the files after it, and a command run when none is set.
TEST_F(Hook, FailuresAreWarningsAndTheQueueGoesOn)
{
    struct Case {
        QString command;
        const char *warning;
    };
    const QList<Case> cases = {
        {script("fail.sh", "echo 'rsync --password=s3cret: connection refused' >&2; echo 'more' >&2; exit 23"),
         "Commande de fin de fichier en échec (code 23) pour \"/rec/a.wav\""},
        {script("crash.sh", "kill -9 $$"), "Commande de fin de fichier interrompue pour \"/rec/a.wav\""},
        {f.home() + "missing/program", "Commande de fin de fichier impossible à lancer ("},
        {script("hang.sh", "exec sleep 30"), "Commande de fin de fichier arrêtée après 0 secondes pour \"/rec/a.wav\""},
    };
    hook().setTimeLimitMs(300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        f.app->userPrefs().AudioFileDoneCommand = "\"" + c.command + "\"";
        const qsizetype before = f.journalTexts().size();
        runAll({"/rec/a.wav", "/rec/b.wav"});
        const QStringList added = f.journalTexts().mid(before);
        EXPECT_EQ(added.filter(QString::fromUtf8(c.warning)).filter("\"/rec/a.wav\"").size(), 1)
            << added.join("\n").toStdString();
        EXPECT_EQ(added.filter("\"/rec/b.wav\"").size(), 2) << "the next file's command ran after it";
        EXPECT_TRUE(added.filter("s3cret").isEmpty()) << added.join("\n").toStdString();
    }
    f.app->userPrefs().AudioFileDoneCommand = "  ";
    const qsizetype before = f.journalTexts().size();
    runAll({"/rec/c.wav"});
    EXPECT_EQ(f.journalTexts().size(), before);
}

// Catches the command of the last file killed when the program closes (the file closed at a
// reboot never archived): a command that ends within the close's grace runs to its end.
TEST_F(Hook, ClosingLetsTheRunningCommandFinish)
{
    const QString log = f.home() + "done.log";
    f.app->userPrefs().AudioFileDoneCommand = "\"" + script("slow.sh", "sleep 0.5; echo \"$1\" >> \"" + log + "\"") + "\"";
    hook().fileFinished(f.firstRecorder(), "/rec/last.wav");
    f.restart();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "/rec/last.wav\n");
    EXPECT_FALSE(QFile::exists(f.home() + "Korvanel.pending"));
}

// Catches commands lost when the program closes or is killed before they could run: a command
// that hangs past the close's grace, one that the shutdown kills meanwhile and the one queued
// behind them run at the next start, in order, with the command they were queued with; the file
// that keeps them is the owner's alone.
TEST_F(Hook, WhatCouldNotRunAtCloseRunsAtTheNextStart)
{
    const QString log = f.home() + "done.log";
    const QString hangMark = f.home() + "hang";
    QFile(hangMark).open(QIODevice::WriteOnly);
    f.app->userPrefs().AudioFileDoneCommand =
        "\"" + script("archive.sh", "[ -e \"" + hangMark + "\" ] && case \"$2\" in *killed*) kill -TERM $$;; esac;"
                                     "[ -e \"" + hangMark + "\" ] && exec sleep 30; echo \"$2 $1\" >> \"" + log + "\"")
        + "\" --to";
    hook().setCloseGraceMs(300);
    hook().fileFinished(f.firstRecorder(), "/rec/killed.wav");
    hook().fileFinished(f.firstRecorder(), "/rec/a.wav");
    hook().fileFinished(f.firstRecorder(), "/rec/b.wav");
    const QString pending = f.home() + "Korvanel.pending";
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_TRUE(QFile::exists(pending));
    EXPECT_FALSE(QFile::permissions(pending) & others);
    f.restart();
    EXPECT_TRUE(QFile::exists(pending));
    QFile::remove(hangMark);
    f.app->userPrefs().AudioFileDoneCommand.clear();
    hook().runPendingFromLastRun();
    runAll({});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "/rec/killed.wav --to\n/rec/a.wav --to\n/rec/b.wav --to\n");
    EXPECT_EQ(lines("Commande de fin de fichier reprise").size(), 3);
    EXPECT_FALSE(QFile::exists(pending));
}

// Catches a damaged pending file that crashes the start or is dropped without a word, and an entry
// that cannot be run (no command, no recorder) run all the same.
TEST_F(Hook, ADamagedPendingFileIsJournaledAndSkipped)
{
    const QString pending = f.home() + "Korvanel.pending";
    for (const QByteArray &content : {QByteArray("\x01{[garbage"), QByteArray("[{\"recorder\": 7, \"path\": \"/rec/a.wav\"}, 3]")}) {
        QFile file(pending);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        hook().runPendingFromLastRun();
        EXPECT_TRUE(hook().idle());
        EXPECT_FALSE(QFile::exists(pending));
    }
    EXPECT_EQ(lines("Fichier des commandes de fin de fichier en attente illisible").size(), 1);
}
