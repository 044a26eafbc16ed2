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

QString Files::withTrailingSlash(const QString &sPath)
{
    if (sPath.isEmpty() || sPath.endsWith(QDir::separator()))
        return sPath;
    return sPath + QDir::separator();
}

void Files::checkDir(const QString &sPath, bool bCreate)
{
    if (!QFileInfo(sPath).isDir() && bCreate)
        forceDirs(sPath);
}

// The root is always there; an existing entry is left alone; otherwise one level is created.
bool Files::createDir(const QString &sPath)
{
    if (sPath == QStringLiteral("/"))
        return true;
    if (QFileInfo::exists(sPath))
        return true;
    return QDir().mkdir(sPath);
}

bool Files::forceDirs(const QString &sPath)
{
    if (sPath.isEmpty())
        return false;
    for (qsizetype i = 1; i < sPath.size(); ++i) {
        if (sPath.at(i) == QDir::separator() && !createDir(sPath.left(i)))
            return false;
    }
    return createDir(sPath);
}

bool Files::copyFile(const QString &sSrc, const QString &sDst)
{
    if (!QFileInfo(sSrc).isFile())
        return false;
    if (QFileInfo::exists(sDst) && !QFile::remove(sDst))
        return false;
    return QFile::copy(sSrc, sDst);
}

bool Files::deleteFile(const QString &sFile)
{
    return QFileInfo(sFile).isFile() && QFile::remove(sFile);
}

bool Files::moveFile(const QString &sSrc, const QString &sDst)
{
    if (sDst.isEmpty() || QFileInfo::exists(sDst))
        return false;
    return QFile::rename(sSrc, sDst);
}

// Creation is the birth time where the filesystem keeps one, else the last status change.
bool Files::fileTimes(const QString &sFile, DayNumberTime &dtCreation, DayNumberTime &dtLastWrite,
                               DayNumberTime &dtLastAccess)
{
    dtCreation = dtLastWrite = dtLastAccess = 0;
    struct statx stx {};
    const QByteArray path = QFile::encodeName(sFile);
    if (path.isEmpty()
        || statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT,
                 STATX_BTIME | STATX_MTIME | STATX_ATIME | STATX_CTIME, &stx) != 0)
        return false;
    dtCreation = fromStatx((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime);
    dtLastWrite = fromStatx(stx.stx_mtime);
    dtLastAccess = fromStatx(stx.stx_atime);
    return true;
}

bool Files::fileCreation(const QString &sFile, DayNumberTime &dt)
{
    DayNumberTime lastWrite = 0, lastAccess = 0;
    return fileTimes(sFile, dt, lastWrite, lastAccess);
}

quint16 Files::fileCreationMonth(const QString &sFile)
{
    DayNumberTime dt = 0;
    if (!fileCreation(sFile, dt))
        return 0;
    return quint16(toQDateTime(dt).date().month());
}

QString Files::sizeToText(double x)
{
    if (x >= 0 && x <= 1024)
        return fixed(x, 0) + QStringLiteral(" Octets");
    if (x > 1024 && x <= 1048576)
        return fixed(x / 1024, 3) + QStringLiteral(" KO");
    if (x > 1048576 && x <= 1073741824)
        return fixed(x / 1048576, 2) + QStringLiteral(" MO");
    return fixed(x / 1073741824, 2) + QStringLiteral(" GO");
}

// A drive is ready when the filesystem that holds the (absolute) path answers a size query.
bool Files::driveIsReady(const QString &sDrive, QString &sType, QString &sLabel)
{
    if (!sDrive.startsWith(QDir::separator()))
        return false;
    const std::optional<Volume> volume = m_volumes.volumeOf(QDir::cleanPath(sDrive));
    if (!volume || !volume->ready)
        return false;
    sType = volume->typeName.isEmpty() ? QStringLiteral("Unknown drive type") : volume->typeName;
    sLabel = QStringLiteral("Non lu");
    return true;
}

int Files::driveType(const QString &sDrive, QString &sText)
{
    QString type, label;
    if (!driveIsReady(sDrive, type, label))
        return 0;
    const std::optional<Volume> volume = m_volumes.volumeOf(QDir::cleanPath(sDrive));
    const int code = volume ? volume->typeCode : 1;
    sText = driveTypeText(code);
    return code;
}

void Files::diskSpace(const QString &sPath, qint64 &iTotal, qint64 &iFree)
{
    if (!QFileInfo(sPath).isDir())
        return;
    const std::optional<Volume> volume = m_volumes.volumeOf(QFileInfo(sPath).canonicalFilePath());
    const bool known = volume && volume->ready;
    iTotal = known ? volume->totalBytes : -1;
    iFree = known ? volume->freeBytes : -1;
}

qint64 Files::diskFree(const QString &sPath)
{
    if (!QFileInfo(sPath).isDir())
        return 0;
    qint64 total = 0, free = 0;
    diskSpace(sPath, total, free);
    return free;
}
