#pragma once
// The settings file's operations: the write test, the incorrect-shutdown markers, the restart flag,
// single integers, window placements, and loading and saving every setting. Each operation opens
// the file, acts on its keys and closes it; applying what was loaded is the caller's step. UI thread.

#include <QList>
#include <QRect>
#include <QString>

#include "common/Types.h"

struct AppPaths;
class DebugTrace;
class IniFile;
class JournalSink;
class Recorders;
class VolumeTable;

struct WindowPlacement {
    QRect rect;            // left, top, right, bottom as stored
    bool maximized = false;
    bool saved = false;    // the section holds a placement ("Right" or "Bottom" non-zero)
};

class UserPrefsStore {
public:
    UserPrefsStore(AppSettings &prefs, Recorders &recorders, DriveLowLimits &driveLimits, AppPaths &paths,
                   VolumeTable &volumes, JournalSink &journal, DebugTrace &debug)
        : m_prefs(prefs), m_recorders(recorders), m_driveLimits(driveLimits), m_paths(paths), m_volumes(volumes),
          m_journal(journal), m_debug(debug)
    {
    }

    bool testIniWrite(const QString &sFile);
    // True (and journaled) when the last run ended without closing.
    bool checkLastClose(const QString &sFile);
    void setClosedOk(const QString &sFile, bool bOK);
    void setActiveOnAppStart(const QString &sFile, int idx, bool bActive);
    bool activeOnAppStart(const QString &sFile, int idx);
    // "AppStartDoStartRec" as the file holds it, before the settings are loaded.
    bool startRecordingOnAppStart(const QString &sFile);
    void writeInteger(const QString &sFile, const QString &sSection, const QString &sKey, int iValue);
    int readInteger(const QString &sFile, const QString &sSection, const QString &sKey, int iDefault);
    // "AppDebug" as the file holds it: the trace is switched on before the settings are loaded.
    bool readDebugSwitch(const QString &sFile);
    // Whether the mail server is looked for at start-up; a key the program reads and never writes.
    bool readMailServerCheckAtStart(const QString &sFile);
    // The fault table's column widths, section "TblFaults": a missing key keeps the width given.
    QList<int> readFaultTableWidths(const QString &sFile, QList<int> widths);
    void writeFaultTableWidths(const QString &sFile, const QList<int> &widths);

    WindowPlacement readPlacement(const QString &sFile, const QString &section);
    void writePlacement(const QString &sFile, const QString &section, const WindowPlacement &placement);

    // Every setting from the file; one that cannot be read gives the defaults (start-up).
    void loadSettings(const QString &sFile);
    // "Ouvrir": every setting from the configuration file; one that is missing or cannot be read
    // changes nothing (false, and the journal says so).
    bool loadConfigFile(const QString &sFile);
    void saveSettings(const QString &sFile);

    // "Sauver" and "Ouvrir" remember the configuration file last loaded or saved.
    void setFileOpened(const QString &sFile);

    static QString recSection(int idx) { return QStringLiteral("Rec%1").arg(idx); }

private:
    void loadFrom(const IniFile &ini);
    // Writes the file back; one that would grow past what the reader takes is left as it was, and
    // the journal says so.
    bool saveFile(IniFile &ini);
    void loadDriveLimits(const IniFile &ini);
    void saveDriveLimits(IniFile &ini);

    AppSettings &m_prefs;
    Recorders &m_recorders;
    DriveLowLimits &m_driveLimits;
    AppPaths &m_paths;
    VolumeTable &m_volumes;
    JournalSink &m_journal;
    DebugTrace &m_debug;
};
