#pragma once
// The event journal: every subsystem reports through its add operations (addEvent, addError...). Each call becomes one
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

    void addEvent(const QString &s) override;
    void addInfo(const QString &s) override;
    void addOk(const QString &s) override;
    void addWarning(const QString &s) override;
    void addError(const QString &s) override;
    void addSystemError(const QString &s) override;
    void addDebug(const QString &s) override;
    void addFaultStart(DayNumberTime DTStart, const QString &s, RecorderData *rec = nullptr) override;
    void addFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s, RecorderData *rec = nullptr) override;
    // `rec`: the recorder a fault line is of, handed to the mail alerts.
    void addLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s,
                 RecorderData *rec = nullptr);
    void writeLine(LogView &view, DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                       const QString &s);
    void addTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s);

    // Day files.
    QString journalPath() const;
    QString setDayFile();
    void loadJournal(const QString &file, bool openingApp);
    // False when the file could not be written.
    bool saveJournal(const QString &file, bool closingApp);
    void backupJournal();
    void loadJournalFile(const QString &file);
    void saveJournalFile(const QString &file);
    void saveFaultTableFile(const QString &file);
    void loadRichText(LogView &view, const QString &file);
    bool saveRichText(LogView &view, const QString &file);
    // The journal window's creation: today's file, its reopening lines, the day view and the upper
    // pane's saved height.
    void createForWindow(int logPaneHeight = LogWindowView().pnlLogHeight);

    void clearText();
    void clearTable();
    QString spreadsheetPath() const;
    void saveSpreadsheet(const QString &file);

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

    // Set by the mail alerts: called for lines that open or close a fault, with the fault's recorder.
    std::function<void(DayNumberTime, DayNumberTime, DayNumberTime, LogLineType, const QString &, RecorderData *)>
        sendMailAlert;

    static QString hyphens() { return QString(44, QLatin1Char('-')); }

    // The fault journal and its table keep the newest lines only: a flapping input that faults all
    // day long keeps memory flat, and today's day file keeps every line. Past the limit the oldest
    // tenth goes at once, so the window redraws them seldom.
    static constexpr int kMaxFaultLines = 1000;

private:
    bool reopenDayFile(const QString &file, const QString &when);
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
