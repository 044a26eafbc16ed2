// The journal window's state and actions as core operations: view switching and captions, the
// fault pane behind the label, open / save / save as with their dialogs, clearing, the .xls export.
#include "JournalTestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
struct WindowFixture : JournalFixture {
    WindowFixture()
    {
        clock.set(realMonthTime(9, 0));
        journal().createForWindow();
    }
    LogWindowState &w() { return journal().window(); }
    QString otherDay()
    {
        const QString path = home() + QStringLiteral("Log/Log_01-01-2000.rtf");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 vieille erreur\\par}");
        return path;
    }
};
}

// Catches the other day's view shown without hiding the fault pane, a wrong caption, or the
// selector's choice lost when coming back to the day log.
TEST(LogWindow, ViewingAnotherDayAndComingBack)
{
    WindowFixture f;
    f.w().showFaultsAsTable(true);
    f.dialogs.openAnswer = f.otherDay();
    f.w().showOpenedJournal();
    EXPECT_EQ(f.dialogs.filters, QStringList({QStringLiteral("Journal Evenements (*.rtf)|*.rtf")}));
    const LogWindowView &v = f.w().view();
    EXPECT_FALSE(v.dayView);
    EXPECT_EQ(v.caption, QStringLiteral("Visualisation Journal - [Log_01-01-2000.rtf]"));
    EXPECT_EQ(v.saveCaption, QStringLiteral("Sauver (Log_01-01-2000.rtf)"));
    EXPECT_FALSE(v.faultsTableVisible());
    EXPECT_FALSE(v.faultsTextVisible());
    EXPECT_TRUE(v.faultsHiddenLabelVisible());
    EXPECT_EQ(f.journal().reLogViewer().lines(), (QList<RichLine>{{QStringLiteral("vieille erreur"), 0xFF0000}}));

    f.w().showDayJournal();
    EXPECT_TRUE(f.w().view().dayView);
    EXPECT_TRUE(f.w().view().faultsTableVisible());
    EXPECT_FALSE(f.w().view().faultsHiddenLabelVisible());
    EXPECT_TRUE(f.w().view().caption.startsWith(QStringLiteral("Journal général des évenements et des défauts - [Log_")));
    EXPECT_TRUE(f.app->userPrefs().LogFaultsViewTable);
}

// Catches a cancelled Open that still switches views.
TEST(LogWindow, CancelledOpenStaysOnTheDayLog)
{
    WindowFixture f;
    f.w().showOpenedJournal();
    EXPECT_TRUE(f.w().view().dayView);
    EXPECT_TRUE(f.journal().reLogViewer().lines().isEmpty());
}

// Catches "Sauver sous..." through an open dialog, which cannot give a new name (so a deleted day
// file could not be written again by "Sauver"), and a save as that asks before replacing a file.
TEST(LogWindow, SaveAsCreatesOrReplacesWithoutAQuestion)
{
    WindowFixture f;
    QFile::remove(f.journal().LogAppFileName);
    const QString copy = f.home() + QStringLiteral("copie.rtf");
    f.dialogs.saveAnswer = copy;
    f.w().saveShownJournal();   // no day file: "Sauver" asks for a name
    EXPECT_EQ(f.dialogs.filters, QStringList({QStringLiteral("Journal Evenements (*.rtf)|*.rtf")}));
    EXPECT_EQ(fileTexts(copy), f.journalTexts());
    EXPECT_FALSE(QFileInfo::exists(f.journal().LogAppFileName));

    f.journal().addEvent(QStringLiteral("après la copie"));
    f.w().saveShownJournalAs();   // the same name again: replaced (the new line included), no question
    EXPECT_EQ(fileTexts(copy), f.journalTexts());
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
}

// Catches "Effacer le journal général" touching the file or the fault journal.
TEST(LogWindow, ClearingTheEventJournal)
{
    WindowFixture f;
    f.journal().addError(QStringLiteral("panne"));
    const QStringList onDisk = fileTexts(f.journal().LogAppFileName);
    f.w().clearEvents();
    EXPECT_TRUE(f.journal().liveLines().isEmpty());
    EXPECT_EQ(fileTexts(f.journal().LogAppFileName), onDisk);
    EXPECT_EQ(f.journal().faultLines().size(), 1);
}

// Catches an export with a wrong default name, filter, sheet or cells.
TEST(LogWindow, ExportWritesTheTableAsXls)
{
    WindowFixture f;
    f.journal().addFaultStart(toDayNumberTime(f.app->clock().now()), QStringLiteral("Silence détecté « gauche »"));
    f.dialogs.saveAnswer = f.home() + QStringLiteral("défauts.xls");
    f.w().exportFaultTable();
    EXPECT_EQ(f.dialogs.filters, QStringList({QStringLiteral("Tableau Evenements (*.xls)|*.xls")}));
    EXPECT_EQ(f.journal().spreadsheetPath(),
              f.home() + QStringLiteral("Log/") + QDate::currentDate().toString(QStringLiteral("'Log_'dd-MM-yyyy'.xls'")));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys,xlrd\ns=xlrd.open_workbook(sys.argv[1]).sheet_by_name('Korvanel')\n"
                             "print('\\n'.join('\\t'.join(s.row_values(r)) for r in range(s.nrows)))"),
              f.dialogs.saveAnswer});
    ASSERT_TRUE(py.waitForFinished(60000));
    QStringList rows;
    for (const QStringList &r : f.journal().tblFaults().rows())
        rows << r.join(QLatin1Char('\t'));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n')).mid(0, 2), rows.mid(0, 2));
}

// Catches an export that replaces an existing file without asking (the dialog itself cannot ask:
// the ".xls" is added after it), or that writes although the operator declined.
TEST(LogWindow, ExportAsksBeforeReplacingAFile)
{
    WindowFixture f;
    const QString target = f.home() + QStringLiteral("défauts.xls");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ancien");
    old.close();
    f.dialogs.saveAnswer = target;
    f.dialogs.confirmAnswer = Dialogs::Answer::Cancel;
    f.w().exportFaultTable();
    EXPECT_EQ(f.dialogs.questions, QStringList({QStringLiteral("défauts.xls existe déjà.\rVoulez-vous le remplacer ?")}));
    EXPECT_EQ(QFileInfo(target).size(), 6);
    f.dialogs.confirmAnswer = Dialogs::Answer::Yes;
    f.w().exportFaultTable();
    EXPECT_GT(QFileInfo(target).size(), 6);
}
