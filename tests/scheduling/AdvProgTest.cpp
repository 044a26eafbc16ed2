// The dated slots: their files, their reading and writing, and the hours they programme.
#include "AppFixture.h"
#include "scheduling/AdvProgPlanner.h"
#include "scheduling/Programmes.h"

#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
const QDate kToday(2024, 3, 5);   // the fixture's clock: 05/03/2024 14:07:09

QString line(const QDate &date, const char *start, const char *end)
{
    return QStringLiteral("Date=%1;Start=%2;End=%3;\r\n")
        .arg(date.toString(QStringLiteral("dd/MM/yyyy")), QLatin1String(start), QLatin1String(end));
}

class AdvProg : public ::testing::Test {
protected:
    void writeDat(const QByteArray &content, bool tmp = false)
    {
        QFile file(programmes().datedSlotsFileName(f.firstRecorder(), tmp));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readFile(bool tmp)
    {
        QFile file(programmes().datedSlotsFileName(f.firstRecorder(), tmp));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void load(const QString &content)
    {
        writeDat(content.toLatin1());
        programmes().loadDatedSlots(pla(), f.firstRecorder(), false);
    }
    bool programmedAt(int hour)
    {
        f.clock.set(QDateTime(kToday, QTime(hour, 20)));
        return programmes().isHourProgrammed(f.firstRecorder());
    }
    int errorLines() const
    {
        return int(f.journalTexts().filter(QStringLiteral("lecture du fichier de programmation horaire")).size());
    }
    Programmes &programmes() { return f.app->programmes(); }
    DatedSlots &pla() { return f.firstRecorder().settings.ProgListAdvanced; }

    AppFixture f;
    void SetUp() override { f.firstRecorder().settings.ProgType = 2; }
};
}

// Catches past slots kept, indexes compacted, or a saved planner that writes yesterday back.
TEST_F(AdvProg, PastSlotsAreDroppedButUseUpTheirIndex)
{
    writeDat((line(kToday.addDays(-1), "08:00:00", "09:00:00") + line(kToday, "14:00:00", "16:00:00")).toLatin1(), true);
    AdvPlannerList planner;
    programmes().loadDatedSlots(&planner, pla(), f.firstRecorder(), true);
    EXPECT_EQ(pla()[0].dtDate, 0);
    EXPECT_EQ(toQDateTime(pla()[1].dtDate).date(), kToday);
    ASSERT_EQ(planner.list.size(), 1);
    EXPECT_EQ(planner.list[0], (AdvPlannerItem{0, "05/03/2024", QTime(14, 0), QTime(16, 0)}));
    ASSERT_TRUE(programmes().saveDatedSlots(planner, f.firstRecorder(), true));
    EXPECT_EQ(readFile(true), "Date=05/03/2024;Start=14:00:00;End=16:00:00;\r\n");
}

// Catches minutes that extend a slot into the next hour, a slot drawn down to midnight that records
// nothing (its end is saved as "00:00:00"), and a slot of another month taken for today because
// only the day of the month was compared.
TEST_F(AdvProg, HoursProgrammedBySlots)
{
    load(line(kToday, "08:00:00", "10:30:00") + line(kToday, "20:00:00", "00:00:00")
         + line(kToday.addMonths(1), "14:00:00", "15:00:00"));
    const std::pair<int, bool> cases[] = {{7, false}, {8, true}, {9, true}, {10, false},
                                          {14, false}, {19, false}, {20, true}, {23, true}, {0, false}};
    for (const auto &[hour, expected] : cases)
        EXPECT_EQ(programmedAt(hour), expected) << hour;
}

// Catches a summary that loses the colour back after the running slot, or pads hours.
TEST_F(AdvProg, SummaryShowsTheRunningSlotInRed)
{
    load(line(kToday, "08:00:00", "09:00:00") + line(kToday.addDays(1), "10:00:00", "11:00:00")
         + line(kToday, "14:00:00", "16:00:00"));
    f.clock.set(QDateTime(kToday, QTime(14, 20)));
    EXPECT_EQ(programmes().datedSlotsText(f.firstRecorder()),
              "<FONT color=\"#804040\">8h-9h; <FONT color=\"#FF0000\">14h-16h; </FONT><FONT color=\"#804040\"></FONT>");
    f.clock.set(QDateTime(kToday.addDays(2), QTime(9, 0)));
    EXPECT_EQ(programmes().datedSlotsText(f.firstRecorder()), "<FONT color=\"#804040\">Aucune prog. pour ce jour</FONT>");
}

// Catches an impossible date rolled over to March, a faulty line that does not use up its index, and
// a last piece without its ";" that is lost.
TEST_F(AdvProg, FaultyLinesJournalAndKeepTheirIndex)
{
    load(QStringLiteral("Date=31/02/2024;Start=08:00:00;End=09:00:00;\r\n") + line(kToday, "16:00:00", "17:00:00")
         + QStringLiteral("Date=05/03/2024;Start=18:00:00;End=19:00:00\r\nno slot here\r\n")
         + QStringLiteral(" Start= 21:00:00 ; Date=05/03/2024;End=22:00:00 ;other=x\r\n"));
    EXPECT_EQ(errorLines(), 1);
    EXPECT_TRUE(f.journalContains("Erreur détectée durant la lecture du fichier de programmation horaire \"AdvProg1.dat\""));
    EXPECT_EQ(pla()[0].dtDate, 0);
    EXPECT_EQ(toQDateTime(pla()[1].dtStart).time(), QTime(16, 0));
    EXPECT_EQ(toQDateTime(pla()[2].dtEnd).time(), QTime(19, 0));
    EXPECT_EQ(pla()[3].dtDate, 0);
    EXPECT_EQ(toQDateTime(pla()[4].dtStart).time(), QTime(21, 0));
}

// Catches a dated-programme file that is a pipe or a link to a device: reading it would block the
// tick forever or never end. It is refused with a journal line and the slots are empty.
TEST_F(AdvProg, APipeOrADeviceIsNotRead)
{
    const QString path = programmes().datedSlotsFileName(f.firstRecorder(), false);
    for (const bool pipe : {true, false}) {
        QFile::remove(path);
        if (pipe)
            ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        pla()[0] = DatedSlot{1.0, 2.0, 3.0};
        programmes().loadDatedSlots(pla(), f.firstRecorder(), false);
        EXPECT_EQ(pla()[0].dtDate, 0.0);
        EXPECT_FALSE(f.journalTexts().filter(QStringLiteral("n'est pas un fichier ordinaire")).isEmpty());
    }
    QFile::remove(path);
}

// Catches a write past the 32 slots, or a planner cut at 32 items.
TEST_F(AdvProg, MoreThan32LinesGivePlannerItemsOnly)
{
    QString content;
    for (int i = 0; i < 40; ++i)
        content += line(kToday.addDays(i % 31), "01:00:00", "02:00:00");
    writeDat(content.toLatin1());
    AdvPlannerList planner;
    programmes().loadDatedSlots(&planner, pla(), f.firstRecorder(), false);
    EXPECT_EQ(planner.list.size(), 40);
    EXPECT_EQ(planner.list[35].column, 4);
    for (const DatedSlot &slot : pla())
        EXPECT_NE(slot.dtDate, 0);
}

// Catches a reader that crashes or stalls the tick on a file that is not text or is huge.
TEST_F(AdvProg, GarbageAndHugeFilesAreHarmless)
{
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 256);
    writeDat(garbage + "Date=05/03/2024;Start=\xff\xfe;End=\0;\n");
    programmes().loadDatedSlots(pla(), f.firstRecorder(), false);
    EXPECT_FALSE(programmedAt(14));

    QByteArray huge;
    const QByteArray bad = "Date=99/99/2024;Start=08:00:00;End=09:00:00;\r\n";
    while (huge.size() < 8 * 1024 * 1024)
        huge += bad;
    writeDat(huge);
    const int before = errorLines();
    programmes().loadDatedSlots(pla(), f.firstRecorder(), false);
    EXPECT_GT(errorLines(), before);
    EXPECT_LE(errorLines() - before, 1100);   // bounded, not one line per line of the file
}

// Catches a load that empties the list when the file is missing, and copies that clobber the target
// when their source is missing.
TEST_F(AdvProg, MissingFilesChangeNothing)
{
    pla()[3] = DatedSlot{encodeDayNumberTime(2024, 3, 5), 0, 0.5};
    programmes().loadDatedSlots(pla(), f.firstRecorder(), false);
    EXPECT_NE(pla()[3].dtDate, 0);

    writeDat("tmp content", true);
    EXPECT_FALSE(programmes().copyDatedSlotsToScratch(f.firstRecorder()));
    EXPECT_EQ(readFile(true), "tmp content");
    EXPECT_TRUE(programmes().copyScratchToDatedSlots(f.firstRecorder()));
    EXPECT_EQ(readFile(false), "tmp content");
    writeDat("new dat");
    EXPECT_TRUE(programmes().copyDatedSlotsToScratch(f.firstRecorder()));
    EXPECT_EQ(readFile(true), "new dat");
}
