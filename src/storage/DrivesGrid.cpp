/*
 * Turns the mounted volumes into display rows sorted by mount point: rows() drops what listed()
 * refuses, pairs each remaining volume with its entry in the limit table, and lets row() fill in
 * the texts. A volume whose figures contradict each other gets no row. typedLimit goes the other
 * way, from an operator's text to a number. Nothing is kept between calls.
 */
#include "storage/DrivesGrid.h"

#include "common/VolumeTable.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {
constexpr double kGiB = double(qint64(1) << 30);
constexpr int kRamDisk = 6;
constexpr int kCdRom = 5;
const QSet<QString> kSystemImages = {"squashfs", "erofs", "cramfs"};

QString oneDecimal(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}

QString gigabytes(qint64 bytes) { return oneDecimal(double(bytes) / kGiB) + QStringLiteral(" GO"); }
}

const QString DrivesGrid::kYes = QStringLiteral("Oui");
const QString DrivesGrid::kNo = QStringLiteral("Non");

QStringList DrivesGrid::header()
{
    return {QString(), QStringLiteral("Type"), QStringLiteral("Utilisable"), QStringLiteral("Taille totale"),
            QStringLiteral("Espace libre"), QStringLiteral("Taux remplissage"), QStringLiteral("Limiter"),
            QStringLiteral("Limite (MO)")};
}

bool DrivesGrid::listed(const Volume &volume, const QStringList &destinationDrives)
{
    if (!volume.ready || volume.totalBytes <= 0)
        return false;
    // Tested before the kind, so a RAM disk that is a destination is still shown, but after
    // readiness: a destination without a size is not.
    if (destinationDrives.contains(volume.mountPoint))
        return true;
    return volume.typeCode != kRamDisk && !kSystemImages.contains(volume.fsType);
}

QList<DriveRowView> DrivesGrid::rows(VolumeTable &volumes, const DriveLowLimits &limits,
                                     const QStringList &destinationDrives)
{
    QList<Volume> drives = volumes.volumes();
    std::sort(drives.begin(), drives.end(),
              [](const Volume &a, const Volume &b) { return a.mountPoint < b.mountPoint; });
    QList<DriveRowView> result;
    for (const Volume &v : drives) {
        if (!listed(v, destinationDrives))
            continue;
        if (std::optional<DriveRowView> r = row(v, limits.value(v.mountPoint)))
            result << *r;
    }
    return result;
}

std::optional<DriveRowView> DrivesGrid::row(const Volume &v, const DriveLowLimit &limit)
{
    DriveRowView r;
    r.drive = v.mountPoint;
    r.name = QStringLiteral("%1 [%2]").arg(v.mountPoint, QStringLiteral("Non lu"));
    r.type = v.typeName;
    const bool usable = v.typeCode != kCdRom;
    r.usable = usable ? kYes : kNo;
    // An optical drive stops here, before the figures are checked: its size, fill and limit
    // columns keep their "-" and cannot be edited.
    if (!usable)
        return r;
    if (v.totalBytes <= 0 || v.freeBytes < 0 || v.freeBytes > v.totalBytes)
        return std::nullopt;
    const double rate = double(v.totalBytes - v.freeBytes) * 100.0 / double(v.totalBytes);
    r.total = gigabytes(v.totalBytes);
    r.free = gigabytes(v.freeBytes);
    // Only the text is rounded: a rate of 89.96 reads 90.0 %, yet its pie is 89 and its colour
    // green.
    r.fillRate = oneDecimal(rate) + QStringLiteral(" %");
    r.fillPie = int(rate);
    r.fillColour = fillColour(rate);
    r.limitEditable = true;
    showLimit(r, limit);
    return r;
}

void DrivesGrid::showLimit(DriveRowView &r, const DriveLowLimit &limit)
{
    r.limit = limit.LowLimit ? kYes : kNo;
    // With the limit off, the stored value is hidden and locked, not erased.
    r.limitValue = limit.LowLimit ? QString::number(limit.LowLimitValue) : QStringLiteral("-");
    r.limitValueEditable = limit.LowLimit;
}

Rgb DrivesGrid::fillColour(double rate)
{
    return rate < 90.0 ? Colors::Green : Colors::Red;
}

std::optional<qint64> DrivesGrid::typedLimit(const QString &text)
{
    const QString digits = text.trimmed();
    // Refuses signs and inner spaces as well as letters. A run of digits too long for qint64 then
    // fails in toLongLong, and the largest value accepted is 2147483647.
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return value;
}
