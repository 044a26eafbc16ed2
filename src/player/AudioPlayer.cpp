#include "player/AudioPlayer.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/JournalSink.h"
#include "common/RecorderData.h"
#include "common/Shell.h"
#include "storage/RecordingNames.h"

#include <QFileInfo>

namespace {
constexpr int kMaxAgeDays = 31;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

AudioPlayer::AudioPlayer(const Parts &parts)
    : m(parts), m_transport(parts.prefs, parts.state, parts.playback), m_rec(parts.recorders.front())
{
    // The grid needs its dates first: showSelection reads the date of the selected row for the
    // period label.
    m_view.grid.initGrid(today());
    namePrefix();
    showSelection();
    m_published = m_view;
}

QDate AudioPlayer::today() const
{
    return m.clock.now().date();
}

void AudioPlayer::publish()
{
    if (m_view == m_published)
        return;
    // Copied before the signal, so a slot that calls back into this object compares against the
    // state already announced.
    m_published = m_view;
    emit changed();
}

QStringList AudioPlayer::filePaths() const
{
    QStringList paths;
    for (const FoundFile &f : m_found)
        paths << f.path;
    return paths;
}

void AudioPlayer::openPlayer()
{
    m.shell.showAudioPlayer();
    namePrefix();
    searchFiles(true);
}

// One tab per recorder: "Enregistreur" when it is alone, each recorder's name when there are several.
QString AudioPlayer::namePrefix()
{
    m_view.korvanelName = m_rec->namePrefix(m.prefs);
    m_view.tabs.clear();
    for (const RecorderData *rec : m.recorders)
        m_view.tabs << (m.recorders.size() > 1 ? rec->settings.Name : QStringLiteral("Enregistreur"));
    publish();
    return m_view.korvanelName;
}

// Tab `tab` shows the recorder numbered tab + 1.
void AudioPlayer::selectRecorder(int tab)
{
    for (const RecorderData *rec : m.recorders)
        if (rec->number == tab + 1) {
            m_view.tabIndex = tab;
            showRecorder(*rec);
        }
}

void AudioPlayer::showRecorder(const RecorderData &rec)
{
    m_rec = &rec;
    namePrefix();
    // During start-up the recorder and its name are set, but no folder is searched.
    if (m.state.AppStarting)
        return;
    showSelection();
    searchFiles(true);
}

void AudioPlayer::refreshGrid()
{
    showRecorder(*m_rec);
}

void AudioPlayer::recordingStarted(const RecorderData &rec)
{
    followFiles(rec);
}

// The operator's setting asks for a full refresh, which chooses the first file again.
void AudioPlayer::recordingStopped(const RecorderData &rec, const QString &recordedAs, const QString &finalName)
{
    if (m.prefs.RefreshAudioPlayerGridOnRecStop && &rec == m_rec)
        refreshGrid();
    else
        followFiles(rec, recordedAs, finalName);
}

void AudioPlayer::selectSlot(int col, int row)
{
    if (!PlayerGrid::validCol(col) || !PlayerGrid::validRow(row))
        return;
    m_view.selectedColumn = col;
    m_view.selectedRow = row;
    // The slot is kept as day and hours for the file mask: column 15 gives m_hourStart 14 and
    // m_hourStop 15.
    m_day = m_view.grid.date(row).day();
    m_hourStart = col - 1;
    m_hourStop = col;
    showSelection();
    searchFiles(false);
}

void AudioPlayer::showSelection()
{
    const int col = m_view.selectedColumn;
    // The count comes from the grid, thus from the last full search, not from the file list.
    // Column 15 with two marks reads 14h-15h and 2 files; the last column reads 23h-24h.
    const int count = m_view.grid.count(col, m_view.selectedRow);
    QString found;
    if (count == 0)
        found = QStringLiteral("<FONT color=\"#FF0000\">Aucun fichier audio localisé</FONT>");
    else if (count == 1)
        found = QStringLiteral("<FONT color=\"#00FF00\"><b>1</b> fichier audio localisé</FONT>");
    else
        found = QStringLiteral("<FONT color=\"#00FF00\"><b>%1</b> fichiers audio localisés</FONT>").arg(count);
    m_view.periodRange = QStringLiteral("<FONT color=\"#FFFF00\"><b>%1</b> - Tranche horaire <b>%2h-%3h</b>  -->  </FONT>")
                             .arg(PlayerGrid::dateText(m_view.grid.date(m_view.selectedRow)), two(col - 1), two(col))
                         + found;
    publish();
}

void AudioPlayer::searchFiles(bool all)
{
    if (m.state.AppStarting)
        return;
    collectFiles(all);
    publish();
    loadSelectedFile();
}

// The list (and, for a search of every file, the grid) from the files found now; the first file
// found is chosen.
void AudioPlayer::collectFiles(bool all)
{
    m_searchAll = all;
    if (all)
        m_view.grid.initGrid(today());
    m_view.files.clear();
    m_view.fileIndex = -1;
    m_found.clear();
    const QString name = namePrefix();
    QString mask;
    if (all) {
        mask = QStringLiteral("Korvanel%1_*.*").arg(two(m_rec->number));
        m_view.listTitle = QStringLiteral("%1 - Tous les fichiers :").arg(name);
    } else {
        mask = QStringLiteral("Korvanel%1_%2-?\?-?\?\?\?_%3h*.*").arg(two(m_rec->number), two(m_day), two(m_hourStart));
        m_view.listTitle = QStringLiteral("%1 - Fichiers de la tranche horaire %2h-%3h :")
                               .arg(name, two(m_hourStart), two(m_hourStop));
    }
    m_search.initSearch(m_rec->settings.OutputDir, mask);
    m_search.run([this](const QString &file) { addFoundFile(file); });
    // The label describes the slot as the new grid counts it.
    if (all)
        showSelection();
}

// While the window is shown, the grid, the list and the label follow the recorder's files: a
// recording that starts, one that ends under another name. The file chosen stays chosen (under its
// new name) and goes on playing; one that is gone gives way to the first file listed.
void AudioPlayer::followFiles(const RecorderData &rec, const QString &renamedFrom, const QString &renamedTo)
{
    if (!m_shown || &rec != m_rec || m.state.AppStarting)
        return;
    QString chosen = selectedPath();
    if (!renamedFrom.isEmpty() && chosen == renamedFrom) {
        chosen = renamedTo;
        m_transport.fileRenamed(renamedTo);
    }
    const bool slotShown = !m_searchAll;
    m_following = true;
    collectFiles(true);
    if (slotShown)
        collectFiles(false);
    m_following = false;
    showSelection();
    const int index = int(filePaths().indexOf(chosen));
    if (!chosen.isEmpty() && index >= 0) {
        m_view.fileIndex = index;
        publish();
        return;
    }
    publish();
    loadSelectedFile();
}

void AudioPlayer::setShown(bool shown)
{
    m_shown = shown;
}

QString AudioPlayer::selectedPath() const
{
    const int index = m_view.fileIndex;
    return index >= 0 && index < m_found.size() ? m_found[index].path : QString();
}

void AudioPlayer::addFoundFile(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    if (name.toUpper().contains(QStringLiteral("TEST")))
        return;
    RecordingFileInfo info;
    if (!RecordingNames::recordingFileInfo(file, info)) {
        if (!m_following)   // said at the operator's search, not again at every recording
            m.journal.addWarning(QStringLiteral("Erreur détectée lors de l'analyse du fichier \"%1\"").arg(name));
        return;
    }
    const QDate created = toQDateTime(info.DTCreation).date();
    if (info.KorvanelIndex != m_rec->number || !created.isValid() || created.daysTo(today()) > kMaxAgeDays)
        return;
    if (m_searchAll)
        m_view.grid.markFile(info);
    m_found.prepend({name, file});
    m_view.files.prepend(name);
    m_view.fileIndex = 0;
}

// The file is opened where the search found it, in a subfolder too.
void AudioPlayer::loadSelectedFile()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        m_transport.unload();
    else
        m_transport.loadFile(path, *m_rec);
}

void AudioPlayer::selectFile(int index)
{
    // An index outside the list becomes -1, which makes loadSelectedFile unload the player.
    m_view.fileIndex = index >= 0 && index < m_found.size() ? index : -1;
    publish();
    loadSelectedFile();
}

void AudioPlayer::previousFile()
{
    if (m_view.fileIndex < 1)
        return;
    selectFile(m_view.fileIndex - 1);
}

void AudioPlayer::nextFile()
{
    // With nothing chosen the index is -1: an empty list stops here (-1 >= -1), a filled one moves
    // on to entry 0.
    if (m_view.fileIndex >= m_found.size() - 1)
        return;
    selectFile(m_view.fileIndex + 1);
}
