#include "journal/Journal.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Types.h"
#include "journal/RtfReader.h"

#include <QDir>
#include <QFileInfo>

// The clock, paths and settings are kept by reference and must outlive the journal.
Journal::Journal(const Clock &clock, const AppPaths &paths, AppSettings &prefs, Dialogs &dialogs)
    : m_clock(clock), m_paths(paths), m_prefs(prefs), m_window(*this, dialogs, prefs)
{
}

DayNumberTime Journal::now() const { return toDayNumberTime(m_clock.now()); }

// The clock is read once, so the report, start and end times of a plain line are identical.
void Journal::addEvent(const QString &s) { const auto t = now(); addLine(t, t, t, lltEvent, s); }
void Journal::addInfo(const QString &s) { const auto t = now(); addLine(t, t, t, lltInfo, s); }
void Journal::addOk(const QString &s) { const auto t = now(); addLine(t, t, t, lltOK, s); }
void Journal::addWarning(const QString &s) { const auto t = now(); addLine(t, t, t, lltWarning, s); }
void Journal::addError(const QString &s) { const auto t = now(); addLine(t, t, t, lltError, s); }
void Journal::addSystemError(const QString &s) { const auto t = now(); addLine(t, t, t, lltSysError, s); }
void Journal::addDebug(const QString &s) { const auto t = now(); addLine(t, t, t, lltDebug, s); }

void Journal::addFaultStart(DayNumberTime DTStart, const QString &s, RecorderData *rec)
{
    const auto t = now();
    addLine(t, DTStart, t, lltFaultStart, s, rec);
}

void Journal::addFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s, RecorderData *rec)
{
    addLine(now(), DTStart, DTEnd, lltFaultEnd, s, rec);
}

void Journal::addLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type, const QString &s,
                      RecorderData *rec)
{
    writeLine(m_reLog, now, DTStart, DTEnd, type, s);
    if (LogLineFormat::isFaultKind(type)) {
        makeRoomForFault();
        writeLine(m_reFaults, now, DTStart, DTEnd, type, s);
        addTableRow(now, DTStart, DTEnd, type, s);
    }
    if (LogLineFormat::isMailKind(type) && sendMailAlert)
        sendMailAlert(now, DTStart, DTEnd, type, s, rec);
}

// Runs before the new line is added: at 1000 lines the oldest 100 go, leaving 900, and the new one
// makes 901. Text and table are counted separately because each can be cleared without the other.
void Journal::makeRoomForFault()
{
    constexpr int trim = kMaxFaultLines / 10;
    if (m_reFaults.lines().size() >= kMaxFaultLines)
        m_reFaults.dropOldest(trim);
    if (m_tblFaults.filledRowCount() >= kMaxFaultLines)
        m_tblFaults.dropOldestRows(trim);
}

// The setting holds back fault-journal lines only; the day journal takes every line. While
// LogAppFileName is empty, lines stay in memory.
void Journal::writeLine(LogView &view, DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                            const QString &s)
{
    if (&view == &m_reFaults && !m_prefs.LogInsertEventsToLogTable)
        return;
    const RichLine line{LogLineFormat::composeLine(now, DTStart, DTEnd, type, s),
                        LogLineFormat::lineTypeColor(type)};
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
    // The line is already in m_reLog, so a rewrite includes it. Append also returns false when the
    // file is missing, and the rewrite then creates it.
    const bool written = (!m_dayFileFailing && m_dayFile.append(LogAppFileName, line, m_reLog.lines()))
                         || rewriteDayFile();
    // True when nothing changed: written while not failing, or not written while already failing.
    // This keeps a full disk from producing a message for each line.
    if (written == !m_dayFileFailing)
        return;
    // Must be set before the message, which comes back through this method. With the flag set, the
    // nested call tries a rewrite, and if that fails too it returns at the test above, so the
    // recursion ends.
    m_dayFileFailing = !written;
    if (m_dayFileFailing)
        addError(QStringLiteral("Fichier du journal \"%1\" impossible à écrire : les lignes sont gardées en mémoire "
                                    "et y seront écrites dès que possible.").arg(LogAppFileName));
    else
        addOk(QStringLiteral("Fichier du journal \"%1\" de nouveau écrit, avec les lignes gardées en mémoire.")
                      .arg(LogAppFileName));
}

// The day file or its folder vanished, or could not be written: the folder is made again and the
// whole day is written from memory, so lines journaled meanwhile reach the file as soon as it can be
// written again. False while it cannot be written.
bool Journal::rewriteDayFile()
{
    const QString folder = QFileInfo(LogAppFileName).absolutePath();
    // Looked up before mkpath creates the folder. The warning below re-enters the write path, and
    // the nested call then finds the folder present and does not warn again.
    const bool folderWasMissing = !QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder) || !m_dayFile.save(LogAppFileName, m_reLog.lines()))
        return false;
    if (folderWasMissing)
        addWarning(QStringLiteral("Dossier du journal \"%1\" introuvable : recréé, journal du jour réécrit.").arg(folder));
    return true;
}

void Journal::addTableRow(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, LogLineType type,
                              const QString &s)
{
    if (m_prefs.LogInsertEventsToLogTable)
        m_tblFaults.addTableRow(now, DTStart, DTEnd, type, s);
}

QString Journal::journalPath() const
{
    QString path = m_paths.AppPath;
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path + QStringLiteral("Log") + QDir::separator();
}

// Makes the folder and redirects later journal lines to today's name, but does not create the file
// itself. Day and month are padded to two digits, so day 5 gives "05".
QString Journal::setDayFile()
{
    const QString folder = journalPath();
    QDir().mkpath(folder);
    const QDate today = m_clock.now().date();
    LogAppFileName = folder + QStringLiteral("Log_%1-%2-%3.rtf")
                                  .arg(today.day(), 2, 10, QLatin1Char('0'))
                                  .arg(today.month(), 2, 10, QLatin1Char('0'))
                                  .arg(today.year(), 2, 10, QLatin1Char('0'));
    m_window.setCaption(m_window.dayCaption());
    return LogAppFileName;
}

void Journal::loadJournal(const QString &file, bool openingApp)
{
    const QString when = openingApp ? QStringLiteral("lancement application") : QStringLiteral("minuit");
    m_reLog.clear();
    // A file created in another month is removed so that the day starts afresh. Existence is
    // tested again below because of this removal; a file that could not be removed is reopened.
    if (QFileInfo::exists(file) && DayFile::creationMonth(file) != m_clock.now().date().month())
        QFile::remove(file);
    if (QFileInfo::exists(file)) {
        if (!reopenDayFile(file, when))
            addError(QStringLiteral("Erreur détectée durant l'ouverture du fichier \"%1\"")
                             .arg(QFileInfo(file).fileName()));
        return;
    }
    // A new day file: its opening lines, written at once so the file exists.
    addInfo(hyphens());
    addEvent(QStringLiteral("Création fichier (%1).").arg(when));
    addInfo(hyphens());
    saveJournalFile(file);
    // Reads the saved file back, so memory holds what a later reopening would load. If reading
    // fails, the lines in memory stay.
    loadJournalFile(file);
}

bool Journal::reopenDayFile(const QString &file, const QString &when)
{
    if (!QFileInfo(file).isReadable())
        return false;
    // Loading comes before the reopening lines: it replaces the lines in memory, and a rewrite
    // from memory must include the earlier ones.
    loadJournalFile(file);
    addInfo(hyphens());
    addEvent(QStringLiteral("Réouverture fichier (%1).").arg(when));
    addInfo(hyphens());
    return true;
}

bool Journal::saveJournal(const QString &file, bool closingApp)
{
    addInfo(hyphens());
    addEvent(closingApp ? QStringLiteral("Fermeture fichier (arrêt normal application).")
                           : QStringLiteral("Sauvegarde fichier (minuit)."));
    addInfo(hyphens());
    return saveRichText(m_reLog, file);
}

// The lines in memory are let go only once they are in their file: a day file that cannot be
// written (a full disk) keeps them, and they reach the next day file with the rest as soon as it
// can be written.
void Journal::backupJournal()
{
    const bool saved = saveJournal(LogAppFileName, false);
    setDayFile();
    if (saved)
        loadJournal(LogAppFileName, false);
    else
        m_dayFileFailing = true;
    LogAppBackupDone = true;
}

void Journal::loadJournalFile(const QString &file)
{
    loadRichText(m_reLog, file);
    LogAppFileName = file;
}

void Journal::saveJournalFile(const QString &file) { saveRichText(m_reLog, file); }
void Journal::saveFaultTableFile(const QString &file) { saveRichText(m_reFaults, file); }

void Journal::loadRichText(LogView &view, const QString &file)
{
    QList<RichLine> lines;
    if (QFileInfo(file).isFile() && RtfReader::readFile(file, lines))
        view.setLines(lines);
}

bool Journal::saveRichText(LogView &view, const QString &file)
{
    // The day journal goes through m_dayFile, which remembers the path and size for later appends.
    // Other views use a temporary DayFile, so saving them does not disturb that memory.
    if (&view == &m_reLog)
        return m_dayFile.save(file, view.lines());
    DayFile other;
    return other.save(file, view.lines());
}

void Journal::createForWindow(int logPaneHeight)
{
    // The name must be set first, because the lines added by loadJournal are written to it.
    setDayFile();
    loadJournal(LogAppFileName, true);
    m_window.showDayJournal();
    m_window.setPnlLogHeight(logPaneHeight);
}

void Journal::clearText() { m_reFaults.clear(); }
void Journal::clearTable() { m_tblFaults.clearTable(); }

// Makes the journal folder as well, so the returned path can be written to directly; the workbook
// lies beside the day files.
QString Journal::spreadsheetPath() const
{
    const QString folder = journalPath();
    QDir().mkpath(folder);
    const QDate today = m_clock.now().date();
    return folder + QStringLiteral("Log_%1-%2-%3.xls")
                        .arg(today.day(), 2, 10, QLatin1Char('0'))
                        .arg(today.month(), 2, 10, QLatin1Char('0'))
                        .arg(today.year());
}

void Journal::saveSpreadsheet(const QString &file) { m_tblFaults.saveSpreadsheet(file); }
