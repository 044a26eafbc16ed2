// The journal window renders the core's journal: coloured lines with the newest in sight, the
// fault table's rows and look, the view and pane switching, captions, and operator events
// forwarded to the core.
#include "JournalTestSupport.h"
#include "ui/LogWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
QColor blockColor(QTextEdit *edit, int block)
{
    return edit->document()->findBlockByNumber(block).begin().fragment().charFormat().foreground().color();
}

struct WindowTest : JournalFixture {
    WindowTest()
    {
        clock.set(realMonthTime(9, 0));
        journal().createForWindow();
        window = std::make_unique<LogWindow>(app->journal());
        window->resize(800, 600);
        window->show();
    }
    std::unique_ptr<LogWindow> window;
};
}

// Catches lines missing from the window, shown in the wrong colour, or the view not following
// the newest line.
TEST(LogWindowGui, LinesRenderedInColourWithNewestInSight)
{
    WindowTest t;
    for (int i = 0; i < 100; ++i)
        t.journal().addEvent(QStringLiteral("ligne %1").arg(i));
    t.journal().addWarning(QStringLiteral("disque presque plein"));
    QTextEdit *re = t.window->reLog;
    EXPECT_EQ(re->document()->blockCount(), t.journal().liveLines().size());
    const int last = re->document()->blockCount() - 1;
    EXPECT_TRUE(re->document()->findBlockByNumber(last).text().endsWith(QStringLiteral("[Avertissement] disque presque plein")));
    EXPECT_EQ(blockColor(re, last), QColor(128, 0, 0));
    EXPECT_EQ(re->verticalScrollBar()->value(), re->verticalScrollBar()->maximum());
    EXPECT_GT(re->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(t.window->reFaults->document()->blockCount(), 1);
    EXPECT_EQ(blockColor(t.window->reFaults, 0), QColor(128, 0, 0));
}

// Catches a table that does not show the core's rows, colours, widths or row height.
TEST(LogWindowGui, FaultTableRendered)
{
    WindowTest t;
    t.journal().addFaultStart(toDayNumberTime(t.app->clock().now()), QStringLiteral("Silence"));
    t.app->userPrefs().LogFaultsFontSize = 10;
    t.app->userPrefs().LogFaultsViewTable = true;
    t.journal().window().applyPrefs();
    QTableWidget *tbl = t.window->tblFaults;
    EXPECT_TRUE(tbl->isVisible());
    EXPECT_FALSE(t.window->reFaults->isVisible());
    ASSERT_EQ(tbl->rowCount(), 2);   // the fault and the empty row
    EXPECT_EQ(tbl->horizontalHeaderItem(3)->text(), QStringLiteral("Durée Even."));
    EXPECT_EQ(tbl->item(0, 1)->text(), QStringLiteral("Début Défaut"));
    EXPECT_EQ(tbl->item(0, 4)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(tbl->item(1, 4)->text(), QString());
    EXPECT_EQ(tbl->verticalHeader()->defaultSectionSize(), 22);
    EXPECT_EQ(tbl->columnWidth(4), 273);
    tbl->horizontalHeader()->resizeSection(4, 300);
    EXPECT_EQ(t.journal().tblFaults().columnWidths()[4], 300);
}

// Catches menu actions and the selector not reaching the core, and a window that does not follow
// the view switch (caption, panes, label, save caption).
TEST(LogWindowGui, OperatorEventsGoToTheCore)
{
    WindowTest t;
    t.window->rbFaultsTable->click();
    EXPECT_TRUE(t.app->userPrefs().LogFaultsViewTable);
    EXPECT_TRUE(t.window->tblFaults->isVisible());
    const QString other = t.home() + QStringLiteral("Log/Log_01-01-2000.rtf");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 autre jour\\par}");
    f.close();
    t.dialogs.openAnswer = other;
    t.window->showOpenedJournal->trigger();
    EXPECT_EQ(t.window->windowTitle(), QStringLiteral("Visualisation Journal - [Log_01-01-2000.rtf]"));
    EXPECT_EQ(t.window->saveShownJournal->text(), QStringLiteral("Sauver (Log_01-01-2000.rtf)"));
    EXPECT_TRUE(t.window->reLogViewer->isVisible());
    EXPECT_FALSE(t.window->reLog->isVisible());
    EXPECT_FALSE(t.window->tblFaults->isVisible());
    EXPECT_TRUE(t.window->lblReFaultsDisabled->isVisible());
    EXPECT_EQ(t.window->reLogViewer->toPlainText(), QStringLiteral("autre jour"));
    t.window->showDayJournal->trigger();
    EXPECT_TRUE(t.window->reLog->isVisible());
    EXPECT_TRUE(t.window->tblFaults->isVisible());
    EXPECT_FALSE(t.window->lblReFaultsDisabled->isVisible());
}

// Catches the upper pane's height not taken from the core (the "pnlLogHeight" setting).
TEST(LogWindowGui, UpperPaneHeight)
{
    WindowTest t;
    t.journal().window().setPnlLogHeight(200);
    EXPECT_EQ(t.window->splitter->sizes().value(0), 200);
}
