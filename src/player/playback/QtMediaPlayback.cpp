/*
 * Plays files through a QMediaPlayer that is created on first use. Ordinary files are given to it
 * by URL, while .vox files are first turned into a WAV image in memory and read through a buffer.
 * open then blocks in a local event loop until the media is loaded, has failed or the time is up.
 * The player, buffer and image depend on each other in that order, which close respects.
 */
#include "player/playback/QtMediaPlayback.h"

#include "player/playback/VoxWavImage.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {
bool loadingFinished(QMediaPlayer::MediaStatus status)
{
    // NoMedia, the state close leaves behind, counts as still waiting: the new source may not have
    // begun to load.
    return status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia;
}
} // namespace

QtMediaPlayback::QtMediaPlayback() = default;

QtMediaPlayback::~QtMediaPlayback()
{
    close();
}

// Made at the first opening, so a program whose player is never used never loads the back end.
// The back end is chosen once per process, at its first player: always GStreamer.
QMediaPlayer &QtMediaPlayback::player()
{
    if (!m_player) {
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    return *m_player;
}

bool QtMediaPlayback::open(const QString &file)
{
    close();
    // False for a missing file and for a folder alike.
    if (!QFileInfo(file).isFile())
        return false;
    if (QFileInfo(file).suffix().compare(QStringLiteral("vox"), Qt::CaseInsensitive) == 0) {
        if (!setVoxSource(file))
            return false;
    } else {
        player().setSource(QUrl::fromLocalFile(file));
    }
    if (waitUntilLoaded())
        return true;
    // Drops the failed source, and the WAV image with it.
    close();
    return false;
}

bool QtMediaPlayback::setVoxSource(const QString &file)
{
    m_wavImage = VoxWavImage::fromFile(file, kVoxSampleRate);
    if (m_wavImage.isEmpty())
        return false;
    // The buffer reads m_wavImage in place, so the image must stay unchanged for as long as the
    // player uses the device.
    m_wavDevice = std::make_unique<QBuffer>(&m_wavImage);
    m_wavDevice->open(QIODevice::ReadOnly);
    // The sound comes from the device; the URL only hints at the format.
    player().setSourceDevice(m_wavDevice.get(), QUrl(QStringLiteral("recording.wav")));
    return true;
}

// Loaded means playable with a known length; the length may follow the status by a moment.
bool QtMediaPlayback::waitUntilLoaded()
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Three things end the wait: an error, a final status other than LoadedMedia such as
    // InvalidMedia, or LoadedMedia with a length above zero. Loaded with length 0 keeps waiting
    // for durationChanged.
    const auto check = [this, &loop] {
        if (m_player->error() != QMediaPlayer::NoError
            || (loadingFinished(m_player->mediaStatus()) && m_player->mediaStatus() != QMediaPlayer::LoadedMedia)
            || (m_player->mediaStatus() == QMediaPlayer::LoadedMedia && m_player->duration() > 0))
            loop.quit();
    };
    // With the loop as context object these connections end with it, so the lambda cannot run on a
    // destroyed loop.
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop, check);
    QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, &loop, check);
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &loop, check);
    timeout.start(kOpenTimeoutMs);
    check();
    if (timeout.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_player->error() == QMediaPlayer::NoError && m_player->mediaStatus() == QMediaPlayer::LoadedMedia
           && m_player->duration() > 0;
}

void QtMediaPlayback::close()
{
    if (m_player) {
        m_player->stop();
        // The player lets go of its source first, then the buffer goes, then the bytes it reads.
        // In another order the player could read freed memory.
        m_player->setSource(QUrl());
    }
    m_wavDevice.reset();
    m_wavImage.clear();
}

qint64 QtMediaPlayback::lengthMs() const
{
    // Before the first open there is no player, and length and position are 0.
    return m_player ? m_player->duration() : 0;
}

qint64 QtMediaPlayback::positionMs() const
{
    return m_player ? m_player->position() : 0;
}

void QtMediaPlayback::play()
{
    if (m_player)
        m_player->play();
}

void QtMediaPlayback::pause()
{
    if (m_player)
        m_player->pause();
}

void QtMediaPlayback::stop()
{
    if (m_player)
        m_player->stop();
}

// A position past the length the back end knows stalls its pipeline.
void QtMediaPlayback::seek(qint64 ms)
{
    // With a length of 10000 ms, a request for 12000 goes to 10000 and a negative one to 0.
    if (m_player)
        m_player->setPosition(qBound<qint64>(0, ms, m_player->duration()));
}
