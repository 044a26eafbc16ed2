// The drives of the machine read from the kernel's mount table: parsing, typing and a real read.
#include "storage/MountInfoVolumeTable.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
const QByteArray kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "28 27 0:25 / /dev/shm rw - tmpfs tmpfs rw\n"
    "29 27 8:17 / /media/cl\\303\\251\\040USB rw master:3 - vfat /dev/sdb1 rw\n"
    "30 27 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "31 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "32 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
    "33 27 0:41 / /mnt/sshfs rw - fuse.sshfs me@host: rw\n"
    "garbage line\n"
    "34 27 254:0 /data /mnt/nas rw - ext4 /dev/vda rw\n"
    "35 27 0:42 / /mnt/ram rw - ramfs none rw\n";
}

// Catches pseudo filesystems listed as drives, a wrong type for each kind of filesystem, escaped
// mount points left escaped, a mount hidden by a later one kept, and a broken line stopping the parse.
TEST(MountInfoVolumeTable, ParsesAndTypesTheDrives)
{
    const auto removable = [](const QString &mm) { return mm == "8:17"; };
    const QList<Volume> v = MountInfoVolumeTable::parseMountInfo(kMountInfo, removable);
    QStringList points;
    for (const Volume &d : v)
        points << d.mountPoint;
    EXPECT_EQ(points, (QStringList{"/", "/dev/shm", "/media/clé USB", "/media/cdrom", "/mnt/sshfs", "/mnt/nas", "/mnt/ram"}));
    const auto typeOf = [&](const QString &mp) {
        for (const Volume &d : v)
            if (d.mountPoint == mp)
                return QString::number(d.typeCode) + " " + d.typeName;
        return QString();
    };
    EXPECT_EQ(typeOf("/"), "3 Hard Disk");
    EXPECT_EQ(typeOf("/dev/shm"), "6 RAM-Disk");
    EXPECT_EQ(typeOf("/media/clé USB"), "2 Removable Drive");
    EXPECT_EQ(typeOf("/media/cdrom"), "5 CD-ROM");
    EXPECT_EQ(typeOf("/mnt/sshfs"), "4 Remote Drive");
    EXPECT_EQ(typeOf("/mnt/nas"), "3 Hard Disk");   // the later ext4 mount hides the NFS one
    EXPECT_EQ(typeOf("/mnt/ram"), "6 RAM-Disk");
    for (const Volume &d : v)
        EXPECT_FALSE(d.ready) << d.mountPoint.toStdString();   // parsing measures nothing
}

// Catches a table that cannot read this machine's mounts or measure the drive of a folder.
TEST(MountInfoVolumeTable, ReadsThisMachine)
{
    MountInfoVolumeTable table;
    const QList<Volume> all = table.volumes();
    ASSERT_FALSE(all.isEmpty());
    const std::optional<Volume> root = table.volumeOf(QDir::tempPath());
    ASSERT_TRUE(root.has_value());
    EXPECT_TRUE(root->ready);
    EXPECT_GT(root->totalBytes, 0);
    EXPECT_GE(root->totalBytes, root->freeBytes);
    for (const Volume &d : all)
        EXPECT_FALSE(MountInfoVolumeTable::isPseudoFilesystem(d.fsType)) << d.fsType.toStdString();
    EXPECT_FALSE(MountInfoVolumeTable("/nonexistent/mountinfo").volumeOf("/").has_value());
}
