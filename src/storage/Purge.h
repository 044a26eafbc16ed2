#pragma once
// The automatic purge: once an hour, recordings and journal day files older than the retention
// period are deleted from the destination and journal folders and their subfolders. Symbolic links
// are never followed nor deleted. UI thread (the supervision tick's hour change).

#include "common/DateTime.h"

#include <QFileInfo>
#include <QString>

#include <functional>

class Clock;
class Journal;
class Recorders;
struct AppSettings;

class Purge {
public:
    Purge(const Recorders &recorders, const AppSettings &prefs, const Clock &clock, Journal &journal)
        : m_recorders(recorders), m_prefs(prefs), m_clock(clock), m_journal(journal)
    {
    }

    void purgeOldFiles(int idx);
    // One file the search found, by its full name: deleted when old enough and of our own.
    void deleteIfExpired(const QString &AName);

    // Regular files under `root` (not through symbolic links) whose name matches `mask` (case
    // ignored, "*.*" as any name) and whose last write is earlier than `lastChange`.
    static void searchFiles(const QString &root, const QString &mask, const QDateTime &lastChange,
                            const std::function<void(const QString &)> &found);

private:
    void search(const QString &root, const QString &mask);
    bool isBeingRecorded(const QFileInfo &file) const;

    const Recorders &m_recorders;
    const AppSettings &m_prefs;
    const Clock &m_clock;
    Journal &m_journal;
};
