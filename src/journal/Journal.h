#pragma once
// The event journal: every subsystem reports through the Log_Add operations. Each call becomes one
// coloured line of today's journal, written at once to today's day file; fault kinds also go to the
// fault journal and its table, fault starts and ends to the mail alerts. Owns the day-file life
// (creation, reopening, midnight change, normal-exit save). UI thread.

#include "common/DateTime.h"
#include "common/JournalSink.h"
#include "journal/DayFile.h"
#include "journal/FaultTable.h"
#include "journal/LogLineFormat.h"
#include "journal/LogView.h"
#include "journal/LogWindowState.h"

#include <QObject>
#include <QString>

#include <functional>

struct AppPaths;
class Clock;
class Dialogs;
struct AppSettings;

using JournalLine = RichLine;

class Journal : public QObject, public JournalSink {
    Q_OBJECT

public:
    Journal(const Clock &clock, const AppPaths &paths, AppSettings &prefs, Dialogs &dialogs);

    void Log_AddEvent(const QString &s) override;
    void Log_AddInfo(const QString &s) override;
    void Log_AddOK(const QString &s) override;
    void Log_AddWarning(const QString &s) override;
    void Log_AddError(const QString &s) override;
    void Log_AddSysError(const QString &s) override;
    void Log_AddDebug(const QString &s) override;
    void Log_AddFaultStart(DayNumberTime DTStart, const QString &s) override;
    void Log_AddFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s) override;
    void Log_AddLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s);
    void Log_WriteLine(LogView &view, DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                       const QString &s);
    void Log_AddTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s);

    // Day files.
    QString LogApp_GetPathName() const;
    QString LogApp_SetDayFile();
    void LogApp_Load(const QString &sFile, bool bOpenApp);
    void LogApp_Save(const QString &sFile, bool bCloseApp);
    void LogApp_Backup();
    void LogApp_LoadFromFile(const QString &sFile);
    void LogApp_SaveToFile(const QString &sFile);
    void LogErr_SaveToFile(const QString &sFile);
    void Log_LoadRichText(LogView &view, const QString &sFile);
    bool Log_SaveRichText(LogView &view, const QString &sFile);
    // The journal window's creation: today's file, its reopening lines, the day view and the upper
    // pane's saved height.
    void createForWindow(int logPaneHeight = LogWindowView().pnlLogHeight);

    void Log_ClearText();
    void Log_ClearTable();
    QString LogTbl_GetExcelPathName() const;
    void LogTbl_SaveAsExcel(const QString &sFile);

    LogView &reLog() { return m_reLog; }
    LogView &reLogViewer() { return m_reLogViewer; }
    LogView &reFaults() { return m_reFaults; }
    FaultTable &tblFaults() { return m_tblFaults; }
    LogWindowState &window() { return m_window; }
    const QList<RichLine> &liveLines() const { return m_reLog.lines(); }
    const QList<RichLine> &faultLines() const { return m_reFaults.lines(); }

    QString LogAppFileName;
    QString LogViewFileName;
    bool LogAppBackupDone = false;

    // Set by the mail alerts: called for lines that open or close a fault.
    std::function<void(DayNumberTime, DayNumberTime, DayNumberTime, LogLineType, const QString &)> Log_SendMailAlert;

    static QString hyphens() { return QString(44, QLatin1Char('-')); }

    // The fault journal and its table keep the newest lines only: a flapping input that faults all
    // day long keeps memory flat, and today's day file keeps every line. Past the limit the oldest
    // tenth goes at once, so the window redraws them seldom.
    static constexpr int kMaxFaultLines = 1000;

private:
    bool reopenDayFile(const QString &sFile, const QString &when);
    void writeToDayFile(const RichLine &line);
    bool rewriteDayFile();
    DayNumberTime now() const;
    void makeRoomForFault();

    const Clock &m_clock;
    const AppPaths &m_paths;
    const AppSettings &m_prefs;
    LogView m_reLog;
    LogView m_reLogViewer;
    LogView m_reFaults;
    FaultTable m_tblFaults;
    LogWindowState m_window;
    DayFile m_dayFile;
    bool m_dayFileFailing = false;
};
