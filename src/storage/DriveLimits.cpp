#include "storage/DriveLimits.h"

#include "common/VolumeTable.h"

QString DriveLimits::driveOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const std::optional<Volume> volume = m_volumes.volumeOf(path);
    return volume ? volume->mountPoint : QString();
}

bool DriveLimits::lowLimitEnabled(const QString &sDrive)
{
    return m_limits.value(driveOf(sDrive)).LowLimit;
}

qint64 DriveLimits::lowLimitValue(const QString &sDrive)
{
    return m_limits.value(driveOf(sDrive)).LowLimitValue;
}

void DriveLimits::setLowLimitEnabled(const QString &sDrive, bool b)
{
    const QString drive = driveOf(sDrive);
    if (!drive.isEmpty())
        m_limits[drive].LowLimit = b;
}

void DriveLimits::setLowLimitValue(const QString &sDrive, qint64 v)
{
    const QString drive = driveOf(sDrive);
    if (!drive.isEmpty())
        m_limits[drive].LowLimitValue = v;
}
