/*
 * Holds the fault rows as plain text and tells its listeners by signals what changed. The list
 * starts as a header and an empty row; adding fills that last row and appends a fresh one, and
 * dropping removes rows right after the header. Colours are derived from the stored text when
 * asked for, and the export uses the same rows and colours.
 */
#include "journal/FaultTable.h"

#include "journal/XlsWriter.h"

const QStringList &FaultTable::headers()
{
    static const QStringList kHeaders = {QStringLiteral("Date/Heure Info."), QStringLiteral("Type Even."),
                                         QStringLiteral("Date/Heure Even."), QStringLiteral("Durée Even."),
                                         QStringLiteral("Information")};
    return kHeaders;
}

const QList<int> &FaultTable::designWidths()
{
    static const QList<int> kWidths = {113, 81, 118, 80, 273};
    return kWidths;
}

FaultTable::FaultTable() : m_widths(designWidths())
{
    clearTable();
}

QString FaultTable::stamp(DayNumberTime dt)
{
    return toQDateTime(dt).toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
}

quint32 FaultTable::rowColor(int row) const
{
    if (row <= 0 || row >= m_rows.size())
        return 0x000000;
    // The type is not stored apart: it is read back from the name in column 1, so addTableRow must
    // keep writing the name there.
    return LogLineFormat::lineTypeColor(LogLineFormat::lineTypeFromName(m_rows[row].value(1)));
}

void FaultTable::clearTable()
{
    m_rows = {headers(), QStringList(kColumns)};
    emit rowsReset();
}

void FaultTable::addTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                                 const QString &s)
{
    const bool end = type == lltFaultEnd;
    // With a header, one filled row and the empty row, the size is 3 and row 2 gets filled; the
    // size is 4 before the signal goes out.
    const int row = int(m_rows.size()) - 1;
    m_rows[row] = {stamp(now), LogLineFormat::lineTypeName(type), stamp(end ? DTEnd : DTStart),
                   end ? LogLineFormat::durationText(DTStart, DTEnd) : QStringLiteral("-"), s};
    m_rows.append(QStringList(kColumns));
    emit rowAdded(row);
}

void FaultTable::dropOldestRows(int count)
{
    // Starts at 1 to spare the header. The bound keeps the empty row: asking for 100 with 40
    // filled rows removes 40, and a negative count removes none.
    m_rows.remove(1, qBound(0, count, filledRowCount()));
    emit rowsReset();
}

bool FaultTable::saveSpreadsheet(const QString &file) const
{
    XlsSheet sheet;
    sheet.name = QStringLiteral("Korvanel");
    sheet.rows = m_rows;
    for (int r = 0; r < m_rows.size(); ++r)
        sheet.rowStyles.append(XlsRowStyle{rowBold(r), rowColor(r)});
    sheet.columnWidthsPx = m_widths;
    sheet.fontPoints = m_fontSize;
    return XlsWriter::save(file, sheet);
}

void FaultTable::setFontSize(int points)
{
    if (points == m_fontSize || points <= 0)
        return;
    m_fontSize = points;
    emit lookChanged();
}

void FaultTable::setColumnWidth(int column, int width)
{
    // An unchanged width returns early, so listeners are not told to redraw for nothing.
    if (column < 0 || column >= kColumns || width < 0 || m_widths[column] == width)
        return;
    m_widths[column] = width;
    emit lookChanged();
}

void FaultTable::setColumnWidths(const QList<int> &widths)
{
    // Extra entries are refused by the range check in setColumnWidth, and a shorter list leaves
    // the remaining columns as they are.
    for (int c = 0; c < int(widths.size()); ++c)
        setColumnWidth(c, widths[c]);
}
