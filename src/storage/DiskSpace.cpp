/*
 * Estimates how fast a recording format fills a disk, decides whether the destination drive has
 * room for a recording to start, and measures a drive for a recorder's gauge. The estimate is read
 * out of the names of the format and its parameter set. The check takes a rate already stored with
 * the recorder, compares the free bytes left above the low limit with one minute and one hour of
 * it, and journals the outcome. Check and gauge both measure through a short-lived Files object
 * over the shared volume table, and both name the drive by its mount point.
 */
#include "storage/DiskSpace.h"

#include "common/JournalSink.h"
#include "common/Misc.h"
#include "common/RecorderData.h"
#include "common/ViewRefresh.h"
#include "common/VolumeTable.h"
#include "storage/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {
constexpr qint64 kMiB = qint64(1) << 20;

// The number written just before `unit` ("44100 Hz", "128 Kbps"); with `runOnly`, only the run of
// digits and "." that ends there ("WMA 9 - 64 Kbps").
double numberBefore(const QString &params, const QString &unit, bool runOnly)
{
    const qsizetype pos = params.indexOf(unit, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return 0;
    // Without runOnly, everything before the unit is taken as the number. With it, the scan walks
    // back from the unit: in "WMA 9 - 64 Kbps" it stops at the space before "64", so the 9 stays
    // out.
    qsizetype from = 0;
    if (runOnly) {
        from = pos;
        while (from > 0 && (params[from - 1].isDigit() || params[from - 1] == QChar('.')))
            --from;
    }
    QString text = params.mid(from, pos - from).trimmed();
    if (text.isEmpty() || !fixDecimalText(text))
        return 0;
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok && value > 0 ? value : 0;
}

}

qint64 DiskSpace::bytesPerSecond(const QString &format, const QString &params)
{
    const QString name = format.trimmed().toUpper();
    double rate = 0;
    // WAV counts 4 bytes per sample period: "44100 Hz" gives 176400 bytes per second. For the
    // other two, 128 is 1024 / 8, so "128 Kbps" gives 16384. Another format name leaves the rate
    // at 0.
    if (name == QLatin1String("WAV"))
        rate = numberBefore(params, QStringLiteral(" Hz"), false) * 4;
    else if (name == QLatin1String("MP3"))
        rate = numberBefore(params, QStringLiteral(" Kbps"), false) * 128;
    else if (name == QLatin1String("WMA"))
        rate = numberBefore(params, QStringLiteral(" Kbps"), true) * 128;
    // The bound also keeps the cast, and the multiplication by 3600 in bytesPerHour, within
    // qint64.
    return rate < 1e12 ? qint64(rate) : 0;   // a figure no sound card makes is no estimate
}

qint64 DiskSpace::bytesPerHour(const QString &format, const QString &params)
{
    return bytesPerSecond(format, params) * 3600;
}

// The drive of a path is the mount point of the filesystem that holds it.
QString DiskSpace::driveName(const QString &path) const
{
    // The lookup gets an absolute path without "..". If no volume is found, the path itself serves
    // as the name.
    const std::optional<Volume> volume = m_volumes.volumeOf(QDir::cleanPath(QDir(path).absolutePath()));
    return volume ? volume->mountPoint : path;
}

DiskVerdict DiskSpace::checkDiskSpace(const RecorderData &rec, bool journalShortage)
{
    const RecorderRun &run = rec.run;
    if (!run.CanRecord)
        return DiskVerdict::CannotRecord;
    const QString prefix = rec.namePrefix(m_prefs);
    const QString drive = driveName(rec.recordingDir());
    Files files(m_volumes);
    // diskFree answers -1 for a volume that is unknown or not ready; here that counts as no free
    // space.
    const qint64 free = std::max<qint64>(0, files.diskFree(rec.recordingDir()));
    const qint64 perSecond = run.Audio.ParamsBytesPerSecond.value(run.Audio.ParamsIndex);
    const qint64 required = perSecond * 3600;
    // The clamp comes before the multiplication: at most 2^40 MiB, or 2^60 bytes, which still fits
    // in qint64.
    const qint64 limit = std::clamp<qint64>(run.FreeDiskSpaceLowLimitValue, 0, qint64(1) << 40) * kMiB;
    // A limit that is switched off takes nothing away, though its value still appears in the
    // messages.
    const qint64 room = free - (run.FreeDiskSpaceLowLimit ? limit : 0);

    // Less than an hour is recorded all the same: the disk may be emptied before it fills.
    if (room > perSecond * MinimumSeconds) {
        // At 176400 bytes per second a minute needs 10584000 bytes and an hour 635040000. With 1
        // GiB free and a limit of 500 MiB, the room is 549453824: enough to start, but with the
        // warning.
        if (room > required)
            m_journal.addOk(QStringLiteral("%1Vérification espace disque libre sur le lecteur \"%2\" : OK.").arg(prefix, drive));
        else
            m_journal.addWarning(QStringLiteral("%1Espace disque sur le lecteur \"%2\" : moins d'une heure d'enregistrement "
                                                    "possible (Actuel = %3, Limite basse = %4, Requis = %5).")
                                         .arg(prefix, drive, Files::sizeToText(double(free)),
                                              Files::sizeToText(double(limit)), Files::sizeToText(double(required))));
        return DiskVerdict::Enough;
    }
    // Only the shortage lines can be silenced; the OK and warning lines above are journaled on
    // each call.
    if (!journalShortage)
        return DiskVerdict::Short;
    m_journal.addError(QStringLiteral("%1Espace disque insuffisant sur le lecteur \"%2\" !").arg(prefix, drive));
    m_journal.addEvent(QStringLiteral("%1Espace disque sur le lecteur \"%2\" : Actuel = %3, Limite basse = %4, Requis = %5")
                               .arg(prefix, drive, Files::sizeToText(double(free)),
                                    Files::sizeToText(double(limit)), Files::sizeToText(double(required))));
    m_journal.addError(QStringLiteral("%1Désactivation de l'enregistreur (pas assez d'espace libre sur le disque, ou limite basse atteinte) !").arg(prefix));
    return DiskVerdict::Short;
}

// The gauge shows the measure; a drive that cannot be measured keeps the previous figures.
void DiskSpace::refreshGauge(RecorderData &rec, const QString &path)
{
    DiskMeasure &disk = rec.run.Disk;
    disk.Drive = driveName(path);
    if (!rec.run.OutputDirCanBeUsed || !QFileInfo(rec.settings.OutputDir).isDir()) {
        disk.State = DiskMeasure::Unusable;
    } else {
        qint64 total = 0, free = 0;
        Files(m_volumes).diskSpace(path, total, free);
        // diskSpace leaves the zeros when the path is not a folder and gives -1 for a volume that
        // is not ready, so both cases end here.
        if (total <= 0 || free < 0 || free > total) {
            disk.State = DiskMeasure::Failed;
            m_journal.addWarning(QStringLiteral("%1Erreur détectée durant la mesure d'espace disque libre.")
                                         .arg(rec.namePrefix(m_prefs)));
        } else {
            disk.State = DiskMeasure::Measured;
            disk.Total = total;
            disk.Free = free;
        }
    }
    m_view.refreshRecorder(rec);
}
