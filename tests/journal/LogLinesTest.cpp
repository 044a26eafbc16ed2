// Journal lines: layouts, names and colours of every line type, routing to the fault journal, the
// fault table and the mail hook, and the fault table's rows and look.
#include "JournalTestSupport.h"
#include "common/RecorderData.h"
#include "prefs/UserPrefsStore.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int code;
    const char *name;
    quint32 color;
    const char *line;   // for the text "x"
};
}

// Catches a wrong type name, colour or layout for any code, including codes beyond the table.
TEST(LogLines, LayoutNameAndColourByCode)
{
    const LayoutCase cases[] = {
        {0, "", 0x000000, "x"},
        {1, "Info", 0x000000, "x"},
        {2, "-", 0x000000, "05/03/2016, 14:07:09 : [-] x"},
        {3, "Debug", 0x000000, "05/03/2016, 14:07:09 : [Debug] x"},
        {4, "Erreur", 0xFF0000, "05/03/2016, 14:07:09 : [Erreur] x"},
        {5, "-", 0x000000, "05/03/2016, 14:07:09 : [-] x"},
        {6, "Début Défaut", 0xFF0000, "05/03/2016, 14:07:09 : [Début Défaut] x"},
        {7, "Fin Défaut", 0x008000, "05/03/2016, 14:07:09 : [Fin Défaut] x, Durée = 00:02:10"},
        {8, "Avertissement", 0x800000, "05/03/2016, 14:07:09 : [Avertissement] x"},
        {9, "Erreur Système", 0xFF0000, "05/03/2016, 14:07:09 : [Erreur Système] x"},
        {10, "", 0x000000, "x"},
    };
    const DayNumberTime kNow = encodeDayNumberTime(2016, 3, 5, 14, 7, 9);
    const DayNumberTime start = kNow - (2 * 60 + 10) / 86400.0;
    for (const LayoutCase &c : cases) {
        EXPECT_EQ(LogLineFormat::lineTypeName(quint8(c.code)), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(LogLineFormat::lineTypeColor(quint8(c.code)), c.color) << c.code;
        EXPECT_EQ(LogLineFormat::composeLine(kNow, start, kNow, quint8(c.code), QStringLiteral("x")),
                  QString::fromUtf8(c.line)) << c.code;
    }
}

// Catches a name lookup in the wrong order ("-" must give 2) or an unknown name not read as Info.
TEST(LogLines, TypeFromName)
{
    EXPECT_EQ(LogLineFormat::lineTypeFromName(QStringLiteral("-")), lltEvent);
    EXPECT_EQ(LogLineFormat::lineTypeFromName(QString()), lltNone);
    EXPECT_EQ(LogLineFormat::lineTypeFromName(QStringLiteral("Fin Défaut")), lltFaultEnd);
    EXPECT_EQ(LogLineFormat::lineTypeFromName(QStringLiteral("Erreur Système")), lltSysError);
    EXPECT_EQ(LogLineFormat::lineTypeFromName(QStringLiteral("Autre")), lltInfo);
}

// Catches durations shown with days or rounded wrongly: only the part below 24 hours shows.
TEST(LogLines, DurationIsATimeOfDay)
{
    const DayNumberTime start = encodeDayNumberTime(2016, 3, 5, 10, 0, 0);
    EXPECT_EQ(LogLineFormat::durationText(start, start + 25.0 / 24), QStringLiteral("01:00:00"));
    EXPECT_EQ(LogLineFormat::durationText(start, start + 5.0 / 1440), QStringLiteral("00:05:00"));
    EXPECT_EQ(LogLineFormat::durationText(start, start + 86399.0 / 86400), QStringLiteral("23:59:59"));
}

// Catches fault kinds missing from (or other kinds leaking into) the fault journal, the table or
// the mails, a fault line whose recorder does not reach the mails, with the collecting setting on
// and off.
TEST(LogLines, RoutingFollowsTypeAndSetting)
{
    for (bool collect : {true, false}) {
        JournalFixture f;
        f.app->userPrefs().LogInsertEventsToLogTable = collect;
        QList<LogLineType> mailed;
        QList<RecorderData *> mailedFor;
        f.journal().sendMailAlert = [&](DayNumberTime, DayNumberTime, DayNumberTime, LogLineType t, const QString &,
                                        RecorderData *rec) {
            mailed << t;
            mailedFor << rec;
        };
        RecorderData second(2);
        const DayNumberTime now = toDayNumberTime(f.app->clock().now());
        Journal &j = f.journal();
        j.addInfo(QStringLiteral("i"));
        j.addEvent(QStringLiteral("e"));
        j.addOk(QStringLiteral("o"));
        j.addDebug(QStringLiteral("d"));
        j.addError(QStringLiteral("err"));
        j.addWarning(QStringLiteral("w"));
        j.addSystemError(QStringLiteral("sys"));
        j.addFaultStart(now, QStringLiteral("fs"), &second);
        j.addFaultEnd(now, now, QStringLiteral("fe"));
        EXPECT_EQ(j.liveLines().size(), 9);
        EXPECT_EQ(j.liveLines()[0], (RichLine{QStringLiteral("i"), 0}));
        EXPECT_EQ(mailed, (QList<LogLineType>{lltFaultStart, lltFaultEnd}));
        EXPECT_EQ(mailedFor, (QList<RecorderData *>{&second, nullptr}));   // the fault's recorder goes with it
        const QStringList faults = textsOf(j.faultLines());
        EXPECT_EQ(faults.size(), collect ? 5 : 0);
        EXPECT_EQ(j.tblFaults().rows().size(), collect ? 7 : 2);   // header + 5 + empty row
        if (collect) {
            EXPECT_TRUE(faults[0].endsWith(QStringLiteral("[Erreur] err")));
            EXPECT_TRUE(faults[4].endsWith(QStringLiteral("[Fin Défaut] fe, Durée = 00:00:00")));
            EXPECT_EQ(j.faultLines()[1].color, 0x800000u);
        }
    }
}

// Catches table rows with the wrong times, duration, colour, header or empty bottom row.
TEST(LogLines, FaultTableRows)
{
    JournalFixture f;
    const QDate d(2016, 3, 5);
    const DayNumberTime start = encodeDayNumberTime(2016, 3, 5, 10, 0, 0);
    f.clock.set(QDateTime(d, QTime(10, 0, 30)));
    f.journal().addFaultStart(start, QStringLiteral("Silence"));
    f.clock.set(QDateTime(d, QTime(10, 5, 1)));
    f.journal().addFaultEnd(start, encodeDayNumberTime(2016, 3, 5, 10, 5, 0), QStringLiteral("Silence fini"));
    f.clock.set(QDateTime(d, QTime(10, 6, 0)));
    f.journal().addWarning(QStringLiteral("Disque"));
    const FaultTable &t = f.journal().tblFaults();
    ASSERT_EQ(t.rows().size(), 5);
    EXPECT_EQ(t.rows()[0], FaultTable::headers());
    EXPECT_EQ(t.rows()[1], QStringList({QStringLiteral("05/03/2016 - 10:00:30"), QStringLiteral("Début Défaut"),
                                        QStringLiteral("05/03/2016 - 10:00:00"), QStringLiteral("-"),
                                        QStringLiteral("Silence")}));
    EXPECT_EQ(t.rows()[2], QStringList({QStringLiteral("05/03/2016 - 10:05:01"), QStringLiteral("Fin Défaut"),
                                        QStringLiteral("05/03/2016 - 10:05:00"), QStringLiteral("00:05:00"),
                                        QStringLiteral("Silence fini")}));
    EXPECT_EQ(t.rows()[3], QStringList({QStringLiteral("05/03/2016 - 10:06:00"), QStringLiteral("Avertissement"),
                                        QStringLiteral("05/03/2016 - 10:06:00"), QStringLiteral("-"),
                                        QStringLiteral("Disque")}));
    EXPECT_EQ(t.rows()[4], QStringList(5));
    EXPECT_EQ(t.rowColor(1), 0xFF0000u);
    EXPECT_EQ(t.rowColor(2), 0x008000u);
    EXPECT_EQ(t.rowColor(3), 0x800000u);
    EXPECT_TRUE(t.rowBold(0));
    EXPECT_FALSE(t.rowBold(1));

    f.journal().window().clearFaults();
    EXPECT_EQ(t.rows(), (QList<QStringList>{FaultTable::headers(), QStringList(5)}));
    EXPECT_TRUE(f.journal().faultLines().isEmpty());
}

// Catches a fault journal and table that grow without end under a flapping input: memory must stay
// flat, the newest lines stay in view and the day's journal keeps every line.
TEST(LogLines, FaultJournalKeepsTheNewestLinesOnly)
{
    JournalFixture f;
    Journal &j = f.journal();
    const int added = 3 * Journal::kMaxFaultLines;
    for (int i = 1; i <= added; ++i)
        j.addWarning(QStringLiteral("Interface audio perdue %1").arg(i));
    const QString newest = QStringLiteral("Interface audio perdue %1").arg(added);
    ASSERT_LE(j.faultLines().size(), Journal::kMaxFaultLines);
    EXPECT_GT(j.faultLines().size(), Journal::kMaxFaultLines / 2);
    EXPECT_TRUE(j.faultLines().last().text.endsWith(newest));
    const FaultTable &t = j.tblFaults();
    ASSERT_LE(t.filledRowCount(), Journal::kMaxFaultLines);
    EXPECT_GT(t.filledRowCount(), Journal::kMaxFaultLines / 2);
    EXPECT_EQ(t.rows().first(), FaultTable::headers());
    EXPECT_EQ(t.rows()[t.rows().size() - 2].value(4), newest);
    EXPECT_EQ(t.rows().last(), QStringList(FaultTable::kColumns));
    EXPECT_EQ(j.liveLines().size(), added);
}

// Catches a font size not applied or a row height not derived from it.
TEST(LogLines, TableFontSizeSetsRowHeight)
{
    JournalFixture f;
    f.app->userPrefs().LogFaultsFontSize = 10;
    f.app->userPrefs().LogFaultsViewTable = true;
    f.journal().window().applyPrefs();
    EXPECT_EQ(f.journal().tblFaults().rowHeight(), 22);
    EXPECT_TRUE(f.journal().window().view().faultsTableVisible());
}

// Catches column widths that do not survive a normal close and restart through [TblFaults].
TEST(LogLines, ColumnWidthsKeptInSettings)
{
    JournalFixture f;
    f.app->userPrefs().IniWritable = true;
    f.journal().tblFaults().setColumnWidth(4, 400);
    UserPrefsStore &store = f.app->prefs();
    store.writeFaultTableWidths(f.iniPath(), f.journal().tblFaults().columnWidths());
    f.restartJournal();
    EXPECT_EQ(f.journal().tblFaults().columnWidths(), FaultTable::designWidths());
    f.journal().tblFaults().setColumnWidths(store.readFaultTableWidths(f.iniPath(), FaultTable::designWidths()));
    EXPECT_EQ(f.journal().tblFaults().columnWidths(), (QList<int>{113, 81, 118, 80, 400}));
}
