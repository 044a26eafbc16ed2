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
class DebugTrace;
class JournalSink;
class Recorder;
class Recorders;
class Shell;
class SplashPauses;
class ViewRefresh;
struct AppSettings;
struct AppState;
struct AudioChoice;

class Multimedia {
public:
    Multimedia(Recorders &recorders, const AppSettings &prefs, const AppState &state, Shell &shell,
               SplashPauses &splashPauses, JournalSink &journal, DebugTrace &debug, ViewRefresh &view)
        : m_recorders(recorders), m_prefs(prefs), m_state(state), m_shell(shell), m_splashPauses(splashPauses),
          m_journal(journal), m_debug(debug), m_view(view)
    {
    }

    // Inputs.
    void initialise();
    void captureDevices(Recorder &rec);
    void deviceLines(Recorder &rec, const QString &deviceName);
    bool selectCaptureDevice(Recorder &rec, const QString &deviceName);
    void selectCaptureLine(Recorder &rec, const QString &lineName);
    void setDeviceLineLevel(Recorder &rec, const QString &lineName, int level);
    void setAudioDevice(Recorder &rec, const QString &deviceName);
    // The shown name of the device offered now that `key` finds, else `deviceName`.
    QString deviceNameFor(Recorder &rec, const QString &key, const QString &deviceName);
    // The saved device was refused when the settings were applied (a sound server not started yet):
    // remembers it and journals it once.
    void waitForDevice(Recorder &rec, const QString &deviceName, const QString &key);
    // Tries the awaited device again, quietly; true when it was selected (journaled once).
    bool retryWantedDevice(Recorder &rec);
    void setAudioDeviceLine(Recorder &rec, int lineIndex, const QString &lineName);
    void setMonitorInput(Recorder &rec, const QString &deviceName);
    void connectMeter();

    // The operator's (and the program's own) choices among the lists, by position.
    void selectDevice(Recorder &rec, int selected);
    void selectLine(Recorder &rec, int selected);
    void setLineLevel(Recorder &rec, int position);

    // Formats and parameter sets.
    void outputFormats(Recorder &rec);
    void selectFormat(Recorder &rec, int selected);
    void setOutputFormat(Recorder &rec, int formatIndex);
    void loadOutputParams(Recorder &rec, int formatIndex);
    void selectParams(Recorder &rec, int selected);
    void setOutputParams(Recorder &rec, int paramsIndex);
    // The saved choice of format and parameter set, put back when the settings are applied.
    void restoreOutputChoice(Recorder &rec);

    // Rate tables of the disk-space estimate.
    static QStringList wavBitRates();
    static QStringList mp3BitRates();
    static QStringList wmaBitRates();
    static QStringList bitRates(int format);

    static const QStringList &formatNames();
    static constexpr int DeviceRetrySeconds = 5;

private:
    void setLinePosition(Recorder &rec, int position);
    bool startStream(Recorder &rec);   // false when it cannot run; an engine's refusal is journaled
    void readParameterSets(AudioCtl &engine, AudioChoice &audio, int format);
    void changed(Recorder &rec);

    Recorders &m_recorders;
    const AppSettings &m_prefs;
    const AppState &m_state;
    Shell &m_shell;
    SplashPauses &m_splashPauses;
    JournalSink &m_journal;
    DebugTrace &m_debug;
    ViewRefresh &m_view;
};
