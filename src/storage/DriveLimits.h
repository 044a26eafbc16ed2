#pragma once
// The per-drive low limits of free space, read and set by any path on the drive: a path names the
// drive (mounted filesystem) that holds it. Acts on the one table of drive limits it is given, so the
// drives window, the settings and the disk check share one table. UI thread.

#include "common/Types.h"

#include <QString>

class VolumeTable;

class DriveLimits {
public:
    DriveLimits(DriveLowLimits &limits, VolumeTable &volumes) : m_limits(limits), m_volumes(volumes) {}

    // A path on no known drive names no entry: the getters give False and 0, the setters do nothing.
    bool lowLimitEnabled(const QString &drive);
    qint64 lowLimitValue(const QString &drive);
    void setLowLimitEnabled(const QString &path, bool b);
    void setLowLimitValue(const QString &path, qint64 v);

    // The mount point of the drive holding `path`, or an empty text.
    QString driveOf(const QString &path);

private:
    DriveLowLimits &m_limits;
    VolumeTable &m_volumes;
};
