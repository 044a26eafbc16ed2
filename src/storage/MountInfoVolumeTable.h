#pragma once
// The drives of this machine: every mounted filesystem listed by /proc/self/mountinfo that is not
// a kernel pseudo filesystem, typed from its filesystem and its block device's removable flag,
// sized by statvfs. Read afresh at each call (drives come and go). UI thread.

#include "common/VolumeTable.h"

#include <QByteArray>

#include <functional>

class MountInfoVolumeTable : public VolumeTable {
public:
    // `mountInfoPath` and `sysRoot` let a test point the table at a fixture tree.
    explicit MountInfoVolumeTable(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                                  QString sysRoot = QStringLiteral("/sys"));

    QList<Volume> volumes() override;
    std::optional<Volume> volumeOf(const QString &path) override;

    // Tells whether the block device "major:minor" is removable.
    using RemovableLookup = std::function<bool(const QString &majorMinor)>;
    // The drives described by a mountinfo text, typed, without their space (ready stays False).
    // A mount point mounted over keeps only its last mount. Malformed lines are skipped.
    static QList<Volume> parseMountInfo(const QByteArray &text, const RemovableLookup &isRemovable);
    // Type code and name from the filesystem type and the removable flag.
    static void classify(Volume &volume, bool removable);
    // Whether a filesystem type is a kernel interface rather than a drive.
    static bool isPseudoFilesystem(const QString &fsType);

private:
    QList<Volume> unmeasured() const;
    bool removable(const QString &majorMinor) const;
    static void measure(Volume &volume);

    QString m_mountInfoPath;
    QString m_sysRoot;
};
