#pragma once
// The automatic purge: once an hour, recordings and journal day files older than the retention
// period are deleted from the destination and journal folders and their subfolders. Symbolic links
// are never followed nor deleted. UI thread (the supervision tick's hour change).

#include "common/DateTime.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <vector>

class Clock;
class Journal;
struct AppSettings;
struct RecorderData;

class Purge {
public:
    // `recorders`: all of them, whose files being written are never deleted.
    Purge(std::vector<RecorderData *> recorders, const AppSettings &prefs, const Clock &clock, Journal &journal)
        : m_recorders(std::move(recorders)), m_prefs(prefs), m_clock(clock), m_journal(journal)
    {
    }

    // The recorder's old files in its destination folder, and the journal's old day files.
    void purgeOldFiles(const RecorderData &rec);
    // One file the search found, by its full name: deleted when old enough and of our own.
    void deleteIfExpired(const QString &fileName);

    // Regular files under `root` (not through symbolic links) whose name matches `mask` (case
    // ignored, "*.*" as any name) and whose last write is earlier than `lastChange`.
    static void searchFiles(const QString &root, const QString &mask, const QDateTime &lastChange,
                            const std::function<void(const QString &)> &found);

private:
    void search(const QString &root, const QString &mask);
    bool isBeingRecorded(const QFileInfo &file) const;
    QString namePrefixOf(int recorderNumber) const;

    const std::vector<RecorderData *> m_recorders;
    const AppSettings &m_prefs;
    const Clock &m_clock;
    Journal &m_journal;
};
