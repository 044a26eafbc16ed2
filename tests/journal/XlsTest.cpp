// The .xls export: python3-xlrd (an independent reader) finds the same cells, styles and sheet
// name as written, including accented text, long texts split across records and big sheets.
#include "journal/XlsWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const char *kDumpScript = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
rows, styles = [], []
for r in range(sheet.nrows):
    rows.append([sheet.cell_value(r, c) for c in range(sheet.ncols)])
    font = book.font_list[book.xf_list[sheet.cell_xf_index(r, 0)].font_index]
    styles.append([font.bold, font.colour_index])
widths = [sheet.computed_column_width(c) for c in range(sheet.ncols)]
print(json.dumps({"nsheets": book.nsheets, "name": sheet.name, "rows": rows, "styles": styles, "widths": widths}))
)";

QJsonObject readBack(const QString &path)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kDumpScript), path});
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "xlrd failed: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

QList<QStringList> rowsOf(const QJsonObject &o)
{
    QList<QStringList> rows;
    for (const QJsonValue &r : o.value(QStringLiteral("rows")).toArray()) {
        QStringList row;
        for (const QJsonValue &c : r.toArray())
            row << c.toString();
        rows << row;
    }
    return rows;
}

XlsSheet faultSheet()
{
    XlsSheet s;
    s.name = QStringLiteral("Korvanel");
    s.rows = {
        {QStringLiteral("Date/Heure Info."), QStringLiteral("Type Even."), QStringLiteral("Date/Heure Even."),
         QStringLiteral("Durée Even."), QStringLiteral("Information")},
        {QStringLiteral("05/03/2016 - 10:00:30"), QStringLiteral("Début Défaut"), QStringLiteral("05/03/2016 - 10:00:00"),
         QStringLiteral("-"), QStringLiteral("Silence détecté : voie gauche « œuvre » € \u2192")},
        {QStringLiteral("05/03/2016 - 10:05:01"), QStringLiteral("Fin Défaut"), QStringLiteral("05/03/2016 - 10:05:00"),
         QStringLiteral("00:05:00"), QStringLiteral("Silence terminé")},
        {QStringLiteral("05/03/2016 - 10:06:00"), QStringLiteral("Avertissement"), QStringLiteral("05/03/2016 - 10:06:00"),
         QStringLiteral("-"), QStringLiteral("Silence terminé")},
        {QString(), QString(), QString(), QString(), QString()},
    };
    s.rowStyles = {{true, 0x000000}, {false, 0xFF0000}, {false, 0x008000}, {false, 0x800000}, {false, 0x000000}};
    s.columnWidthsPx = {113, 81, 118, 80, 273};
    return s;
}
}

// Catches a workbook that another reader rejects or reads differently: cells, blank bottom row,
// sheet name, bold header, row colours and column widths.
TEST(Xls, FaultTableReadsBackCellForCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log_05-03-2016.xls"));
    const XlsSheet sheet = faultSheet();
    ASSERT_TRUE(XlsWriter::save(path, sheet));
    const QJsonObject o = readBack(path);
    EXPECT_EQ(o.value(QStringLiteral("nsheets")).toInt(), 1);
    EXPECT_EQ(o.value(QStringLiteral("name")).toString(), QStringLiteral("Korvanel"));
    EXPECT_EQ(rowsOf(o), sheet.rows);
    const QJsonArray styles = o.value(QStringLiteral("styles")).toArray();
    ASSERT_EQ(styles.size(), 5);
    const int expectedColourIndex[] = {8, 10, 17, 16, 8};   // default palette: black, red, green, maroon
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(styles[r].toArray()[0].toInt(), r == 0 ? 1 : 0) << r;
        EXPECT_EQ(styles[r].toArray()[1].toInt(), expectedColourIndex[r]) << r;
    }
    EXPECT_EQ(o.value(QStringLiteral("widths")).toArray()[4].toInt(), 273 * 256 / 7);
}

// Catches broken string continuation and a FAT that cannot map big files (DIFAT): long texts
// crossing record limits and a sheet of many megabytes read back intact.
TEST(Xls, LongTextsAndBigSheetsReadBack)
{
    XlsSheet sheet;
    sheet.name = QStringLiteral("Korvanel");
    sheet.rows.append({QString(20000, QChar(0x00E9)), QStringLiteral("court")});
    for (int r = 0; r < 40000; ++r)
        sheet.rows.append({QStringLiteral("ligne %1 é").arg(r), QStringLiteral("%1").arg(r).repeated(40)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    ASSERT_TRUE(XlsWriter::save(path, sheet));
    ASSERT_GT(QFileInfo(path).size(), 109 * 128 * 512);   // beyond what the header's FAT list can map
    EXPECT_EQ(rowsOf(readBack(path)), sheet.rows);
}

// Catches a workbook LibreOffice reads differently from xlrd (run where LibreOffice is installed,
// e.g. after tests/journal/fixtures/make-fixtures.sh; skipped elsewhere).
TEST(Xls, LibreOfficeReadsTheSameCells)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faults.xls"));
    const XlsSheet sheet = faultSheet();
    ASSERT_TRUE(XlsWriter::save(path, sheet));
    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    soffice.setProcessEnvironment(env);
    soffice.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                              QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76"),
                                              QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(soffice.waitForFinished(180000));
    QFile csv(dir.filePath(QStringLiteral("faults.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    QList<QStringList> expected = sheet.rows;
    expected.removeLast();   // CSV drops the trailing blank row
    EXPECT_EQ(rows, expected);
}
