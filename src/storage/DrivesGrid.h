#pragma once
// The rows of the drives grid: one per drive a station records to or reads from, with its type,
// sizes, fill rate and the state of its low limit, as texts ready to show; and the rule for a
// limit typed by the operator. Plain computations over the volume table and the limit table.
// UI thread.

#include "common/MainViewState.h"
#include "common/Types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class VolumeTable;
struct Volume;

struct DriveRowView {
    QString drive;                 // the mount point: the row's key in the limit table
    QString name;                  // "/media/usb [Non lu]"
    QString type;                  // "Hard Disk", "Removable Drive", ...
    QString usable;                // "Oui" / "Non"
    QString total = QStringLiteral("-");
    QString free = QStringLiteral("-");
    QString fillRate = QStringLiteral("-");
    int fillPie = -1;              // whole part of the fill rate, drawn as a pie; -1: no pie
    Rgb fillColour = Colors::Green;
    QString limit = QStringLiteral("-");        // "Oui" / "Non" / "-"
    QString limitValue = QStringLiteral("-");   // mebibytes, or "-"
    bool limitEditable = false;      // "Limiter" offers "Non" / "Oui"
    bool limitValueEditable = false; // "Limite (MO)" takes a number
    bool operator==(const DriveRowView &) const = default;
};

class DrivesGrid {
public:
    static const QString kYes;
    static const QString kNo;
    static QStringList header();

    // The listed drives in mount point order. `destinationDrives` are the drives of the recorders'
    // folders: they are listed whatever their kind.
    static QList<DriveRowView> rows(VolumeTable &volumes, const DriveLowLimits &limits,
                                    const QStringList &destinationDrives);
    // Ready with a size, and not a RAM disk (the system's run-time areas) nor a read-only system image.
    static bool listed(const Volume &volume, const QStringList &destinationDrives);
    // The row of one drive; none when its figures cannot be right (free space above the size).
    static std::optional<DriveRowView> row(const Volume &volume, const DriveLowLimit &limit);
    // The limit columns of a usable drive's row, for the drive's limit.
    static void showLimit(DriveRowView &row, const DriveLowLimit &limit);
    // Green below 90 %, red from 90 %.
    static Rgb fillColour(double rate);
    // The limit a typed text sets: digits only, within what the settings file holds; none otherwise.
    static std::optional<qint64> typedLimit(const QString &text);
};
