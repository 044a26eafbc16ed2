/*
 * Keeps the visible state of the journal window and carries out its actions on the journal, the
 * dialogs and the settings. Setters copy the current view, change the copy and hand it to update,
 * which stores it and signals. The day journal and an opened file take turns in the window, and
 * dayView decides which file the save actions write. An opened file is known by LogViewFileName,
 * which loading and saving keep current.
 */
#include "journal/LogWindowState.h"

#include "common/Dialogs.h"
#include "common/Types.h"
#include "journal/Journal.h"

#include <QFileInfo>

const QString LogWindowState::kFaultsHiddenText =
    QStringLiteral("Journal des défauts caché en mode visualisation d'un Log d'une autre journée ");
const QString LogWindowState::kRtfFilter = QStringLiteral("Journal Evenements (*.rtf)|*.rtf");
const QString LogWindowState::kXlsFilter = QStringLiteral("Tableau Evenements (*.xls)|*.xls");

namespace {
QString fileNameOf(const QString &path) { return QFileInfo(path).fileName(); }
bool fileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }
}

void LogWindowState::update(const LogWindowView &next)
{
    // An unchanged view emits nothing, so an operation may set the same values twice without a
    // second redraw.
    if (next == m_view)
        return;
    m_view = next;
    emit changed();
}

void LogWindowState::setCaption(const QString &caption)
{
    LogWindowView next = m_view;
    next.caption = caption;
    update(next);
}

void LogWindowState::setPnlLogHeight(int height)
{
    LogWindowView next = m_view;
    next.pnlLogHeight = height;
    update(next);
}

QString LogWindowState::dayCaption() const
{
    return QStringLiteral("Journal général des évenements et des défauts - [%1]")
        .arg(fileNameOf(m_journal.LogAppFileName));
}

void LogWindowState::setSaveCaptionFrom(const QString &caption, const QString &file)
{
    LogWindowView next = m_view;
    next.caption = caption;
    next.saveCaption = QStringLiteral("Sauver (%1)").arg(fileNameOf(file));
    // Both captions travel in one update, so the window never draws a new title beside an old save
    // caption.
    update(next);
}

void LogWindowState::showDayJournal()
{
    LogWindowView next = m_view;
    next.dayView = true;
    update(next);
    setSaveCaptionFrom(dayCaption(), m_journal.LogAppFileName);
}

void LogWindowState::showOpenedJournal()
{
    // When the operator picks a file here, loadFromFile calls this method again while dayView is
    // still true. That inner call does the switch, and the rest of the outer one sets equal values
    // and stays silent. When the dialog is cancelled, the second test restores the day captions
    // and leaves.
    if (!fileExists(m_journal.LogViewFileName))
        openJournalFile();   // loads the file and switches to it when the operator picks one
    if (!fileExists(m_journal.LogViewFileName)) {
        setSaveCaptionFrom(dayCaption(), m_journal.LogAppFileName);
        return;
    }
    LogWindowView next = m_view;
    next.dayView = false;
    update(next);
    setSaveCaptionFrom(QStringLiteral("Visualisation Journal - [%1]").arg(fileNameOf(m_journal.LogViewFileName)),
                       m_journal.LogViewFileName);
}

void LogWindowState::loadFromFile(const QString &file)
{
    m_journal.loadRichText(m_journal.reLogViewer(), file);
    // Must be set before showOpenedJournal, which tests this name and would otherwise ask for a
    // file again.
    m_journal.LogViewFileName = file;
    if (m_view.dayView)
        showOpenedJournal();
}

void LogWindowState::saveToFile(const QString &file)
{
    m_journal.saveRichText(m_journal.reLogViewer(), file);
    m_journal.LogViewFileName = file;
}

void LogWindowState::openJournalFile()
{
    const QString dir = QFileInfo(m_journal.LogAppFileName).absolutePath();
    const QString file = m_dialogs.openFile(kRtfFilter, QStringLiteral("rtf"), dir);
    if (!file.isEmpty())
        loadFromFile(file);
}

void LogWindowState::saveShownJournal()
{
    // Saving in place needs a file that already exists on disk; an empty name, a deleted file or a
    // directory leads to the save dialog instead.
    if (m_view.dayView && fileExists(m_journal.LogAppFileName))
        m_journal.saveJournalFile(m_journal.LogAppFileName);
    else if (!m_view.dayView && fileExists(m_journal.LogViewFileName))
        saveToFile(m_journal.LogViewFileName);
    else
        saveShownJournalAs();
}

void LogWindowState::saveShownJournalAs()
{
    const QString start = m_view.dayView ? m_journal.LogAppFileName : m_journal.LogViewFileName;
    const QString file = m_dialogs.saveFile(kRtfFilter, QStringLiteral("rtf"), start);   // replaces without asking
    if (file.isEmpty())
        return;
    if (m_view.dayView)
        m_journal.saveJournalFile(file);
    else
        saveToFile(file);
}

void LogWindowState::clearEvents()
{
    m_journal.reLog().clear();
}

void LogWindowState::clearFaults()
{
    // The same faults are held as text and as a table, so both are emptied together whichever pane
    // is shown.
    m_journal.clearText();
    m_journal.clearTable();
}

void LogWindowState::exportFaultTable()
{
    const QString file = m_dialogs.saveFile(kXlsFilter, QStringLiteral("xls"), m_journal.spreadsheetPath());
    // The question about replacing is asked here because the save dialog does not ask it; a
    // refusal leaves the file alone.
    if (!file.isEmpty() && m_dialogs.replaceAccepted(file))
        m_journal.saveSpreadsheet(file);
}

void LogWindowState::showFaultsAsTable(bool table)
{
    // Stored in the settings as well as in the view, so a later applyPrefs brings back the
    // operator's choice.
    m_prefs.LogFaultsViewTable = table;
    LogWindowView next = m_view;
    next.faultsTable = table;
    update(next);
}

void LogWindowState::applyPrefs()
{
    const AppSettings &prefs = m_prefs;
    m_journal.tblFaults().setFontSize(prefs.LogFaultsFontSize);
    showFaultsAsTable(prefs.LogFaultsViewTable);
}
