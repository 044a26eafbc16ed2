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
    static QString withTrailingSlash(const QString &sPath);
    static void checkDir(const QString &sPath, bool bCreate);
    static bool createDir(const QString &sPath);
    static bool forceDirs(const QString &sPath);

    // Files. moveFile never replaces an existing target.
    static bool copyFile(const QString &sSrc, const QString &sDst);
    static bool deleteFile(const QString &sFile);
    static bool moveFile(const QString &sSrc, const QString &sDst);
    static bool fileTimes(const QString &sFile, DayNumberTime &dtCreation, DayNumberTime &dtLastWrite,
                                   DayNumberTime &dtLastAccess);
    static bool fileCreation(const QString &sFile, DayNumberTime &dt);
    static quint16 fileCreationMonth(const QString &sFile);
    static QString sizeToText(double x);

    // Drives.
    bool driveIsReady(const QString &sDrive, QString &sType, QString &sLabel);
    int driveType(const QString &sDrive, QString &sText);
    void diskSpace(const QString &sPath, qint64 &iTotal, qint64 &iFree);
    qint64 diskFree(const QString &sPath);

    static constexpr int DriveTypeCdRom = 5;

private:
    VolumeTable &m_volumes;
};
