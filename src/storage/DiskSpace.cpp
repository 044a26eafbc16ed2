#include "storage/DiskSpace.h"

#include "app/KorvanelApp.h"

DiskSpace::DiskSpace(KorvanelApp &app) : m_app(app) {}

qint64 DiskSpace::Files_GetBytesPerSecond(const QString &, const QString &)
{
    return 0;
}

qint64 DiskSpace::Files_GetBytesPerHour(const QString &sFormat, const QString &sParams)
{
    return Files_GetBytesPerSecond(sFormat, sParams) * 3600;
}

bool DiskSpace::Korvanel_DiskSpaceCheck(int)
{
    return false;
}

void DiskSpace::App_GuiRefresh_DiskSpace(int, const QString &)
{
}

void DiskSpace::vuDisk1Click(int tag)
{
    if (tag >= 1 && tag <= KorvanelCount)
        App_GuiRefresh_DiskSpace(tag, m_app.Korvanels[tag].OutputDir);
}
