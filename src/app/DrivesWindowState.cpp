/*
 * Holds the content of the drives window as one DrivesView value and changes it only through
 * update, which signals the window when something really differs. Limit edits go to the shared
 * limit table first and are then shown in the row; the recorders receive them only in close. The
 * required-space rows must be created by initRequiredSpace before a format or parameter can be
 * chosen, since the figures are written into the row found by recorder number.
 */
#include "app/DrivesWindowState.h"

#include "common/AppPaths.h"
#include "common/ViewRefresh.h"
#include "common/VolumeTable.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "recording/Recorders.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/DriveLimits.h"
#include "storage/Files.h"

#include <algorithm>

namespace {
const QString kSection = QStringLiteral("fmDrives");
const QString kFirstFormat = QStringLiteral("MP3");
const QString kFirstParams = QStringLiteral("128 Kbps");
constexpr qint64 kHoursPerDay = 24;
constexpr qint64 kDaysPerMonth = 31;

QString sizeText(qint64 bytes) { return Files::sizeToText(double(bytes)); }
}

const QString DrivesWindowState::kHeader = QStringLiteral(
    "<P align=\"center\">Taux remplissage : <FONT color=\"#00FF00\" >en Vert</FONT> = taux inférieur à 90%, "
    "<FONT color=\"#FF0000\">en Rouge</FONT> = taux supérieur à 90%</P>");
const QString DrivesWindowState::kReqCaption =
    QStringLiteral("Espace disque requis selon les paramètres d'enregistrement audio sélectionnés");
const QString DrivesWindowState::kNotComputed = QStringLiteral("<non calculé>");

QStringList DrivesWindowState::reqHeader()
{
    return {QString(), QStringLiteral("Format"), QStringLiteral("Débit, Profil ou Fréq. d'échantillonnage"),
            QStringLiteral("Pour une heure"), QStringLiteral("Pour 1 jour"), QStringLiteral("Pour 1 mois"),
            QStringLiteral("Prog. actuelle")};
}

QStringList DrivesWindowState::formatChoices()
{
    return Multimedia::formatNames();
}

QStringList DrivesWindowState::paramChoices(const QString &format)
{
    // Spaces and case are ignored, so " mp3 " finds "MP3". An unknown format gives an empty list,
    // which chooseFormat turns into an empty parameter text.
    const qsizetype index = Multimedia::formatNames().indexOf(format.trimmed().toUpper());
    return index < 0 ? QStringList() : Multimedia::bitRates(int(index));
}

void DrivesWindowState::update(const std::function<void(DrivesView &)> &edit)
{
    // The edit works on a copy, so the comparison can tell whether anything changed; an edit
    // without effect emits nothing. The new view is stored before the signal, so a slot that reads
    // view() gets the new content.
    DrivesView next = m_view;
    edit(next);
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit changed();
}

void DrivesWindowState::open()
{
    refreshDrives();
    initRequiredSpace();
}

void DrivesWindowState::refreshDrives()
{
    QStringList destinationDrives;
    for (const Recorder &rec : m.recorders) {
        const QString folder = rec.settings.OutputDir;
        if (folder.isEmpty())
            continue;
        // A recorder without a folder, or whose folder lies on no known volume, marks no drive.
        // Two recorders on one volume add its mount point twice.
        if (const std::optional<Volume> v = m.volumes.volumeOf(folder))
            destinationDrives << v->mountPoint;
    }
    const QList<DriveRowView> rows = DrivesGrid::rows(m.volumes, m.driveLimits, destinationDrives);
    update([&](DrivesView &v) { v.drives = rows; });
}

void DrivesWindowState::setLowLimit(int row, const QString &choice)
{
    if (!isDriveRow(row) || !m_view.drives[row].limitEditable)
        return;
    // A reference into the shared table, so the change outlives the view and close finds it there.
    DriveLowLimit &limit = m.driveLimits[m_view.drives[row].drive];
    // "oui" and "OUI" both turn the limit on; every other text turns it off.
    limit.LowLimit = choice.toUpper() == DrivesGrid::kYes.toUpper();
    update([&](DrivesView &v) { DrivesGrid::showLimit(v.drives[row], limit); });
}

void DrivesWindowState::setLowLimitValue(int row, const QString &text)
{
    if (!isDriveRow(row) || !m_view.drives[row].limitValueEditable)
        return;
    const std::optional<qint64> value = DrivesGrid::typedLimit(text);
    if (!value)
        return;
    DriveLowLimit &limit = m.driveLimits[m_view.drives[row].drive];
    limit.LowLimitValue = *value;
    update([&](DrivesView &v) { DrivesGrid::showLimit(v.drives[row], limit); });
}

void DrivesWindowState::initRequiredSpace()
{
    // All rows are made first because computeRequiredSpace looks its row up and does nothing when
    // there is none. Each recorder's figures then go through an update of their own.
    update([this](DrivesView &v) {
        v.required.clear();
        for (const Recorder &rec : m.recorders)
            v.required << ReqDiskSpaceRowView{QString::number(rec.number), kFirstFormat, kFirstParams, {}, {}, {}, {},
                                              rec.number};
    });
    for (const Recorder &rec : m.recorders)
        computeRequiredSpace(rec, kFirstFormat, kFirstParams);
}

Recorder *DrivesWindowState::recorderOfRow(int row) const
{
    return row >= 0 && row < m_view.required.size() ? m.recorders.find(m_view.required[row].number) : nullptr;
}

int DrivesWindowState::rowOf(const Recorder &rec) const
{
    for (int row = 0; row < m_view.required.size(); ++row)
        if (m_view.required[row].number == rec.number)
            return row;
    return -1;
}

// A format without parameter texts cannot be estimated: its row says so rather than keep the
// figures of the format chosen before.
void DrivesWindowState::chooseFormat(const Recorder &rec, const QString &format)
{
    const int row = rowOf(rec);
    if (row < 0)
        return;
    const QString params = paramChoices(format).value(0);
    update([&](DrivesView &v) {
        v.required[row].format = format;
        v.required[row].params = params;
    });
    computeRequiredSpace(rec, format, params);
}

void DrivesWindowState::chooseParams(const Recorder &rec, const QString &params)
{
    const int row = rowOf(rec);
    if (row < 0)
        return;
    update([&](DrivesView &v) { v.required[row].params = params; });
    computeRequiredSpace(rec, m_view.required[row].format, params);
}

void DrivesWindowState::computeRequiredSpace(const Recorder &rec, const QString &format, const QString &params)
{
    const int row = rowOf(rec);
    if (row < 0)
        return;
    // The arguments are used before update replaces m_view, because chooseParams passes a format
    // that refers into it. Reading format or params inside or after the update would risk a
    // dangling reference.
    const qint64 h = DiskSpace::bytesPerHour(format, params);
    const int hours = m.programmes.programmedHours(rec.settings, kDaysPerMonth);
    update([&](DrivesView &v) {
        ReqDiskSpaceRowView &r = v.required[row];
        // All four cells start as not computed, so leaving early on a rate of zero or less cannot
        // keep old figures. With h = 57,600,000 bytes, the day is 24 times that, 1,382,400,000,
        // and the month 31 days, 42,854,400,000. A programme of 100 hours gives 5,760,000,000,
        // followed by " (100h)".
        r.hour = r.day = r.month = r.programme = kNotComputed;
        if (h <= 0)
            return;
        r.hour = sizeText(h);
        r.day = sizeText(h * kHoursPerDay);
        r.month = sizeText(h * kHoursPerDay * kDaysPerMonth);
        r.programme = sizeText(h * hours) + QStringLiteral(" (%1h)").arg(hours);
    });
}

WindowPlacement DrivesWindowState::placement() const
{
    return m.prefsStore.readPlacement(m.paths.IniFileName, kSection);
}

void DrivesWindowState::close(const WindowPlacement &placement)
{
    // Until this point the recorders keep their former limits. Each takes the values for the drive
    // of its output folder, so recorders on the same drive end up with the same limit.
    DriveLimits limits(m.driveLimits, m.volumes);
    for (Recorder &rec : m.recorders) {
        rec.run.FreeDiskSpaceLowLimit = limits.lowLimitEnabled(rec.settings.OutputDir);
        rec.run.FreeDiskSpaceLowLimitValue = limits.lowLimitValue(rec.settings.OutputDir);
        m.view.refreshRecorder(rec);   // the disk gauge's hint shows the limit
    }
    m.prefsStore.writePlacement(m.paths.IniFileName, kSection, placement);
}
