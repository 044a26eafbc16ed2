#pragma once
// The recordings the monitoring server may serve: the files found by listing each recorder's
// destination folder (and the folder it falls back to) and their subfolders as the player's
// search does, within bounds of depth and folders, kept only when
// they are regular files inside that folder, no symbolic link among them, named as the recorder's
// recordings, and at most 31 days old. A request names a file by its path relative to the folder,
// which is looked up in this list and never joined onto a folder. Listings are kept a few seconds
// (of real time) so that polling clients cost little. UI thread.

#include "storage/RecordingNames.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <map>

class Clock;
class Recorders;
struct RecorderData;

struct CatalogFile {
    QString relativePath;   // "Korvanel01_02-01-2027_20h-21h.mp3", or "sub/..." from a subfolder
    QString fullPath;
    qint64 size = 0;
    bool recording = false;   // the file being written now
    QDate date;               // of its start, as its name says
    int hour = 0;
};

class RecordingCatalog {
public:
    RecordingCatalog(const Recorders &recorders, const Clock &clock) : m_recorders(recorders), m_clock(clock) {}

    // The recorder's files, oldest first; listed again when the last listing is older than `maxAgeMs`.
    const QList<CatalogFile> &files(int recorderNumber, int maxAgeMs = 5000);
    // The listed file of that relative path (nullptr: no such recording); a miss lists the folder
    // again once it is a second old, so a file that just started is found.
    const CatalogFile *find(int recorderNumber, const QString &relativePath);

    static QList<CatalogFile> list(const RecorderData &rec, const QDate &today);

private:
    struct Listing {
        QElapsedTimer age;
        QList<CatalogFile> files;
    };

    const Recorders &m_recorders;
    const Clock &m_clock;
    std::map<int, Listing> m_listings;
};
