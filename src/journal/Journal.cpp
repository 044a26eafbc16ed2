#include "journal/Journal.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Types.h"
#include "journal/RtfReader.h"

#include <QDir>
#include <QFileInfo>

Journal::Journal(const Clock &clock, const AppPaths &paths, AppSettings &prefs, Dialogs &dialogs)
    : m_clock(clock), m_paths(paths), m_prefs(prefs), m_window(*this, dialogs, prefs)
{
}

DayNumberTime Journal::now() const { return DateTime_FromQt(m_clock.now()); }

void Journal::Log_AddEvent(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltEvent, s); }
void Journal::Log_AddInfo(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltInfo, s); }
void Journal::Log_AddOK(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltOK, s); }
void Journal::Log_AddWarning(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltWarning, s); }
void Journal::Log_AddError(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltError, s); }
void Journal::Log_AddSysError(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltSysError, s); }
void Journal::Log_AddDebug(const QString &s) { const auto t = now(); Log_AddLine(t, t, t, lltDebug, s); }

void Journal::Log_AddFaultStart(DayNumberTime DTStart, const QString &s)
{
    const auto t = now();
    Log_AddLine(t, DTStart, t, lltFaultStart, s);
}

void Journal::Log_AddFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s)
{
    Log_AddLine(now(), DTStart, DTEnd, lltFaultEnd, s);
}

void Journal::Log_AddLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s)
{
    Log_WriteLine(m_reLog, now, DTStart, DTEnd, type, s);
    if (LogLineFormat::isFaultKind(type)) {
        makeRoomForFault();
        Log_WriteLine(m_reFaults, now, DTStart, DTEnd, type, s);
        Log_AddTableRow(now, DTStart, DTEnd, type, s);
    }
    if (LogLineFormat::isMailKind(type) && Log_SendMailAlert)
        Log_SendMailAlert(now, DTStart, DTEnd, type, s);
}

void Journal::makeRoomForFault()
{
    constexpr int trim = kMaxFaultLines / 10;
    if (m_reFaults.lines().size() >= kMaxFaultLines)
        m_reFaults.dropOldest(trim);
    if (m_tblFaults.filledRowCount() >= kMaxFaultLines)
        m_tblFaults.dropOldestRows(trim);
}

void Journal::Log_WriteLine(LogView &view, DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                            const QString &s)
{
    if (&view == &m_reFaults && !m_prefs.LogInsertEventsToLogTable)
        return;
    const RichLine line{LogLineFormat::Log_ComposeLine(now, DTStart, DTEnd, type, s),
                        LogLineFormat::Log_GetLineTypeColor(type)};
    view.append(line);
    // Today's journal reaches its file at once: a crash loses no journaled line.
    if (&view == &m_reLog && !LogAppFileName.isEmpty())
        writeToDayFile(line);
}

// A day file that cannot be written (a full disk) is said once, in the lines kept in memory, and
// once more when it can be written again, with every line journaled meanwhile: while it is behind,
// only a rewrite of the whole day can bring it up to date (an append would add the newest line alone).
void Journal::writeToDayFile(const RichLine &line)
{
    const bool written = (!m_dayFileFailing && m_dayFile.append(LogAppFileName, line, m_reLog.lines()))
                         || rewriteDayFile();
    if (written == !m_dayFileFailing)
        return;
    m_dayFileFailing = !written;
    if (m_dayFileFailing)
        Log_AddError(QStringLiteral("Fichier du journal \"%1\" impossible à écrire : les lignes sont gardées en mémoire "
                                    "et y seront écrites dès que possible.").arg(LogAppFileName));
    else
        Log_AddOK(QStringLiteral("Fichier du journal \"%1\" de nouveau écrit, avec les lignes gardées en mémoire.")
                      .arg(LogAppFileName));
}

// The day file or its folder vanished, or could not be written: the folder is made again and the
// whole day is written from memory, so lines journaled meanwhile reach the file as soon as it can be
// written again. False while it cannot be written.
bool Journal::rewriteDayFile()
{
    const QString folder = QFileInfo(LogAppFileName).absolutePath();
    const bool folderWasMissing = !QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder) || !m_dayFile.save(LogAppFileName, m_reLog.lines()))
        return false;
    if (folderWasMissing)
        Log_AddWarning(QStringLiteral("Dossier du journal \"%1\" introuvable : recréé, journal du jour réécrit.").arg(folder));
    return true;
}

void Journal::Log_AddTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                              const QString &s)
{
    if (m_prefs.LogInsertEventsToLogTable)
        m_tblFaults.Log_AddTableRow(now, DTStart, DTEnd, type, s);
}

QString Journal::LogApp_GetPathName() const
{
    QString path = m_paths.AppPath;
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path + QStringLiteral("Log") + QDir::separator();
}

QString Journal::LogApp_SetDayFile()
{
    const QString folder = LogApp_GetPathName();
    QDir().mkpath(folder);
    const QDate today = m_clock.now().date();
    LogAppFileName = folder + QStringLiteral("Log_%1-%2-%3.rtf")
                                  .arg(today.day(), 2, 10, QLatin1Char('0'))
                                  .arg(today.month(), 2, 10, QLatin1Char('0'))
                                  .arg(today.year(), 2, 10, QLatin1Char('0'));
    m_window.setCaption(m_window.dayCaption());
    return LogAppFileName;
}

void Journal::LogApp_Load(const QString &sFile, bool bOpenApp)
{
    const QString when = bOpenApp ? QStringLiteral("lancement application") : QStringLiteral("minuit");
    m_reLog.clear();
    if (QFileInfo::exists(sFile) && DayFile::creationMonth(sFile) != m_clock.now().date().month())
        QFile::remove(sFile);
    if (QFileInfo::exists(sFile)) {
        if (!reopenDayFile(sFile, when))
            Log_AddError(QStringLiteral("Erreur détectée durant l'ouverture du fichier \"%1\"")
                             .arg(QFileInfo(sFile).fileName()));
        return;
    }
    // A new day file: its opening lines, written at once so the file exists.
    Log_AddInfo(hyphens());
    Log_AddEvent(QStringLiteral("Création fichier (%1).").arg(when));
    Log_AddInfo(hyphens());
    LogApp_SaveToFile(sFile);
    LogApp_LoadFromFile(sFile);
}

bool Journal::reopenDayFile(const QString &sFile, const QString &when)
{
    if (!QFileInfo(sFile).isReadable())
        return false;
    LogApp_LoadFromFile(sFile);
    Log_AddInfo(hyphens());
    Log_AddEvent(QStringLiteral("Réouverture fichier (%1).").arg(when));
    Log_AddInfo(hyphens());
    return true;
}

void Journal::LogApp_Save(const QString &sFile, bool bCloseApp)
{
    Log_AddInfo(hyphens());
    Log_AddEvent(bCloseApp ? QStringLiteral("Fermeture fichier (arrêt normal application).")
                           : QStringLiteral("Sauvegarde fichier (minuit)."));
    Log_AddInfo(hyphens());
    LogApp_SaveToFile(sFile);
}

void Journal::LogApp_Backup()
{
    LogApp_Save(LogAppFileName, false);
    LogApp_SetDayFile();
    LogApp_Load(LogAppFileName, false);
    LogAppBackupDone = true;
}

void Journal::LogApp_LoadFromFile(const QString &sFile)
{
    Log_LoadRichText(m_reLog, sFile);
    LogAppFileName = sFile;
}

void Journal::LogApp_SaveToFile(const QString &sFile) { Log_SaveRichText(m_reLog, sFile); }
void Journal::LogErr_SaveToFile(const QString &sFile) { Log_SaveRichText(m_reFaults, sFile); }

void Journal::Log_LoadRichText(LogView &view, const QString &sFile)
{
    QList<RichLine> lines;
    if (QFileInfo(sFile).isFile() && RtfReader::readFile(sFile, lines))
        view.setLines(lines);
}

bool Journal::Log_SaveRichText(LogView &view, const QString &sFile)
{
    if (&view == &m_reLog)
        return m_dayFile.save(sFile, view.lines());
    DayFile other;
    return other.save(sFile, view.lines());
}

void Journal::createForWindow(int logPaneHeight)
{
    LogApp_SetDayFile();
    LogApp_Load(LogAppFileName, true);
    m_window.ActLogViewDayLog();
    m_window.setPnlLogHeight(logPaneHeight);
}

void Journal::Log_ClearText() { m_reFaults.clear(); }
void Journal::Log_ClearTable() { m_tblFaults.Log_ClearTable(); }

QString Journal::LogTbl_GetExcelPathName() const
{
    const QString folder = LogApp_GetPathName();
    QDir().mkpath(folder);
    const QDate today = m_clock.now().date();
    return folder + QStringLiteral("Log_%1-%2-%3.xls")
                        .arg(today.day(), 2, 10, QLatin1Char('0'))
                        .arg(today.month(), 2, 10, QLatin1Char('0'))
                        .arg(today.year());
}

void Journal::LogTbl_SaveAsExcel(const QString &sFile) { m_tblFaults.LogTbl_SaveAsExcel(sFile); }
