#pragma once
// Free space of the destination drive: the estimate of one hour of recording, the check made before
// each recording starts, and the measure behind the panel's disk gauge. The check only gives its
// verdict and journals it; what a recorder short of space does is the caller's step. UI thread.

#include <QString>

class JournalSink;
class Recorders;
class ViewRefresh;
class VolumeTable;

enum class DiskVerdict { CannotRecord, Enough, Short };

class DiskSpace {
public:
    DiskSpace(Recorders &recorders, VolumeTable &volumes, JournalSink &journal, ViewRefresh &view)
        : m_recorders(recorders), m_volumes(volumes), m_journal(journal), m_view(view)
    {
    }

    // A rough data rate from a format's name and the name of one of its parameter sets; 0 when unknown.
    static qint64 bytesPerSecond(const QString &sFormat, const QString &sParams);
    static qint64 bytesPerHour(const QString &sFormat, const QString &sParams);

    // Whether the drive the next file goes to has room above its low limit for at least a minute of
    // the chosen format; less than an hour passes with a warning. A shortage is journaled unless
    // `journalShortage` is false (a check repeated while waiting for space).
    DiskVerdict checkDiskSpace(int idx, bool journalShortage = true);
    static constexpr qint64 MinimumSeconds = 60;
    // Measures the drive of `sPath` for the recorder's gauge.
    void refreshGauge(int idx, const QString &sPath);

private:
    QString driveName(const QString &path) const;

    Recorders &m_recorders;
    VolumeTable &m_volumes;
    JournalSink &m_journal;
    ViewRefresh &m_view;
};
