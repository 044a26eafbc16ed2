#pragma once
// The automatic purge: once an hour, recordings and journal day files older than the retention
// period are deleted from the destination and journal folders and their subfolders. Symbolic links
// are never followed nor deleted. UI thread (the supervision tick's hour change).

#include "app/DateTime.h"

#include <QString>

#include <functional>

class KorvanelApp;

class Purge {
public:
    explicit Purge(KorvanelApp &app);

    void Korvanel_PurgeAuto(int idx);
    // One file the search reported, by its full name: deleted when old enough and of our own.
    void JvSearchFiles1FindFile(const QString &AName);

    // Regular files under `root` (not through symbolic links) whose name matches `mask` (case
    // ignored, "*.*" as any name) and whose last write is earlier than `lastChange`.
    static void searchFiles(const QString &root, const QString &mask, const QDateTime &lastChange,
                            const std::function<void(const QString &)> &found);

private:
    void search(const QString &root, const QString &mask);

    KorvanelApp &m_app;
};
