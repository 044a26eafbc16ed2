#pragma once
// Free space of the destination drive: the estimate of one hour of recording, the check made before
// each recording starts, and the measure behind the panel's disk gauge. The check only gives its
// verdict and journals it; what a recorder short of space does is the caller's step. UI thread.

#include <QString>

class JournalSink;
class ViewRefresh;
class VolumeTable;
struct AppSettings;
struct RecorderData;

enum class DiskVerdict { CannotRecord, Enough, Short };

class DiskSpace {
public:
    DiskSpace(const AppSettings &prefs, VolumeTable &volumes, JournalSink &journal, ViewRefresh &view)
        : m_prefs(prefs), m_volumes(volumes), m_journal(journal), m_view(view)
    {
    }

    // A rough data rate from a format's name and the name of one of its parameter sets; 0 when unknown.
    static qint64 bytesPerSecond(const QString &format, const QString &params);
    static qint64 bytesPerHour(const QString &format, const QString &params);

    // Whether the drive the next file goes to has room above its low limit for at least a minute of
    // the chosen format; less than an hour passes with a warning. A shortage is journaled unless
    // `journalShortage` is false (a check repeated while waiting for space).
    DiskVerdict checkDiskSpace(const RecorderData &rec, bool journalShortage = true);
    static constexpr qint64 MinimumSeconds = 60;
    // Measures the drive of `path` for the recorder's gauge.
    void refreshGauge(RecorderData &rec, const QString &path);

private:
    QString driveName(const QString &path) const;

    const AppSettings &m_prefs;
    VolumeTable &m_volumes;
    JournalSink &m_journal;
    ViewRefresh &m_view;
};
