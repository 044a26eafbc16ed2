#include "ReaderChecks.h"

#include "storage/RecordingNames.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The input's first bytes choose a recording's start (seconds from 2000) and its length.
constexpr int kTimesBytes = 7;

quint32 bytesValue(const QByteArray &input, int from, int count)
{
    quint32 value = 0;
    for (int i = from; i < from + count; ++i)
        value = (value << 8) | quint8(input[i]);
    return value;
}

// The rest is a file's name: no separator, no NUL, short enough for any filesystem.
QString nameOf(const QByteArray &input)
{
    QString name = QString::fromUtf8(input.mid(kTimesBytes)).left(80);
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

bool parse(const QString &name, RecordingFileInfo &info)
{
    const QString path = ReaderChecks::writeScratchFile(name, QByteArray());
    const bool parsed = RecordingNames::recordingFileInfo(path, info);
    QFile::remove(path);
    return parsed;
}

// The name the program gives a new recording of this slot; empty when `info` names none.
QString slotName(const QString &name, const RecordingFileInfo &info)
{
    const QDate date(info.YearStart, info.MonthStart, info.DayStart);
    const QString suffix = QFileInfo(name).suffix();
    for (int format = 0; format < 9; ++format)
        if (date.isValid() && RecordingNames::extension(format) == suffix)
            return QFileInfo(RecordingNames::slotFileName(QStringLiteral("/"), info.KorvanelIndex,
                                                          QDateTime(date, QTime(info.HourStart, 0)), format))
                .fileName();
    return QString();
}

QString timesText(int h, int m, int s) { return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s); }
}

// Any name parses or not without harm; a slot file renamed after its real times at the stop parses
// back to those times.
QString ReaderChecks::recordingName(const QByteArray &input)
{
    if (input.size() <= kTimesBytes)
        return QString();
    const QString name = nameOf(input);
    RecordingFileInfo info;
    if (name.isEmpty() || !parse(name, info) || slotName(name, info) != name)
        return QString();

    const QDateTime start = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).addSecs(bytesValue(input, 0, 4));
    const QDateTime stop = start.addSecs(bytesValue(input, 4, 2));
    const bool sameDayForm = input[6] & 1;
    const QString renamed = QFileInfo(RecordingNames::timeStampedName(scratchFolder() + name, toDayNumberTime(start),
                                                                       toDayNumberTime(stop), sameDayForm))
                                .fileName();
    if (!sameDayForm && start.date() != stop.date())
        return QString();   // the parser reads no times from the two-date form
    RecordingFileInfo back;
    if (!parse(renamed, back))
        return QStringLiteral("\"%1\" renamed \"%2\" does not parse").arg(name, renamed);
    const QString read = timesText(back.HourStart, back.MinuteStart, back.SecondStart) + QLatin1Char('-')
                         + timesText(back.HourStop, back.MinuteStop, back.SecondStop);
    const QString wanted = timesText(start.time().hour(), start.time().minute(), start.time().second())
                           + QLatin1Char('-') + timesText(stop.time().hour(), stop.time().minute(), stop.time().second());
    if (read != wanted || back.KorvanelIndex != info.KorvanelIndex)
        return QStringLiteral("\"%1\" reads %2, recorded %3").arg(renamed, read, wanted);
    return QString();
}
