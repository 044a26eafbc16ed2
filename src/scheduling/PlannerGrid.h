#pragma once
// What the cells of the 31-day planner of dated slots mean: a cell is (column, row), the column a
// day counted from the planner's first day and the row an hour. Gives the slot a drag draws, the
// end a dragged lower edge gives, and where "now" falls. Pure functions, UI thread.

#include <QDateTime>
#include <QPoint>

// Whole hours of one planner column.
struct PlannerSpan {
    int column = 0;
    int startHour = 0;
    int endHour = 0;   // 24: midnight, the end of the column's day
    bool operator==(const PlannerSpan &) const = default;
};

// A moment on the planner: its column (-1 when its day is not shown) and its minute of the day.
struct PlannerMark {
    int column = -1;
    int minute = 0;
    bool operator==(const PlannerMark &) const = default;
};

class PlannerGrid {
public:
    // The slot drawn by a drag from the pressed cell to the released one. It always holds the
    // pressed hour and stays in the pressed column: a drag that goes on into a later day stops at
    // midnight, one that goes back into an earlier day stops at 0 h.
    static PlannerSpan drawnSlot(QPoint pressed, QPoint released);
    // The end hour of a slot of `column` starting at `startHour` whose lower edge is dropped on the
    // hour line `line` (0..24) of `releasedColumn`; a slot keeps at least its first hour.
    static int resizedEnd(int column, int startHour, int releasedColumn, int line);
    // Where `now` falls on a planner of `days` columns starting on `firstDay`.
    static PlannerMark markOf(const QDate &firstDay, int days, const QDateTime &now);
};
