#pragma once
// Free space of the destination drive: the estimate of one hour of recording, the check made before
// each recording starts (which deactivates the recorder when space runs short) and the data of the
// panel's disk gauge. UI thread.

#include <QObject>
#include <QString>

class KorvanelApp;

class DiskSpace {
public:
    explicit DiskSpace(KorvanelApp &app);

    static qint64 Files_GetBytesPerSecond(const QString &sFormat, const QString &sParams);
    static qint64 Files_GetBytesPerHour(const QString &sFormat, const QString &sParams);
    bool Korvanel_DiskSpaceCheck(int idx);
    void App_GuiRefresh_DiskSpace(int idx, const QString &folder);
    // A click on the gauge or a label carrying a recorder index (tag): refreshes that gauge.
    void vuDisk1Click(int tag);

private:
    KorvanelApp &m_app;
};
