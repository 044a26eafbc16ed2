/*
 * Turns the kernel's mount list into Volume records and finds the volume a path lies on. Each call
 * reads the text again, then parses and types the entries; space is measured last, for the whole
 * list in volumes() but only for the chosen entry in volumeOf(). The removable flag reaches the
 * parser through a function argument, so parsing itself needs no sysfs. Nothing is kept between
 * calls except the two paths given at construction.
 */
#include "storage/MountInfoVolumeTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/statvfs.h>

namespace {
// Types are compared whole and with case, so a FUSE type found in neither set is kept and typed as
// a hard disk or removable drive.
const QSet<QString> kPseudo = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "debugfs",
    "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf", "binfmt_misc", "autofs", "efivarfs",
    "rpc_pipefs", "nsfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};
const QSet<QString> kRemote = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "sshfs",
    "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "davfs", "fuse.davfs2", "fuse.s3fs", "coda"};

// Mount points escape blanks, tabs, line breaks and backslashes as "\ooo".
QString unescape(const QByteArray &field)
{
    // The bytes are gathered first and decoded once at the end: decoding them singly would break
    // multi-byte UTF-8 characters.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For "\040" the digits are read in base 8 and give 32, a blank. The bound keeps the third
        // digit inside the field; a backslash not followed by a valid number is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool underKernelTree(const QString &mountPoint)
{
    return mountPoint == "/proc" || mountPoint.startsWith("/proc/") || mountPoint == "/sys"
        || mountPoint.startsWith("/sys/");
}

bool contains(const QString &mountPoint, const QString &path)
{
    if (mountPoint == "/")
        return path.startsWith('/');
    // The added slash stops "/mnt/usb" from claiming "/mnt/usb2/a". The root is handled above
    // because adding a slash to it would give "//".
    return path == mountPoint || path.startsWith(mountPoint + '/');
}
}

MountInfoVolumeTable::MountInfoVolumeTable(QString mountInfoPath, QString sysRoot)
    : m_mountInfoPath(std::move(mountInfoPath)), m_sysRoot(std::move(sysRoot))
{
}

bool MountInfoVolumeTable::isPseudoFilesystem(const QString &fsType)
{
    return kPseudo.contains(fsType);
}

void MountInfoVolumeTable::classify(Volume &v, bool removable)
{
    // The order decides: the filesystem type wins over the flag, so a disc in a removable drive
    // gets 5, not 2.
    if (v.fsType == "iso9660" || v.fsType == "udf") {
        v.typeCode = 5;
        v.typeName = QStringLiteral("CD-ROM");
    } else if (kRemote.contains(v.fsType)) {
        v.typeCode = 4;
        v.typeName = QStringLiteral("Remote Drive");
    } else if (v.fsType == "tmpfs" || v.fsType == "ramfs") {
        v.typeCode = 6;
        v.typeName = QStringLiteral("RAM-Disk");
    } else if (removable) {
        v.typeCode = 2;
        v.typeName = QStringLiteral("Removable Drive");
    } else {
        v.typeCode = 3;
        v.typeName = QStringLiteral("Hard Disk");
    }
}

QList<Volume> MountInfoVolumeTable::parseMountInfo(const QByteArray &text, const RemovableLookup &isRemovable)
{
    QList<Volume> result;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Optional fields vary in number, so type and source are located from the separator.
        // Without optional fields it sits at index 6 and the type at 7. A missing separator gives
        // -1 and fails the same test.
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // id, parent, major:minor, root, mount point, options, [optional...], "-", type, source, ...
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        Volume v;
        v.mountPoint = unescape(fields[4]);
        v.fsType = QString::fromUtf8(fields[dash + 1]);
        v.device = unescape(fields[dash + 2]);
        if (!v.mountPoint.startsWith('/') || isPseudoFilesystem(v.fsType) || underKernelTree(v.mountPoint))
            continue;
        const QString majorMinor = QString::fromUtf8(fields[2]);
        // Major number 0 marks mounts without a block device, so no lookup is made for them. An
        // empty lookup function counts as "not removable".
        classify(v, !majorMinor.startsWith("0:") && isRemovable && isRemovable(majorMinor));
        result.removeIf([&](const Volume &seen) { return seen.mountPoint == v.mountPoint; });
        result.append(v);
    }
    return result;
}

bool MountInfoVolumeTable::removable(const QString &majorMinor) const
{
    // A partition's flag is its disk's: /sys/dev/block/M:m/../removable.
    const QString device = QFileInfo(m_sysRoot + "/dev/block/" + majorMinor).canonicalFilePath();
    // The link could not be resolved, for instance because the device is gone: treated as fixed.
    if (device.isEmpty())
        return false;
    // If 8:1 resolves to a path ending in "sda/sda1", the "partition" entry exists there and the
    // flag is read from "sda". The link must be resolved first, or ".." would not lead to the
    // disk.
    const bool partition = QFileInfo::exists(device + "/partition");
    QFile flag(device + (partition ? "/../removable" : "/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

void MountInfoVolumeTable::measure(Volume &v)
{
    struct statvfs st {};
    v.ready = ::statvfs(QFile::encodeName(v.mountPoint).constData(), &st) == 0;
    if (!v.ready)
        return;
    // Both factors are widened before multiplying, as byte counts exceed 32 bits. Free space is
    // what unprivileged processes may use, without the reserved blocks.
    v.totalBytes = qint64(st.f_blocks) * qint64(st.f_frsize);
    v.freeBytes = qint64(st.f_bavail) * qint64(st.f_frsize);
}

QList<Volume> MountInfoVolumeTable::unmeasured() const
{
    QFile file(m_mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll(), [this](const QString &mm) { return removable(mm); });
}

QList<Volume> MountInfoVolumeTable::volumes()
{
    QList<Volume> list = unmeasured();
    for (Volume &v : list)
        measure(v);
    return list;
}

std::optional<Volume> MountInfoVolumeTable::volumeOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A path that does not exist has no canonical form, so its cleaned absolute form is matched
    // instead, with links left unresolved.
    const QString absolute = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    std::optional<Volume> best;
    // Every mount point containing the path is a prefix of it, so the longest is the deepest:
    // "/mnt/data" beats "/mnt" and "/" for "/mnt/data/a.wav".
    for (const Volume &v : unmeasured())
        if (contains(v.mountPoint, absolute) && (!best || v.mountPoint.size() > best->mountPoint.size()))
            best = v;
    if (best)
        measure(*best);
    return best;
}
