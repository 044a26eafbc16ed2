#pragma once
// The audio system as the recorder panel sees it: the input devices the engine accepts, the lines
// of the chosen device and their level, the output formats and their parameter sets, the level
// meter's connection, and the rate tables of the disk-space estimate. Lists and selections are
// kept in the main window's view state; the engine is reached through its boundary only. UI thread.

#include <QString>
#include <QStringList>

class AudioCtl;
class KorvanelApp;

class Multimedia {
public:
    explicit Multimedia(KorvanelApp &app) : m_app(app) {}

    // Inputs.
    void Multimedia_Init();
    void Multimedia_GetDevices();
    void Multimedia_GetDeviceLines(int idx, const QString &DevName);
    bool AudioCapture_SelectDevice(int idx, const QString &DevName);
    void AudioCapture_SelectDeviceLine(int idx, const QString &DevLineName);
    void AudioCapture_SetLineLevel(int idx, const QString &DevLineName, int Level);
    void Korvanel_SetAudioDevice(int idx, const QString &DevName);
    void Korvanel_SetAudioDeviceLine(int idx, int iPinIdx, const QString &DevLineName);
    void Multimedia_SetMonitorInput(int idx, const QString &DevName);
    void Multimedia_ConnectPPMMeter();

    // Operator events (and the program's own selections) on the panel's lists and slider.
    void lstInputDevice1Change(int idx, int selected);
    void lstInputDeviceLine1Change(int idx, int selected);
    void sldInputLineLevelChange(int idx, int position);

    // Formats and parameter sets.
    void Multimedia_GetFormats();
    void lstOutputFormat1Change(int idx, int selected);
    void Korvanel_SetOutputFormat(int idx, int FormatIdx);
    void Korvanel_LoadOutputParams(int idx, int FormatIdx);
    void lstOutputParams1Change(int idx, int selected);
    void Korvanel_SetOutputParams(int idx, int ParamsIdx);
    // The saved choice of format and parameter set, put back when the settings are applied.
    void Korvanel_RestoreOutputChoice(int idx);

    // Rate tables of the disk-space estimate.
    static QStringList Multimedia_GetBitRateWav();
    static QStringList Multimedia_GetBitRateMP3();
    static QStringList Multimedia_GetBitRateWma();
    static QStringList Multimedia_GetBitRate2(int OutFormat);

    static const QStringList &formatNames();

private:
    void setLinePosition(int position);
    QStringList readParameterSets(AudioCtl &engine, QStringList into);

    KorvanelApp &m_app;
};
