/*
 * Reads and writes the low limits kept per mount point: each call first resolves its path through
 * the volume table, so two folders on one drive share one entry.
 */
#include "storage/DriveLimits.h"

#include "common/VolumeTable.h"

QString DriveLimits::driveOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const std::optional<Volume> volume = m_volumes.volumeOf(path);
    return volume ? volume->mountPoint : QString();
}

bool DriveLimits::lowLimitEnabled(const QString &drive)
{
    // value() gives a default entry without adding one to the table.
    return m_limits.value(driveOf(drive)).LowLimit;
}

qint64 DriveLimits::lowLimitValue(const QString &drive)
{
    return m_limits.value(driveOf(drive)).LowLimitValue;
}

void DriveLimits::setLowLimitEnabled(const QString &path, bool b)
{
    const QString drive = driveOf(path);
    if (!drive.isEmpty())
        m_limits[drive].LowLimit = b;
}

void DriveLimits::setLowLimitValue(const QString &path, qint64 v)
{
    const QString drive = driveOf(path);
    if (!drive.isEmpty())
        m_limits[drive].LowLimitValue = v;
}
