#pragma once
// The fault table: one row per fault-journal line (time of the report, type, time of the event,
// duration, text) under a fixed header row and above one empty row; its font size, row height and
// column widths; its export as an .xls workbook. The window's grid only renders it. UI thread.

#include "common/DateTime.h"
#include "journal/LogLineFormat.h"

#include <QList>
#include <QObject>
#include <QStringList>

class FaultTable : public QObject {
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    static const QStringList &headers();
    static const QList<int> &designWidths();

    FaultTable();

    // All rows: the header first, the empty row last.
    const QList<QStringList> &rows() const { return m_rows; }
    quint32 rowColor(int row) const;
    bool rowBold(int row) const { return row == 0; }

    void clearTable();
    void addTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s);
    int filledRowCount() const { return int(m_rows.size()) - 2; }
    void dropOldestRows(int count);   // filled rows; the header and the empty row stay
    bool saveSpreadsheet(const QString &file) const;

    int fontSize() const { return m_fontSize; }
    int rowHeight() const { return m_fontSize + 12; }
    void setFontSize(int points);
    const QList<int> &columnWidths() const { return m_widths; }
    void setColumnWidth(int column, int width);
    void setColumnWidths(const QList<int> &widths);

    // "DD/MM/YYYY - HH:NN:SS", the table's date pattern.
    static QString stamp(DayNumberTime dt);

signals:
    void rowsReset();
    void rowAdded(int row);      // `row` was filled; a new empty row follows it
    void lookChanged();          // font size, row height or column widths

private:
    QList<QStringList> m_rows;
    QList<int> m_widths;
    int m_fontSize = 7;
};
