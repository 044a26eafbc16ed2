/*
 * Answers whether an hour is programmed and keeps dated slots in text files. isProgrammed picks
 * the daily row, a weekday row or the dated list by ProgType; a dated slot covers whole hours from
 * its start up to, but not including, its end. Loading bounds the file, cuts it into lines and
 * hands them to readLine, which fills the caller's table and, when one is given, the planner.
 * Saving writes the planner's items back in the same line format, and the scratch and saved files
 * are copied whole onto each other.
 */
#include "scheduling/Programmes.h"

#include "common/Clock.h"
#include "common/JournalSink.h"
#include "common/Misc.h"
#include "common/RecorderData.h"
#include "common/SaveFileCommit.h"
#include "journal/Cp1252.h"
#include "scheduling/AdvProgPlanner.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace {
// A programme file is a few dozen short lines; anything beyond these bounds is not one of ours.
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxLines = 1024;

struct SlotTexts {
    QString date, start, end;
};

QString decode(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s += Cp1252::toUnicode(static_cast<unsigned char>(c));
    return s;
}

// Writes one byte per QChar; a character with no Windows-1252 code becomes "?" so the rest of the
// line keeps its form.
QByteArray encode(const QString &s)
{
    QByteArray bytes;
    bytes.reserve(s.size());
    for (QChar c : s) {
        const int b = Cp1252::fromUnicode(c);
        bytes += char(b < 0 ? '?' : b);
    }
    return bytes;
}

// The three texts of a line "Date=...;Start=...;End=...;"; a last piece without its ";" counts too.
SlotTexts splitLine(const QString &line)
{
    SlotTexts texts;
    // A saved line ends in ";\r\n", so its "\r" lands in a piece of its own after the last ";" and
    // does not spoil the End value.
    for (const QString &piece : line.split(QChar(';'))) {
        QString name, value;
        if (!splitPair(piece, QStringLiteral("="), name, value))
            continue;
        if (name == QLatin1String("Date"))
            texts.date = value;
        else if (name == QLatin1String("Start"))
            texts.start = value;
        else if (name == QLatin1String("End"))
            texts.end = value;
    }
    return texts;
}

// Accepts a time with or without seconds; when neither form fits, the result is an invalid QTime,
// which readLine rejects.
QTime parseTime(const QString &s)
{
    QTime t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm"));
    return t;
}

// A time is stored as a fraction of a day: 06:00 is 21600000 ms, giving 0.25.
DayNumberTime timeOfDay(const QTime &t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

int hourOf(DayNumberTime dt)
{
    return toQDateTime(dt).time().hour();
}

// A slot drawn down to midnight is saved with the end "00:00:00": it runs to the end of its day.
int endHourOf(const DatedSlot &slot)
{
    const int hour = hourOf(slot.dtEnd);
    return hour == 0 ? 24 : hour;
}

// Returns false for a missing or non-regular source and overwrites an existing target. Passing ec
// keeps the filesystem calls from reporting their errors by exception.
bool copyOver(const QString &from, const QString &to)
{
    std::error_code ec;
    const std::filesystem::path src = from.toStdString();
    if (!std::filesystem::is_regular_file(src, ec))
        return false;
    return std::filesystem::copy_file(src, to.toStdString(), std::filesystem::copy_options::overwrite_existing, ec);
}
}

bool Programmes::isHourProgrammed(const RecorderData &rec)
{
    const QDateTime current = m_clock.now();
    return isProgrammed(rec.settings, current.date(), current.time().hour());
}

bool Programmes::isProgrammed(const RecorderSettings &settings, const QDate &day, int hour)
{
    // The hour indexes the tables below, so it is bounded first.
    if (hour < 0 || hour > 23)
        return false;
    switch (settings.ProgType) {
    case 0:
        return settings.ProgList[0][hour];
    case 1: {
        // Row 0 holds the daily table and rows 1 to 7 the weekdays, so an index outside 1..7 must
        // not reach ProgList.
        const int weekday = dayIndex(toDayNumberTime(QDateTime(day, QTime(hour, 0))));
        return weekday >= 1 && weekday <= 7 && settings.ProgList[weekday][hour];
    }
    case 2:
        return isDatedHour(settings.ProgListAdvanced, day, hour);
    default:
        return false;
    }
}

int Programmes::programmedHours(const RecorderSettings &settings, int days) const
{
    const QDate today = m_clock.now().date();
    int hours = 0;
    // Asks hour by hour, so an hour covered by two overlapping dated slots counts once; zero or
    // negative days give 0.
    for (int day = 0; day < days; ++day)
        for (int hour = 0; hour < 24; ++hour)
            hours += isProgrammed(settings, today.addDays(day), hour) ? 1 : 0;
    return hours;
}

QString Programmes::slotText(int hour)
{
    // Minus one is what hour 0 less one gives: the last hour of the day before. Ordinary hours are
    // padded, so 7 gives "07h-08h" and 23 gives "23h-24h".
    if (hour == -1)
        return QStringLiteral("23h-00h");
    if (hour < 0 || hour > 23)
        return QStringLiteral("??h-??h");
    return QStringLiteral("%1h-%2h").arg(hour, 2, 10, QChar('0')).arg(hour + 1, 2, 10, QChar('0'));
}

QString Programmes::datedSlotsFileName(const RecorderData &rec, bool scratch) const
{
    return m_appPath
           + QStringLiteral("AdvProg%1.%2").arg(rec.number).arg(scratch ? QStringLiteral("tmp") : QStringLiteral("dat"));
}

void Programmes::loadDatedSlots(DatedSlots &pla, const RecorderData &rec, bool scratch)
{
    loadDatedSlots(nullptr, pla, rec, scratch);
}

void Programmes::loadDatedSlots(AdvProgPlanner *planner, DatedSlots &pla, const RecorderData &rec, bool scratch)
{
    const QString fileName = datedSlotsFileName(rec, scratch);
    QFile file(fileName);
    if (!file.exists())
        return;
    // A missing file has returned above with pla untouched. From here on the old slots are gone,
    // so a refused or unreadable file leaves default slots behind.
    pla.fill(DatedSlot{});
    // A pipe or a device (a link to /dev/zero) would block the tick or never end: regular files only.
    if (!QFileInfo(fileName).isFile()) {
        m_journal.addError(QStringLiteral("%1Le fichier de programmation horaire \"%2\" n'est pas un fichier ordinaire : ignoré.")
                                   .arg(rec.namePrefix(m_prefs), QFileInfo(fileName).fileName()));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        journalReadError(rec, fileName);
        return;
    }
    const QByteArray content = file.read(kMaxFileBytes);
    // The read stops at the size bound; bytes still left mean the file was cut, perhaps in the
    // middle of a line.
    const bool truncated = !file.atEnd();
    file.close();

    if (planner)
        planner->beginUpdate();
    const QDate today = m_clock.now().date();
    QList<QByteArray> lines = content.split('\n');
    // split returns at least one piece, even for an empty file, so last() is valid here.
    if (lines.last().isEmpty())
        lines.removeLast();   // what follows the last line's end
    const int count = std::min(int(lines.size()), kMaxLines);
    for (int i = 0; i < count; ++i)   // every line uses up an index, whatever it gives
        readLine(decode(lines[i]), today, planner, pla, i, rec, fileName);
    if (planner)
        planner->endUpdate();
    // Whatever was read before a bound was hit stays loaded; the journal entry tells that the rest
    // was ignored.
    if (truncated || lines.size() > kMaxLines)
        journalReadError(rec, fileName);
}

// One line of a programme file: a slot of today or later, at index i when there is room.
void Programmes::readLine(const QString &line, const QDate &today, AdvProgPlanner *planner,
                          DatedSlots &pla, int i, const RecorderData &rec, const QString &fileName)
{
    // A line lacking one of the three keys is passed over in silence, whereas one that has them
    // with an unreadable value is journaled below.
    if (!line.contains(QLatin1String("Date=")) || !line.contains(QLatin1String("Start="))
        || !line.contains(QLatin1String("End=")))
        return;
    const SlotTexts texts = splitLine(line);
    const QDate date = QDate::fromString(texts.date, QStringLiteral("d/M/yyyy"));
    const QTime start = parseTime(texts.start);
    const QTime end = parseTime(texts.end);
    if (!date.isValid() || !start.isValid() || !end.isValid()) {
        journalReadError(rec, fileName);
        return;
    }
    // A past slot is dropped without an error, and its index in pla keeps the default slot.
    if (date < today)
        return;
    // The planner takes the item whatever its index; the table below takes it just when i is
    // within ProgListAdvancedCount.
    if (planner)
        planner->addItem(AdvPlannerItem{int(today.daysTo(date)), texts.date, start, end});
    // The date is kept as the day number of its midnight, the times as bare fractions: 18:00 is
    // stored as 0.75.
    if (i < ProgListAdvancedCount)
        pla[i] = DatedSlot{toDayNumberTime(QDateTime(date, QTime(0, 0))), timeOfDay(start), timeOfDay(end)};
}

void Programmes::journalReadError(const RecorderData &rec, const QString &fileName)
{
    m_journal.addError(QStringLiteral("%1Erreur détectée durant la lecture du fichier de programmation horaire \"%2\"")
                               .arg(rec.namePrefix(m_prefs), QFileInfo(fileName).fileName()));
}

bool Programmes::saveDatedSlots(const AdvProgPlanner &planner, const RecorderData &rec, bool scratch)
{
    // Item order matters: a line's position becomes its index in pla at the next load.
    QByteArray content;
    for (const AdvPlannerItem &item : planner.items())
        content += encode(QStringLiteral("Date=%1;Start=%2;End=%3;\r\n")
                              .arg(item.name, item.start.toString(QStringLiteral("hh:mm:ss")),
                                   item.end.toString(QStringLiteral("hh:mm:ss"))));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure before
    // that leaves the previous slots on disk.
    QSaveFile file(datedSlotsFileName(rec, scratch));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return commitWhole(file);
}

bool Programmes::copyDatedSlotsToScratch(const RecorderData &rec)
{
    return copyOver(datedSlotsFileName(rec, false), datedSlotsFileName(rec, true));
}

bool Programmes::copyScratchToDatedSlots(const RecorderData &rec)
{
    return copyOver(datedSlotsFileName(rec, true), datedSlotsFileName(rec, false));
}

// The slots of today, in index order.
QList<DatedSlot> Programmes::todaysSlots(const RecorderData &rec) const
{
    QList<DatedSlot> found;
    const QDate today = m_clock.now().date();
    // A dtDate of 0 marks an unused entry and is skipped before any conversion to a date.
    for (const DatedSlot &slot : rec.settings.ProgListAdvanced)
        if (slot.dtDate != 0 && toQDateTime(slot.dtDate).date() == today)
            found.append(slot);
    return found;
}

// Looks at the dated slots whatever ProgType says, unlike isHourProgrammed.
bool Programmes::isHourProgrammedDated(const RecorderData &rec)
{
    const QDateTime current = m_clock.now();
    return isDatedHour(rec.settings.ProgListAdvanced, current.date(), current.time().hour());
}

// Minutes and seconds of the slot times play no part; a slot that ends at midnight runs to the end
// of its day.
bool Programmes::isDatedHour(const DatedSlots &list, const QDate &day, int hour)
{
    // With a slot from 22:00 to 00:00 the end hour becomes 24, so hours 22 and 23 match.
    for (const DatedSlot &slot : list)
        if (slot.dtDate != 0 && toQDateTime(slot.dtDate).date() == day && hourOf(slot.dtStart) <= hour
            && hour < endHourOf(slot))
            return true;
    return false;
}

// Today's dated slots, the running one in red.
QString Programmes::datedSlotsText(const RecorderData &rec) const
{
    const int hour = m_clock.now().time().hour();
    QString list;
    for (const DatedSlot &slot : todaysSlots(rec)) {
        const int startHour = hourOf(slot.dtStart);
        // The text shows the stored end hour, so a slot up to midnight reads "22h-0h"; the test
        // below needs endHourOf, as no hour is below 0.
        const QString text = QStringLiteral("%1h-%2h; ").arg(startHour).arg(hourOf(slot.dtEnd));
        if (startHour <= hour && hour < endHourOf(slot))
            list += QStringLiteral("<FONT color=\"#FF0000\">") + text + QStringLiteral("</FONT><FONT color=\"#804040\">");
        else
            list += text;
    }
    if (list.isEmpty())
        list = QStringLiteral("Aucune prog. pour ce jour");
    return QStringLiteral("<FONT color=\"#804040\">") + list + QStringLiteral("</FONT>");
}
