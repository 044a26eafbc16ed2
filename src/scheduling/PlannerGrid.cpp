/*
 * Turns planner cells into whole hours with an exclusive end, hence the one added to a released
 * row.
 */
#include "scheduling/PlannerGrid.h"

#include <algorithm>

PlannerSpan PlannerGrid::drawnSlot(QPoint pressed, QPoint released)
{
    const int column = pressed.x(), hour = pressed.y();
    if (released.x() > column)
        return {column, hour, 24};
    if (released.x() < column)
        return {column, 0, hour + 1};
    // Dragging upward works too: pressed at 9 and released at 7 gives 7 to 10.
    return {column, std::min(hour, released.y()), std::max(hour, released.y()) + 1};
}

int PlannerGrid::resizedEnd(int column, int startHour, int releasedColumn, int line)
{
    if (releasedColumn > column)
        return 24;
    if (releasedColumn < column)
        return startHour + 1;
    return std::clamp(line, startHour + 1, 24);
}

PlannerMark PlannerGrid::markOf(const QDate &firstDay, int days, const QDateTime &now)
{
    const qint64 column = firstDay.daysTo(now.date());
    // daysTo gives 0 for an invalid date, which would otherwise pass for the first column.
    if (!firstDay.isValid() || column < 0 || column >= days)
        return {};
    return {int(column), now.time().msecsSinceStartOfDay() / 60000};
}
