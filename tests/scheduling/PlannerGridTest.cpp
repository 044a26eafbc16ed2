// What drags on the 31-day planner give, and where "now" falls on it.
#include "scheduling/PlannerGrid.h"

#include <gtest/gtest.h>

namespace {
struct DrawCase {
    const char *what;
    QPoint pressed, released;   // (column, hour row)
    PlannerSpan slot;
};

const DrawCase kDraws[] = {
    {"down within the day", {2, 9}, {2, 11}, {2, 9, 12}},
    {"up within the day", {2, 14}, {2, 10}, {2, 10, 15}},
    {"a click", {0, 5}, {0, 5}, {0, 5, 6}},
    {"to the last hour", {0, 22}, {0, 23}, {0, 22, 24}},
    {"over midnight into the next day", {0, 22}, {1, 2}, {0, 22, 24}},
    {"into the next day at a later hour", {3, 10}, {4, 15}, {3, 10, 24}},
    {"over several days", {3, 10}, {6, 1}, {3, 10, 24}},
    {"back into the day before", {1, 2}, {0, 22}, {1, 0, 3}},
    {"back into an earlier day at an earlier hour", {5, 8}, {2, 3}, {5, 0, 9}},
};

struct ResizeCase {
    const char *what;
    int releasedColumn, line;
    int end;
};

// A slot of column 4 starting at 20 h.
const ResizeCase kResizes[] = {
    {"down within the day", 4, 23, 23},
    {"to the bottom line", 4, 24, 24},
    {"above its start", 4, 18, 21},
    {"into the next day, early", 5, 2, 24},
    {"into the next day, late", 5, 22, 24},
    {"into the day before", 3, 23, 21},
};

struct MarkCase {
    const char *what;
    QDateTime now;
    PlannerMark mark;
};

const QDate kFirstDay(2024, 3, 5);

const MarkCase kMarks[] = {
    {"the first day", QDateTime(kFirstDay, QTime(14, 7, 9)), {0, 14 * 60 + 7}},
    {"midnight of a later day", QDateTime(kFirstDay.addDays(3), QTime(0, 0)), {3, 0}},
    {"the last minute of the last day", QDateTime(kFirstDay.addDays(30), QTime(23, 59, 59)), {30, 23 * 60 + 59}},
    {"past the last day", QDateTime(kFirstDay.addDays(31), QTime(0, 0)), {}},
    {"before the first day", QDateTime(kFirstDay.addDays(-1), QTime(23, 0)), {}},
};
}

// Catches a drag over midnight that turns into a slot of the other hours of the first day, or a
// drag that loses the pressed hour or lands in the column it was released in.
TEST(PlannerGrid, DrawnSlotStaysInThePressedDay)
{
    for (const DrawCase &c : kDraws)
        EXPECT_EQ(PlannerGrid::drawnSlot(c.pressed, c.released), c.slot) << c.what;
}

// Catches a lower edge dropped in the next day that shrinks the slot to the hour it was dropped at.
TEST(PlannerGrid, ResizedEndStopsAtMidnight)
{
    for (const ResizeCase &c : kResizes)
        EXPECT_EQ(PlannerGrid::resizedEnd(4, 20, c.releasedColumn, c.line), c.end) << c.what;
}

// Catches "now" marked on the wrong day or hour, or drawn on a day the planner does not show.
TEST(PlannerGrid, NowFallsOnItsDayAndMinute)
{
    for (const MarkCase &c : kMarks)
        EXPECT_EQ(PlannerGrid::markOf(kFirstDay, 31, c.now), c.mark) << c.what;
}
