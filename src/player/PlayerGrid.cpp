/*
 * Counts recordings per date and hour and derives each cell's text and colours from those counts.
 * initGrid must set the dates before markFile can find a row.
 */
#include "player/PlayerGrid.h"

#include "storage/RecordingNames.h"

void PlayerGrid::initGrid(const QDate &today)
{
    for (int i = 0; i < kDays; ++i) {
        m_dates[i] = today.addDays(-i);
        m_counts[i].fill(0);
    }
}

void PlayerGrid::markFile(const RecordingFileInfo &info)
{
    // Hours 0 to 23 pass; another value would index outside the row's counts.
    if (!validCol(info.HourStart + 1))
        return;
    for (int i = 0; i < kDays; ++i) {
        const QDate &d = m_dates[i];
        if (d.day() == info.DayStart && d.month() == info.MonthStart && d.year() == info.YearStart) {
            ++m_counts[i][info.HourStart];
            return;
        }
    }
}

CellLook PlayerGrid::look(int col, int row, int selCol, int selRow) const
{
    if (validCol(col) && validRow(row)) {
        const int n = count(col, row);
        // One bar per recording: three files give ||| on lime.
        return {QString(n, QLatin1Char('|')), n > 0 ? Colors::Lime : Colors::Black, Colors::Black};
    }
    QString text;
    if (row == 0 && validCol(col))
        text = hourText(col);
    else if (col == 0 && validRow(row))
        text = dateText(date(row));
    // The checks above zero keep the corner cell unlit whatever the selection.
    const bool selected = (col == 0 && row == selRow && row > 0) || (row == 0 && col == selCol && col > 0);
    return selected ? CellLook{text, Colors::Black, Colors::Yellow} : CellLook{text, kButtonFace, Colors::Black};
}
