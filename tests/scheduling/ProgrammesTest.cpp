// The daily and weekly hour tables and the names of hour slots.
#include "AppFixture.h"
#include "scheduling/Programmes.h"

#include <gtest/gtest.h>

namespace {
HourRow onlyHour(int hour)
{
    HourRow row{};
    row[hour] = true;
    return row;
}

bool programmedAt(AppFixture &f, const QDateTime &at)
{
    f.clock.set(at);
    return f.app->programmes().isHourProgrammed(f.firstRecorder());
}
}

// Catches an hour table read off by one hour, or a boundary second counted in the wrong hour.
TEST(TimeProgramme, DailyRecordsOnlyItsHours)
{
    AppFixture f;
    Recorder &k = f.firstRecorder();
    k.settings.ProgType = 0;
    k.settings.ProgList[0] = onlyHour(14);
    for (int day = 1; day <= 7; ++day)
        k.settings.ProgList[day].fill(true);   // the weekly rows play no part in the daily kind
    const QDate date(2024, 3, 5);
    EXPECT_FALSE(programmedAt(f, QDateTime(date, QTime(13, 59, 59))));
    EXPECT_TRUE(programmedAt(f, QDateTime(date, QTime(14, 0, 0))));
    EXPECT_TRUE(programmedAt(f, QDateTime(date, QTime(14, 59, 59))));
    EXPECT_FALSE(programmedAt(f, QDateTime(date, QTime(15, 0, 0))));
    EXPECT_TRUE(programmedAt(f, QDateTime(date.addDays(4), QTime(14, 30))));
}

// Catches a weekday row chosen from Sunday = 0 or a weekly kind that falls back to the daily row.
TEST(TimeProgramme, WeeklyUsesTheRowOfTheDay)
{
    AppFixture f;
    Recorder &k = f.firstRecorder();
    k.settings.ProgType = 1;
    k.settings.ProgList[0].fill(true);
    const QDateTime sunday(QDate(2024, 3, 10), QTime(10, 30));
    EXPECT_FALSE(programmedAt(f, sunday));
    k.settings.ProgList[7] = onlyHour(10);
    EXPECT_TRUE(programmedAt(f, sunday));
    EXPECT_FALSE(programmedAt(f, sunday.addDays(-6)));   // Monday 10:30, row 1 is empty
}

// Catches an unknown kind treated as daily (a hand-edited file would record around the clock).
TEST(TimeProgramme, UnknownKindProgrammesNothing)
{
    AppFixture f;
    Recorder &k = f.firstRecorder();
    k.settings.ProgType = 3;
    for (HourRow &row : k.settings.ProgList)
        row.fill(true);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_FALSE(programmedAt(f, QDateTime(QDate(2024, 3, 10), QTime(hour, 0)))) << hour;
}

// Catches a slot name without leading zeros, a wrong last slot, or a crash on an impossible hour.
TEST(TimeProgramme, SlotTexts)
{
    const std::pair<int, const char *> cases[] = {
        {0, "00h-01h"}, {9, "09h-10h"}, {23, "23h-24h"}, {-1, "23h-00h"}, {24, "??h-??h"}, {-7, "??h-??h"}};
    for (const auto &[hour, text] : cases)
        EXPECT_EQ(Programmes::slotText(hour), QString::fromUtf8(text)) << hour;
}
