#pragma once
// Free space of the destination drive: the estimate of one hour of recording, the check made before
// each recording starts (which deactivates the recorder when space runs short) and the data of the
// panel's disk gauge (position, colour, HTML hint). UI thread.

#include <QString>

class KorvanelApp;

class DiskSpace {
public:
    explicit DiskSpace(KorvanelApp &app);

    // A rough data rate from the texts of the format and parameter lists; 0 when unknown.
    static qint64 Files_GetBytesPerSecond(const QString &sFormat, const QString &sParams);
    static qint64 Files_GetBytesPerHour(const QString &sFormat, const QString &sParams);
    bool Korvanel_DiskSpaceCheck(int idx);
    void App_GuiRefresh_DiskSpace(int idx, const QString &sPath);
    // A click on the gauge, or on a label or gauge whose tag is a recorder index: refreshes that gauge.
    void vuDisk1Click(int tag);

    static constexpr quint32 GaugeGrey = 0x808080;

private:
    QString driveName(const QString &path) const;
    QString gaugeBody(int idx, qint64 total, qint64 free, int rate) const;
    void setGauge(int idx, int position, quint32 bar, const QString &hint);
    void deactivate(int idx);

    KorvanelApp &m_app;
};
