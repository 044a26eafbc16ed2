/*
 * Answers volume lookups from a list the test can edit, choosing the deepest mount point that
 * holds the path.
 */
#pragma once
// Drives described by the test: mount points, types and free space.

#include "common/VolumeTable.h"

class FakeVolumeTable : public VolumeTable {
public:
    QList<Volume> volumes() override { return entries; }
    std::optional<Volume> volumeOf(const QString &path) override
    {
        std::optional<Volume> best;
        for (const Volume &v : entries) {
            // The added slash keeps a volume at /mnt/a from claiming /mnt/ab; root already ends in
            // one.
            const QString prefix = v.mountPoint.endsWith('/') ? v.mountPoint : v.mountPoint + '/';
            if ((path == v.mountPoint || path.startsWith(prefix))
                && (!best || v.mountPoint.size() > best->mountPoint.size()))
                best = v;
        }
        return best;
    }
    QList<Volume> entries{{"/", "ext4", "/dev/sda1", 3, "Hard Disk", true, 100LL << 30, 50LL << 30}};
};
