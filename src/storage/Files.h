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
    static QString Files_IncludeBackslash(const QString &sPath);
    static void Files_CheckDir(const QString &sPath, bool bCreate);
    static bool Files_CreateDir(const QString &sPath);
    static bool Files_ForceDirs(const QString &sPath);

    // Files. Files_Move never replaces an existing target.
    static bool Files_Copy(const QString &sSrc, const QString &sDst);
    static bool Files_Delete(const QString &sFile);
    static bool Files_Move(const QString &sSrc, const QString &sDst);
    static bool Files_GetFileTimes(const QString &sFile, DayNumberTime &dtCreation, DayNumberTime &dtLastWrite,
                                   DayNumberTime &dtLastAccess);
    static bool Files_GetFileCreation(const QString &sFile, DayNumberTime &dt);
    static quint16 Files_GetFileCreationMonth(const QString &sFile);
    static QString Files_SizeToText(double x);

    // Drives.
    bool Files_DriveIsReady(const QString &sDrive, QString &sType, QString &sLabel);
    int Files_GetDriveTypeText(const QString &sDrive, QString &sText);
    void Files_GetDiskSpace(const QString &sPath, qint64 &iTotal, qint64 &iFree);
    qint64 Files_GetDiskFree(const QString &sPath);

    static constexpr int DriveTypeCdRom = 5;

private:
    VolumeTable &m_volumes;
};
