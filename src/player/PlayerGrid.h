#pragma once
// The browser's calendar grid: 31 day rows ending today (row 1) by 24 hour columns, each data cell
// counting the recordings found for its date and hour, and how each cell looks (text, colours) and
// how wide the columns are. Row 0 and column 0 are the fixed headers. Plain data, UI thread.

#include "common/MainViewState.h"

#include <QDate>
#include <QString>

#include <array>

struct RecordingFileInfo;

struct CellLook {
    QString text;
    Rgb background = Colors::Black;
    Rgb foreground = Colors::Black;
    bool operator==(const CellLook &) const = default;
};

class PlayerGrid {
public:
    static constexpr int kDays = 31;
    static constexpr int kHours = 24;
    static constexpr int kDateColumnWidth = 72;
    static constexpr Rgb kButtonFace = 0xF0F0F0;

    // Dates from `today` backwards, every count cleared.
    void initGrid(const QDate &today);
    // One mark in the cell of the name's date and start hour; nothing when the date has no row.
    void markFile(const RecordingFileInfo &info);

    QDate date(int row) const { return validRow(row) ? m_dates[row - 1] : QDate(); }
    int count(int col, int row) const { return validCol(col) && validRow(row) ? m_counts[row - 1][col - 1] : 0; }
    static bool validRow(int row) { return row >= 1 && row <= kDays; }
    static bool validCol(int col) { return col >= 1 && col <= kHours; }

    // Any cell, fixed ones included; the selected slot lights its date and hour headers.
    CellLook look(int col, int row, int selCol, int selRow) const;
    static QString dateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    static QString hourText(int col) { return QStringLiteral("%1h").arg(col - 1, 2, 10, QLatin1Char('0')); }
    // Width of every hour column for a grid of that client width.
    // The hours share what the date column leaves of the grid's inside.
    static int hourColumnWidth(int gridWidth) { return qMax(0, (gridWidth - kDateColumnWidth) / kHours); }

    bool operator==(const PlayerGrid &) const = default;

private:
    std::array<QDate, kDays> m_dates{};
    std::array<std::array<int, kHours>, kDays> m_counts{};
};
