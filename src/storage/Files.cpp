/*
 * Wraps file, folder and drive operations so that a failure comes back as a value. The file
 * helpers are static and go straight to the filesystem, while the drive helpers look a path up in
 * the volume table. Several build on one another: forceDirs works through createDir,
 * fileCreationMonth through fileCreation and fileTimes, driveType through driveIsReady, and
 * diskFree through diskSpace. On failure fileTimes clears its output parameters, whereas the drive
 * helpers may leave them as the caller set them.
 */
#include "storage/Files.h"

#include "common/VolumeTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

DayNumberTime fromStatx(const struct statx_timestamp &t)
{
    // The part of the nanoseconds below a millisecond is cut off, not rounded.
    const qint64 ms = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    return toDayNumberTime(QDateTime::fromMSecsSinceEpoch(ms));
}

QString fixed(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// French names of the drive type codes.
QString driveTypeText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("<aucun>");
    case 2: return QStringLiteral("Lecteur amovible");
    case 3: return QStringLiteral("Disque dur");
    case 4: return QStringLiteral("Disque réseau");
    case 5: return QStringLiteral("CD-ROM");
    case 6: return QStringLiteral("RAM Disk");
    default: return QStringLiteral("Lecteur inconnu");
    }
}

} // namespace

QString Files::withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

void Files::checkDir(const QString &path, bool create)
{
    if (!QFileInfo(path).isDir() && create)
        forceDirs(path);
}

// The root is always there; an existing entry is left alone; otherwise one level is created.
bool Files::createDir(const QString &path)
{
    if (path == QStringLiteral("/"))
        return true;
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkdir(path);
}

bool Files::forceDirs(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Creates the parents from the top down, since createDir makes one level only. "/a/b/c" gives
    // "/a", then "/a/b", and the last call below makes "/a/b/c". Starting at 1 skips the leading
    // separator, which would give an empty path.
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (path.at(i) == QDir::separator() && !createDir(path.left(i)))
            return false;
    }
    return createDir(path);
}

bool Files::copyFile(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        return false;
    // QFile::copy refuses an existing target, so the old file has to go first.
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        return false;
    return QFile::copy(source, destination);
}

bool Files::deleteFile(const QString &file)
{
    return QFileInfo(file).isFile() && QFile::remove(file);
}

bool Files::moveFile(const QString &source, const QString &destination)
{
    if (destination.isEmpty() || QFileInfo::exists(destination))
        return false;
    // Between two filesystems QFile::rename falls back on copying and deleting, so a move can take
    // as long as a copy.
    return QFile::rename(source, destination);
}

// Creation is the birth time where the filesystem keeps one, else the last status change.
bool Files::fileTimes(const QString &file, DayNumberTime &creation, DayNumberTime &lastWrite,
                               DayNumberTime &lastAccess)
{
    // Cleared first, so that a failed call leaves 0 in all three.
    creation = lastWrite = lastAccess = 0;
    struct statx stx {};
    const QByteArray path = QFile::encodeName(file);
    if (path.isEmpty()
        || statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT,
                 STATX_BTIME | STATX_MTIME | STATX_ATIME | STATX_CTIME, &stx) != 0)
        return false;
    // stx_mask tells which fields were really filled in; the birth time may be read only when its
    // bit is set.
    creation = fromStatx((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime);
    lastWrite = fromStatx(stx.stx_mtime);
    lastAccess = fromStatx(stx.stx_atime);
    return true;
}

bool Files::fileCreation(const QString &file, DayNumberTime &dt)
{
    DayNumberTime lastWrite = 0, lastAccess = 0;
    return fileTimes(file, dt, lastWrite, lastAccess);
}

quint16 Files::fileCreationMonth(const QString &file)
{
    DayNumberTime dt = 0;
    // No month is numbered 0, so 0 can stand for a failure.
    if (!fileCreation(file, dt))
        return 0;
    return quint16(toQDateTime(dt).date().month());
}

QString Files::sizeToText(double x)
{
    // Each upper bound belongs to the smaller unit: 1024 reads "1024 Octets", while 1536 is shown
    // in KO as 1.5 with three decimals.
    if (x >= 0 && x <= 1024)
        return fixed(x, 0) + QStringLiteral(" Octets");
    if (x > 1024 && x <= 1048576)
        return fixed(x / 1024, 3) + QStringLiteral(" KO");
    if (x > 1048576 && x <= 1073741824)
        return fixed(x / 1048576, 2) + QStringLiteral(" MO");
    return fixed(x / 1073741824, 2) + QStringLiteral(" GO");
}

// A drive is ready when the filesystem that holds the (absolute) path answers a size query.
bool Files::driveIsReady(const QString &drive, QString &type, QString &label)
{
    // A relative path is refused before the lookup. The type and label are written only on
    // success.
    if (!drive.startsWith(QDir::separator()))
        return false;
    const std::optional<Volume> volume = m_volumes.volumeOf(QDir::cleanPath(drive));
    if (!volume || !volume->ready)
        return false;
    type = volume->typeName.isEmpty() ? QStringLiteral("Unknown drive type") : volume->typeName;
    label = QStringLiteral("Non lu");
    return true;
}

int Files::driveType(const QString &drive, QString &text)
{
    QString type, label;
    if (!driveIsReady(drive, type, label))
        return 0;
    // Looked up again because driveIsReady hands back texts only; code 1 covers a volume that is
    // no longer found. On the early return above, the text stays as it was.
    const std::optional<Volume> volume = m_volumes.volumeOf(QDir::cleanPath(drive));
    const int code = volume ? volume->typeCode : 1;
    text = driveTypeText(code);
    return code;
}

void Files::diskSpace(const QString &path, qint64 &total, qint64 &free)
{
    // Both outputs keep the caller's values here, so they must be set before the call.
    if (!QFileInfo(path).isDir())
        return;
    // The canonical path follows symbolic links: a folder linked to another disk is measured on
    // that disk.
    const std::optional<Volume> volume = m_volumes.volumeOf(QFileInfo(path).canonicalFilePath());
    const bool known = volume && volume->ready;
    total = known ? volume->totalBytes : -1;
    free = known ? volume->freeBytes : -1;
}

qint64 Files::diskFree(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return 0;
    qint64 total = 0, free = 0;
    diskSpace(path, total, free);
    // 0 when the path is not a folder, -1 when its volume is unknown or not ready.
    return free;
}
