/*
 * Builds recording names at fixed character positions and reads them back from those same
 * positions, so the format and parse helpers must change together. A recording begins under its
 * hour-slot name; after the stop, the rename path either keeps that name or replaces the slot with
 * real times, and a file in the way is renamed from its own file times. Both renames go through
 * one journaled move. The folder methods share the recorder's settings and run state: the path is
 * stored first, then checked, and the check ends by refreshing the disk gauge.
 */
#include "storage/RecordingNames.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/JournalSink.h"
#include "common/RecorderData.h"
#include "common/VolumeTable.h"
#include "journal/Journal.h"
#include "storage/DiskSpace.h"
#include "storage/Files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indexed by the output format number, so the order is part of the stored settings' meaning.
const QStringList kExtensions = {"wav", "mp3", "wma", "ogg", "vox", "au", "aif", "mp4", "flc"};

// Pads to two digits; the parser relies on this fixed width.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Ten characters, day first: 5 March 2024 gives "05-03-2024".
QString dateText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3").arg(two(d.day()), two(d.month())).arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Nine characters, such as "14h03m10s".
QString timeText(const QTime &t)
{
    return QStringLiteral("%1h%2m%3s").arg(two(t.hour()), two(t.minute()), two(t.second()));
}

// A decimal number of `text`; -1 when it is none (or negative, which no field of a name holds).
int number(const QString &text)
{
    // The flag tells a real 0 from a failed conversion, which also returns 0.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// A fraction of a day, without a date: 06:00:00 gives 0.25. The 60.0 makes the whole sum floating
// point.
DayNumberTime timeOfDay(int h, int m, int s, int ms) { return (((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms) / 86400000.0; }

// Positions count from 1, as in the name's layout.
QChar charAt(const QString &s, int pos) { return pos >= 1 && pos <= s.size() ? s.at(pos - 1).toUpper() : QChar(); }
// Past the end of the name the slice is empty and the result is -1, so short names fail the
// callers' range tests without a length check.
int numberAt(const QString &s, int pos, int len) { return number(s.mid(pos - 1, len)); }

// Reads the "03m10s-14h42m07s." part, positions 26 to 42; the start hour must already be in
// `info`. Fields are stored as they pass, so a false return leaves some of them changed.
bool parseTimeStamped(const QString &n, RecordingFileInfo &info)
{
    // The two-date form of a recording that crosses midnight has an underscore here and is
    // refused.
    if (charAt(n, 32) != QLatin1Char('-'))
        return false;
    const int minuteStart = numberAt(n, 26, 2), secondStart = numberAt(n, 29, 2);
    if (minuteStart < 0 || minuteStart >= 60 || secondStart < 0 || secondStart >= 60)
        return false;
    info.MinuteStart = quint16(minuteStart);
    info.SecondStart = quint16(secondStart);
    if (charAt(n, 31) != QLatin1Char('S'))
        return false;
    const int hourStop = numberAt(n, 33, 2);
    if (hourStop < 0 || hourStop > 23)
        return false;
    info.HourStop = quint16(hourStop);
    const int minuteStop = numberAt(n, 36, 2), secondStop = numberAt(n, 39, 2);
    if (minuteStop < 0 || minuteStop >= 60 || secondStop < 0 || secondStop >= 60)
        return false;
    info.MinuteStop = quint16(minuteStop);
    info.SecondStop = quint16(secondStop);
    // The dot at 42 may open the extension, a copy number or the repeated hour's mark; what
    // follows it is not examined.
    if (charAt(n, 41) != QLatin1Char('S') || charAt(n, 42) != QLatin1Char('.'))
        return false;
    info.DTStart = timeOfDay(info.HourStart, info.MinuteStart, info.SecondStart, info.MilliSecondStart);
    info.DTStop = timeOfDay(info.HourStop, info.MinuteStop, info.SecondStop, info.MilliSecondStop);
    return true;
}

// Day at 12, month at 15, year at 18, each checked before it is stored. Accepted years run from
// 2001 to 9998.
bool parseDate(const QString &n, RecordingFileInfo &info)
{
    const int day = numberAt(n, 12, 2);
    if (day < 0 || day > 31)
        return false;
    info.DayStart = quint16(day);
    const int month = numberAt(n, 15, 2);
    if (month < 1 || month > 12)
        return false;
    info.MonthStart = quint16(month);
    const int year = numberAt(n, 18, 4);
    if (year <= 2000 || year >= 9999)
        return false;
    info.YearStart = quint16(year);
    return true;
}

} // namespace

QString RecordingNames::extension(int formatIdx)
{
    // An index outside the list, negative included, falls back to "wav".
    return kExtensions.value(formatIdx, kExtensions.first());
}

QString RecordingNames::slotFileName(const QString &folder, int recorderNumber, const QDateTime &at, int formatIdx)
{
    const int hour = at.time().hour();
    // Recorder 1 at 14:20 on 5 March 2024 gives "Korvanel01_05-03-2024_14h-15h.mp3". The last slot
    // of the day reads "23h-24h", since the end hour is not wrapped.
    return Files::withTrailingSlash(folder)
           + QStringLiteral("Korvanel%1_%2_%3h-%4h%5.%6")
                 .arg(two(recorderNumber), dateText(at.date()), two(hour), two(hour + 1),
                      isRepeatedHour(at) ? RepeatedHourMark : QString(), extension(formatIdx));
}

// The clocks went back less than an hour ago: this hour of the day is being lived a second time.
bool RecordingNames::isRepeatedHour(const QDateTime &at)
{
    // Real elapsed time, not clock arithmetic: at the second 02:30, with offset +1 h, an hour ago
    // was also 02:30 but at +2 h. On an ordinary day the two hours differ.
    const QDateTime hourAgo = at.addSecs(-3600);
    return hourAgo.time().hour() == at.time().hour() && hourAgo.offsetFromUtc() > at.offsetFromUtc();
}

// The moment is read once, so date and hour always belong to the same instant.
QString RecordingNames::outputFileName(const RecorderData &rec) const
{
    return slotFileName(rec.recordingDir(), rec.number, m_clock.now(), rec.settings.OutputFormatIdx);
}

QString RecordingNames::timeStampedName(const QString &slotFile, DayNumberTime dtStart, DayNumberTime dtStop, bool sameDayForm)
{
    const QFileInfo file(slotFile);
    const QString baseName = file.completeBaseName();
    // 21 characters hold the prefix, the recorder number and the date; a shorter name has no stem
    // to build on.
    if (baseName.size() < 21)
        return QString();
    const QString folder = Files::withTrailingSlash(file.path());
    const QString stem = baseName.left(21);
    // A slot name is 29 characters before its mark, so "Korvanel01_05-03-2024_02h-03h.bis" leaves
    // ".bis" here, and an unmarked one leaves nothing.
    const QString mark = baseName.mid(29);   // what follows the slot: the repeated hour's mark
    const QString ext = file.suffix().isEmpty() ? QString() : QStringLiteral(".") + file.suffix();
    const QDateTime start = toQDateTime(dtStart), stop = toQDateTime(dtStop);
    // The forced form drops the stop date even when the recording ends after midnight.
    if (sameDayForm || start.date() == stop.date())
        return folder + stem + QStringLiteral("_") + timeText(start.time()) + QStringLiteral("-")
               + timeText(stop.time()) + mark + ext;
    return folder + stem + QStringLiteral("_") + timeText(start.time()) + QStringLiteral("_") + dateText(stop.date())
           + QStringLiteral("_") + timeText(stop.time()) + mark + ext;
}

bool RecordingNames::moveJournaled(const RecorderData &rec, const QString &from, const QString &to)
{
    // The attempt is journaled before the move and its outcome after, both under the recorder's
    // prefix.
    const QString prefix = rec.namePrefix(m_prefs);
    m_journal.addEvent(QStringLiteral("%1Renommage fichier \"%2\" en \"%3\"...")
                               .arg(prefix, QFileInfo(from).fileName(), QFileInfo(to).fileName()));
    if (Files::moveFile(from, to)) {
        m_journal.addOk(prefix + QStringLiteral("Renommage effectué avec succès."));
        return true;
    }
    m_journal.addError(prefix + QStringLiteral("Erreur détectée lors du renommage !"));
    return false;
}

// A split file keeps its slot name only when it really spans the hour: started in the first minute
// of its slot and stopped in the first minute of the next hour (its tail, if any, runs after that).
QString RecordingNames::renameRecordingFile(const RecorderData &rec, const RecordedFile &file)
{
    const bool autoSplit = m_prefs.AudioFileAutoSplit;
    const DayNumberTime dtStop = stopAsStartSaw(file);
    const QDateTime start = toQDateTime(file.DTStart), stop = toQDateTime(dtStop);
    // Both minutes being 0 is not enough: 14:00:05 to 14:00:50 also qualifies, hence the length
    // test. A start at 14:00:59 and a stop at 15:00:00 last 3541 s, just above the 3540 s limit.
    const bool fullHour = start.time().minute() == 0 && stop.time().minute() == 0
                          && start.secsTo(stop) >= 59 * 60;
    if (autoSplit && fullHour)
        return file.FileName;
    // Added after the full-hour test, so a tail cannot change whether the slot name is kept.
    const DayNumberTime dtEnd = dtStop + file.TailSeconds / 86400.0;
    const QString renamed = timeStampedName(file.FileName, file.DTStart, dtEnd, autoSplit);
    // After a failed move the file still has its old path, so that is what the caller gets.
    return moveJournaled(rec, file.FileName, renamed) ? renamed : file.FileName;
}

// The stop time on the clock of the start: when the clocks went back during the recording, the stop
// read on the new clock would come before the start.
DayNumberTime RecordingNames::stopAsStartSaw(const RecordedFile &file)
{
    if (file.StopUtcOffset >= file.StartUtcOffset)
        return file.DTStop;
    // Offsets are in seconds, day numbers in days. Start 02:50 at +7200, stop 02:10 at +3600: one
    // hour is added, giving 03:10, twenty minutes after the start.
    return file.DTStop + (file.StartUtcOffset - file.StopUtcOffset) / 86400.0;
}

QString RecordingNames::movedAsideName(const QString &slotFile, DayNumberTime dtStart, DayNumberTime dtStop, int copy)
{
    const QFileInfo file(slotFile);
    const QDateTime start = toQDateTime(dtStart), stop = toQDateTime(dtStop);
    const QString copyText = copy > 1 ? QStringLiteral(".%1").arg(copy) : QString();
    // The first ten characters keep the prefix and recorder number; the slot's date is replaced by
    // that of `dtStart`.
    return Files::withTrailingSlash(file.path()) + file.completeBaseName().left(10) + QStringLiteral("_")
           + dateText(start.date()) + QStringLiteral("_") + timeText(start.time()) + QStringLiteral("-")
           + timeText(stop.time()) + copyText + QStringLiteral(".") + file.suffix();
}

bool RecordingNames::moveAside(const RecorderData &rec, const QString &file)
{
    if (!QFileInfo::exists(file))
        return true;
    DayNumberTime created = 0, written = 0, accessed = 0;
    // Without readable file times, the present moment serves as both start and stop.
    if (!Files::fileTimes(file, created, written, accessed))
        created = written = toDayNumberTime(m_clock.now());
    // A copied file can be born after its last write; its audio cannot start after it ends.
    created = qMin(created, written);
    QString target = movedAsideName(file, created, written, 1);
    // Tries copy numbers 2 to 999 until a name is free, so earlier files moved aside with the same
    // times keep theirs.
    for (int copy = 2; QFileInfo::exists(target) && copy < 1000; ++copy)
        target = movedAsideName(file, created, written, copy);
    return moveJournaled(rec, file, target);
}

// Fills `info` step by step and stops at the first mismatch, so its contents count as a whole only
// when the result is true. Letters are compared without regard to case.
bool RecordingNames::recordingFileInfo(const QString &file, RecordingFileInfo &info)
{
    info.FileLength = 0;
    if (!QFileInfo(file).isFile())
        return false;
    info.FileName = file;
    const QString n = QFileInfo(file).fileName();
    if (n.left(8).toUpper() != QStringLiteral("KORVANEL"))
        return false;
    const int index = numberAt(n, 9, 2);
    if (index < 1 || index > MaxRecorderCount)
        return false;
    info.KorvanelIndex = index;
    if (charAt(n, 11) != QLatin1Char('_') || !parseDate(n, info))
        return false;
    Files::fileTimes(file, info.DTCreation, info.DTLastWrite, info.DTLastAccess);
    // Clears what an earlier use of the same structure may have left; the milliseconds stay 0, as
    // names carry none.
    info.HourStart = info.MinuteStart = info.SecondStart = info.MilliSecondStart = 0;
    info.HourStop = info.MinuteStop = info.SecondStop = info.MilliSecondStop = 0;
    const int hourStart = numberAt(n, 23, 2);
    if (charAt(n, 22) != QLatin1Char('_') || hourStart < 0 || hourStart > 23)
        return false;
    info.HourStart = quint16(hourStart);
    if (charAt(n, 25) != QLatin1Char('H'))
        return false;
    // Wraps at midnight: slot 23 stops at hour 0, so DTStop is then smaller than DTStart.
    info.HourStop = quint16((hourStart + 1) % 24);
    info.DTStart = timeOfDay(info.HourStart, info.MinuteStart, info.SecondStart, info.MilliSecondStart);
    info.DTStop = timeOfDay(info.HourStop, info.MinuteStop, info.SecondStop, info.MilliSecondStop);
    // A dash straight after the start hour's "h" marks a slot name, whose times are already
    // complete; otherwise minutes must follow.
    if (charAt(n, 26) == QLatin1Char('-'))
        return true;
    return parseTimeStamped(n, info);
}

void RecordingNames::setOutputDir(RecorderData &rec, const QString &path)
{
    // Stored before the check, which reads the folder from the settings.
    rec.settings.OutputDir = path;
    checkOutputDir(rec);
}

// No CD or DVD: the folder's drive must be writable.
void RecordingNames::checkOutputDir(RecorderData &rec)
{
    const QString folder = rec.settings.OutputDir;
    QString typeText;
    const int type = Files(m_volumes).driveType(folder, typeText);
    const std::optional<Volume> drive = m_volumes.volumeOf(QDir::cleanPath(folder));
    // When no volume is found for the folder, the first three characters of the path stand in for
    // the mount point.
    rec.run.OutputDirCheck = {true, QFileInfo(folder).isDir(), type == Files::DriveTypeCdRom,
                              drive ? drive->mountPoint : folder.left(3)};
    // Depends on the drive type alone: a missing folder is noted in the check but does not clear
    // this flag.
    rec.run.OutputDirCanBeUsed = !rec.run.OutputDirCheck.CdRom;
    m_diskSpace.refreshGauge(rec, folder);
}

void RecordingNames::createOutputDir(RecorderData &rec)
{
    const QString folder = rec.settings.OutputDir;
    if (QFileInfo(folder).isDir())
        return;
    // The second \r is followed by the n of "n'existe"; it is not a line-feed escape.
    const QString question = QStringLiteral("Le répertoire spécifié\r%1\rn'existe pas. Souhaitez-vous le créer maintenant ?")
                                 .arg(folder);
    if (m_dialogs.confirm(question) != Dialogs::Answer::Yes)
        return;
    // Creates one level, so the parent must exist. The result is not read here; the check that
    // follows looks at the disk again.
    QDir().mkdir(folder);
    checkOutputDir(rec);
}
