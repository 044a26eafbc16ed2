#pragma once
// The settings file's operations: the write test, the incorrect-shutdown markers, the restart flag,
// single integers, window placements, and loading and saving every setting. Each operation opens
// the file, acts on its keys and closes it; applying what was loaded is the caller's step. UI thread.

#include <QList>
#include <QRect>
#include <QString>

#include "common/Types.h"

#include <vector>

struct AppPaths;
class DebugTrace;
class IniFile;
class JournalSink;
class VolumeTable;
struct RecorderData;

struct WindowPlacement {
    QRect rect;            // left, top, right, bottom as stored
    bool maximized = false;
    bool saved = false;    // the section holds a placement ("Right" or "Bottom" non-zero)
};

class UserPrefsStore {
public:
    // `recorders`: all of them, whose settings are loaded and saved.
    UserPrefsStore(AppSettings &prefs, std::vector<RecorderData *> recorders, DriveLowLimits &driveLimits,
                   AppPaths &paths, VolumeTable &volumes, JournalSink &journal, DebugTrace &debug)
        : m_prefs(prefs), m_recorders(std::move(recorders)), m_driveLimits(driveLimits), m_paths(paths),
          m_volumes(volumes), m_journal(journal), m_debug(debug)
    {
    }

    bool testIniWrite(const QString &file);
    // True (and journaled) when the last run ended without closing.
    bool checkLastClose(const QString &file);
    void setClosedOk(const QString &file, bool closedOk);
    void setActiveOnAppStart(const QString &file, const RecorderData &rec, bool active);
    bool activeOnAppStart(const QString &file, const RecorderData &rec);
    // How many recorders the program makes, as the file holds it, before anything is built: 1 to
    // MaxRecorderCount, 1 without the key; loading the settings journals a value out of range.
    static int recorderCountIn(const QString &file);
    // "AppStartDoStartRec" as the file holds it, before the settings are loaded.
    bool startRecordingOnAppStart(const QString &file);
    void writeInteger(const QString &file, const QString &section, const QString &key, int value);
    int readInteger(const QString &file, const QString &section, const QString &key, int defaultValue);
    // "AppDebug" as the file holds it: the trace is switched on before the settings are loaded.
    bool readDebugSwitch(const QString &file);
    // Whether the mail server is looked for at start-up; a key the program reads and never writes.
    bool readMailServerCheckAtStart(const QString &file);
    // The fault table's column widths, section "TblFaults": a missing key keeps the width given.
    QList<int> readFaultTableWidths(const QString &file, QList<int> widths);
    void writeFaultTableWidths(const QString &file, const QList<int> &widths);

    WindowPlacement readPlacement(const QString &file, const QString &section);
    void writePlacement(const QString &file, const QString &section, const WindowPlacement &placement);

    // Every setting from the file; one that cannot be read gives the defaults (start-up).
    void loadSettings(const QString &file);
    // "Ouvrir": every setting from the configuration file; one that is missing or cannot be read
    // changes nothing (false, and the journal says so).
    bool loadConfigFile(const QString &file);
    void saveSettings(const QString &file);

    // "Sauver" and "Ouvrir" remember the configuration file last loaded or saved.
    void setFileOpened(const QString &file);

    static QString recSection(int recorderNumber) { return QStringLiteral("Rec%1").arg(recorderNumber); }

private:
    void loadFrom(const IniFile &ini);
    // Writes the file back; one that would grow past what the reader takes is left as it was, and
    // the journal says so.
    bool saveFile(IniFile &ini);
    void loadDriveLimits(const IniFile &ini);
    void saveDriveLimits(IniFile &ini);

    AppSettings &m_prefs;
    const std::vector<RecorderData *> m_recorders;
    DriveLowLimits &m_driveLimits;
    AppPaths &m_paths;
    VolumeTable &m_volumes;
    JournalSink &m_journal;
    DebugTrace &m_debug;
};
