#pragma once
// The audio system as a recorder sees it: the input devices the engine accepts, the lines of the
// chosen device and their level, the output formats and their parameter sets, the level meter's
// connection, and the rate tables of the disk-space estimate. Lists and choices are kept in the
// recorder's record (AudioChoice); the engine is reached through its boundary only. UI thread;
// the engine applies every choice at once, so nothing waits (start-up only lets the splash screen
// show each device found).

#include <QString>
#include <QStringList>

class AudioCtl;
class AudioEngines;
class DebugTrace;
class JournalSink;
class Recorders;
class Shell;
class SplashPauses;
class ViewRefresh;
struct AppState;
struct AudioChoice;

class Multimedia {
public:
    Multimedia(Recorders &recorders, AudioEngines &engines, const AppState &state, Shell &shell,
               SplashPauses &splashPauses, JournalSink &journal, DebugTrace &debug, ViewRefresh &view)
        : m_recorders(recorders), m_engines(engines), m_state(state), m_shell(shell), m_splashPauses(splashPauses),
          m_journal(journal), m_debug(debug), m_view(view)
    {
    }

    // Inputs.
    void initialise();
    void captureDevices();
    void deviceLines(int idx, const QString &DevName);
    bool selectCaptureDevice(int idx, const QString &DevName);
    void selectCaptureLine(int idx, const QString &DevLineName);
    void setDeviceLineLevel(int idx, const QString &DevLineName, int Level);
    void setAudioDevice(int idx, const QString &DevName);
    // The saved device was refused when the settings were applied (a sound server not started yet):
    // remembers it and journals it once.
    void waitForDevice(int idx, const QString &DevName);
    // Tries the awaited device again, quietly; true when it was selected (journaled once).
    bool retryWantedDevice(int idx);
    void setAudioDeviceLine(int idx, int iPinIdx, const QString &DevLineName);
    void setMonitorInput(int idx, const QString &DevName);
    void connectMeter();

    // The operator's (and the program's own) choices among the lists, by position.
    void selectDevice(int idx, int selected);
    void selectLine(int idx, int selected);
    void setLineLevel(int idx, int position);

    // Formats and parameter sets.
    void outputFormats();
    void selectFormat(int idx, int selected);
    void setOutputFormat(int idx, int FormatIdx);
    void loadOutputParams(int idx, int FormatIdx);
    void selectParams(int idx, int selected);
    void setOutputParams(int idx, int ParamsIdx);
    // The saved choice of format and parameter set, put back when the settings are applied.
    void restoreOutputChoice(int idx);

    // Rate tables of the disk-space estimate.
    static QStringList wavBitRates();
    static QStringList mp3BitRates();
    static QStringList wmaBitRates();
    static QStringList bitRates(int OutFormat);

    static const QStringList &formatNames();
    static constexpr int DeviceRetrySeconds = 5;

private:
    void setLinePosition(int idx, int position);
    void readParameterSets(AudioCtl &engine, AudioChoice &audio, int format);
    void changed(int idx);

    Recorders &m_recorders;
    AudioEngines &m_engines;
    const AppState &m_state;
    Shell &m_shell;
    SplashPauses &m_splashPauses;
    JournalSink &m_journal;
    DebugTrace &m_debug;
    ViewRefresh &m_view;
};
