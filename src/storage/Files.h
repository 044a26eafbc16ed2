#pragma once
// The file, folder and drive helpers the storage and recording code share. A "drive" is the mounted
// filesystem that holds a path (read through the volume seam). Every helper catches its own
// failures and answers with a failure value; none of them raises. UI thread.

#include "common/DateTime.h"

#include <QString>

class VolumeTable;

class Files {
public:
    explicit Files(VolumeTable &volumes) : m_volumes(volumes) {}

    // Paths and folders.
    static QString withTrailingSlash(const QString &path);
    static void checkDir(const QString &path, bool create);
    static bool createDir(const QString &path);
    static bool forceDirs(const QString &path);

    // Files. moveFile never replaces an existing target.
    static bool copyFile(const QString &source, const QString &destination);
    static bool deleteFile(const QString &file);
    static bool moveFile(const QString &source, const QString &destination);
    static bool fileTimes(const QString &file, DayNumberTime &creation, DayNumberTime &lastWrite,
                                   DayNumberTime &lastAccess);
    static bool fileCreation(const QString &file, DayNumberTime &dt);
    static quint16 fileCreationMonth(const QString &file);
    static QString sizeToText(double x);

    // Drives.
    bool driveIsReady(const QString &drive, QString &type, QString &label);
    int driveType(const QString &drive, QString &text);
    void diskSpace(const QString &path, qint64 &total, qint64 &free);
    qint64 diskFree(const QString &path);

    static constexpr int DriveTypeCdRom = 5;

private:
    VolumeTable &m_volumes;
};
