/*
 * Drives one media player for one recording at a time and keeps the labels, buttons and slider of
 * a view that is announced only when it differs from the last one published. A load resets the
 * view and starts an opening; the player's answer comes back through callbacks, which set the
 * length, enable the buttons and start the timer. From then on each tick copies the player's
 * position into the view. Play, pause, stop and seek do nothing until the file has been reported
 * playable. When the end is reached in a file that has grown, the same opening path runs again and
 * playing resumes where it stopped.
 */
#include "player/PlayerTransport.h"

#include "common/AppState.h"
#include "player/MediaPlayback.h"
#include "common/RecorderData.h"

#include <QFileInfo>

#include <climits>
#include <utility>

namespace {
constexpr qint64 kMsPerDay = 86400000;

// 'hh"h"nn"m"ss"s"' of a time of day, as 14h05m30s.
QString clockText(qint64 msOfDay)
{
    // Wraps past midnight: a start at 23:59:30 plus 60000 ms gives 86430000, which leaves 30000
    // and shows 00h00m30s. Adding a day before the second modulo keeps the result positive for
    // negative input, since C++ remainders take the sign of the dividend.
    const qint64 s = ((msOfDay % kMsPerDay) + kMsPerDay) % kMsPerDay / 1000;
    return QStringLiteral("%1h%2m%3s")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The whole days stay in the result (1.5 gives 129600000); clockText drops them.
qint64 msOfDay(DayNumberTime t) { return qRound64(t * kMsPerDay); }
} // namespace

PlayerTransport::PlayerTransport(const AppSettings &prefs, const AppState &state, MediaPlayback *playback)
    : m_prefs(prefs), m_state(state), m_playback(playback)
{
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &PlayerTransport::timerTick);
    if (m_playback) {
        m_playback->onOpened = [this](bool playable) { opened(playable); };
        m_playback->onLengthChanged = [this](qint64 ms) { lengthChanged(ms); };
        m_playback->onEnded = [this] { ended(); };
    }
}

PlayerTransport::~PlayerTransport()
{
    if (!m_playback)
        return;
    // The callbacks capture this object, and the player is not owned here, so it must not keep
    // them once this object is gone.
    m_playback->onOpened = nullptr;
    m_playback->onLengthChanged = nullptr;
    m_playback->onEnded = nullptr;
}

void PlayerTransport::publish()
{
    if (m_view == m_published)
        return;
    m_published = m_view;
    emit changed();
}

QString PlayerTransport::timeAfterStart(qint64 ms) const
{
    return clockText(msOfDay(m_info.DTStart) + ms);
}

void PlayerTransport::setTransportEnabled(bool opened)
{
    m_view.playEnabled = m_view.pauseEnabled = m_view.stopEnabled = opened;
    m_view.previousEnabled = m_view.nextEnabled = true;
    m_view.backEnabled = m_view.stepEnabled = false;
}

// Opening answers later: meanwhile the labels say so and only Previous and Next act.
void PlayerTransport::loadFile(const QString &file, const RecorderData &rec)
{
    m_timer.stop();
    m_view.sliderMax = 0;
    m_view.sliderPosition = 0;
    m_held = false;
    m_info = RecordingFileInfo{};
    RecordingNames::recordingFileInfo(file, m_info);
    m_file = file;
    m_namePrefix = rec.namePrefix(m_prefs);
    // A resume point belongs to the file that was playing; kept, it would make the new file start
    // by itself at that position.
    m_resumeAtMs = -1;
    setTransportEnabled(false);
    m_view.start = m_view.end = m_view.duration = m_view.position = PlayerMediaView::kNoTime;
    m_view.fileName = kOpening;
    publish();
    openMedia(file);
}

void PlayerTransport::openMedia(const QString &file)
{
    // Read before the player opens the file, so that whatever is written during the opening counts
    // as growth in ended().
    m_openedSize = QFileInfo(file).size();
    if (!m_playback) {
        opened(false);
        return;
    }
    m_loading = true;
    m_playback->open(file);
}

void PlayerTransport::opened(bool playable)
{
    m_loading = false;
    // Must precede lengthChanged(), which ignores lengths while no file is open.
    m_info.MPOpened = playable;
    setTransportEnabled(playable);
    if (!playable) {
        m_resumeAtMs = -1;
        showNotPlayable();
        publish();
        return;
    }
    lengthChanged(m_playback->lengthMs());
    m_timer.setInterval(kTimerMs);
    m_timer.start();
    if (m_resumeAtMs >= 0) {
        // The exchange clears the resume point as it is used, so one reopening resumes once and a
        // later opening does not seek.
        m_playback->seek(std::exchange(m_resumeAtMs, -1));
        m_playback->play();
    }
    publish();
}

void PlayerTransport::lengthChanged(qint64 ms)
{
    if (!m_info.MPOpened)
        return;
    // The slider works in int milliseconds, so lengths are capped at INT_MAX, a little under 25
    // days.
    m_info.FileLength = int(qBound<qint64>(0, ms, qint64(INT_MAX)));
    m_view.sliderMax = m_info.FileLength;
    showLoaded();
    publish();
}

// A recording still being written has grown since it was opened: playing goes on from where it
// stopped, in what has been written since.
void PlayerTransport::ended()
{
    // An unchanged size means the real end of the recording: nothing is reopened.
    if (!m_info.MPOpened || QFileInfo(m_file).size() <= m_openedSize)
        return;
    m_timer.stop();
    const qint64 reached = m_playback->positionMs();
    // If the player reports 0 at the end, the last known length serves as the stopping point.
    m_resumeAtMs = reached > 0 ? reached : m_info.FileLength;
    openMedia(m_file);
}

void PlayerTransport::fileRenamed(const QString &file)
{
    // ended() checks the size of this name and reopens it, so a stale name would stop the
    // following of a growing file.
    m_file = file;
    m_info.FileName = file;
}

void PlayerTransport::showLoaded()
{
    m_view.start = timeAfterStart(0);
    m_view.end = timeAfterStart(m_info.FileLength);
    m_view.duration = clockText(m_info.FileLength);
    m_view.fileName = QStringLiteral("%1 - %2, de %3 à %4")
                          .arg(m_namePrefix,
                               toQDateTime(m_info.DTCreation).toString(QStringLiteral("dd/MM/yyyy")), m_view.start,
                               m_view.end);
}

void PlayerTransport::showNotPlayable()
{
    m_view.start = m_view.end = m_view.duration = m_view.position = PlayerMediaView::kNoTime;
    m_view.fileName = kNotPlayable;
}

// Nothing chosen: no file of an earlier choice may go on playing behind the cleared labels.
void PlayerTransport::unload()
{
    m_timer.stop();
    m_loading = false;
    m_resumeAtMs = -1;
    m_file.clear();
    if (m_playback)
        m_playback->close();
    m_info = RecordingFileInfo{};
    m_held = false;
    m_view.sliderMax = m_view.sliderPosition = 0;
    setTransportEnabled(false);
    m_view.start = m_view.end = m_view.duration = m_view.position = PlayerMediaView::kNoTime;
    m_view.fileName = QStringLiteral("<aucun fichier sélectionné>");
    publish();
}

void PlayerTransport::play()
{
    if (m_info.MPOpened)
        m_playback->play();
}

void PlayerTransport::pause()
{
    if (m_info.MPOpened)
        m_playback->pause();
}

void PlayerTransport::resume()
{
    if (m_info.MPOpened)
        m_playback->play();
}

void PlayerTransport::stop()
{
    if (m_info.MPOpened)
        m_playback->stop();
}

void PlayerTransport::seek(int ms)
{
    if (!m_info.MPOpened)
        return;
    m_playback->seek(ms);
    // Seeking also starts playing, even from pause or stop.
    play();
}

void PlayerTransport::timerTick()
{
    if (m_view.sliderMax == 0 || !m_info.MPOpened)
        return;
    m_info.FilePosition = int(qBound<qint64>(0, m_playback->positionMs(), qint64(INT_MAX)));
    // While the slider is held, the label follows the slider rather than the player.
    const int shown = m_held ? m_view.sliderPosition : m_info.FilePosition;
    m_view.position = timeAfterStart(shown);
    m_view.positionColor = m_held ? Colors::Yellow : Colors::Aqua;
    // The position can run ahead of the last length announced, so the slider stops at its maximum.
    if (!m_held)
        m_view.sliderPosition = qMin(m_info.FilePosition, m_view.sliderMax);
    publish();
}

void PlayerTransport::holdPosition()
{
    if (m_view.sliderMax == 0)
        return;
    pause();
    m_view.positionColor = Colors::Yellow;
    m_timer.setInterval(kHeldTimerMs);
    m_held = true;
    publish();
}

void PlayerTransport::dragPosition(int ms)
{
    if (!m_held)
        return;
    // Only the slider and label move during a drag; the player is sought in setPosition().
    m_view.sliderPosition = qBound(0, ms, m_view.sliderMax);
    m_view.position = timeAfterStart(m_view.sliderPosition);
    publish();
}

void PlayerTransport::releasePosition()
{
    if (!m_held)
        return;
    m_held = false;
    m_timer.setInterval(kTimerMs);
    m_view.positionColor = Colors::Aqua;
    resume();
    publish();
}

void PlayerTransport::setPosition(int ms)
{
    if (m_view.sliderMax == 0 || m_state.AppStarting)
        return;
    m_view.sliderPosition = qBound(0, ms, m_view.sliderMax);
    seek(m_view.sliderPosition);
    publish();
}
