#pragma once
// The recursive file search of the recordings browser: files of a folder and of all its subfolders
// whose names match one of the masks ("*" and "?" wildcards, any letter case). Folders are walked
// in name order, a folder's files before its subfolders; symbolic links to folders are not followed.
// Failures (a missing or unreadable folder) end the search quietly. UI thread.

#include <QString>
#include <QStringList>

#include <functional>

class FileSearch {
public:
    // `masks` holds one mask per line. Nothing is searched yet.
    void initSearch(const QString &path, const QString &masks);
    // Hands every file found, with its full name, to `found`.
    void run(const std::function<void(const QString &file)> &found) const;

private:
    void walk(const QString &folder, const std::function<void(const QString &)> &found, int depth) const;

    QString m_path;
    QStringList m_masks;
};
