#pragma once
// The volume seam: the mounted filesystems that stand for drives (named by their mount point),
// their type and their space. The program reads /proc/self/mountinfo and statvfs; tests use a
// fixture. UI thread.

#include <QList>
#include <QString>

#include <optional>

struct Volume {
    QString mountPoint;     // the drive's name, e.g. "/" or "/media/archive"
    QString fsType;         // "ext4", "nfs", "tmpfs", ...
    QString device;         // the mounted source, e.g. "/dev/sda1"
    int typeCode = 0;       // 2 removable, 3 hard disk, 4 remote, 5 CD-ROM, 6 RAM disk, 0 unknown
    QString typeName;       // "Removable Drive", "Hard Disk", "Remote Drive", "CD-ROM", "RAM-Disk"
    bool ready = false;     // answers a size query
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;   // available to this user
};

class VolumeTable {
public:
    virtual ~VolumeTable() = default;
    // Every drive, in mount order; pseudo filesystems (proc, sysfs, cgroup, ...) are no drives.
    virtual QList<Volume> volumes() = 0;
    // The drive that holds `path` (the deepest mount point containing it), read afresh.
    virtual std::optional<Volume> volumeOf(const QString &path) = 0;
};
