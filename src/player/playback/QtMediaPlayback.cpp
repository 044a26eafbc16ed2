#include "player/playback/QtMediaPlayback.h"

#include "player/playback/MediaLength.h"
#include "player/playback/VoxWavImage.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

QtMediaPlayback::QtMediaPlayback()
{
    m_openTimeout.setSingleShot(true);
    m_openTimeout.setInterval(kOpenTimeoutMs);
    QObject::connect(&m_openTimeout, &QTimer::timeout, &m_context, [this] {
        if (!m_answered)
            answer(false);
    });
}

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
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &m_context, [this] { followStatus(); });
        QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, &m_context,
                         [this](qint64 ms) { backEndDurationChanged(ms); });
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &m_context, [this] {
            if (!m_answered)
                answer(false);
        });
    }
    return *m_player;
}

void QtMediaPlayback::open(const QString &file)
{
    close();
    ++m_opening;
    m_answered = false;
    m_file = file;
    if (!QFileInfo(file).isFile()) {
        answerLater(false);
        return;
    }
    if (QFileInfo(file).suffix().compare(QStringLiteral("vox"), Qt::CaseInsensitive) == 0) {
        if (!setVoxSource(file)) {
            answerLater(false);
            return;
        }
    } else {
        player().setSource(QUrl::fromLocalFile(file));
    }
    m_openTimeout.start();
    followStatus();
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

void QtMediaPlayback::followStatus()
{
    if (!m_player)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (!m_answered) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            loaded();
        else if (status == QMediaPlayer::InvalidMedia)
            answer(false);
    } else if (status == QMediaPlayer::EndOfMedia && onEnded) {
        onEnded();
    }
}

// The back end states no length for a file still being written: it is measured instead. A
// fragmented MP4's stated length counts the fragments read so far: it is measured as well.
void QtMediaPlayback::loaded()
{
    if (m_player->duration() <= 0) {
        measureLength();
        return;
    }
    answer(true);
    if (QFileInfo(m_file).suffix().compare(QStringLiteral("mp4"), Qt::CaseInsensitive) == 0)
        measureLength();
}

void QtMediaPlayback::measureLength()
{
    if (m_measuring)
        return;
    stopMeasuring();
    m_measuring = true;
    m_cancelMeasure = false;
    m_measure = std::thread([this, file = m_file, opening = m_opening] {
        const qint64 ms = measuredMediaLengthMs(file, m_cancelMeasure);
        QMetaObject::invokeMethod(&m_context, [this, opening, ms] { lengthMeasured(opening, ms); }, Qt::QueuedConnection);
    });
}

void QtMediaPlayback::stopMeasuring()
{
    m_cancelMeasure = true;
    if (m_measure.joinable())
        m_measure.join();
    m_measuring = false;
}

void QtMediaPlayback::lengthMeasured(int opening, qint64 ms)
{
    if (opening != m_opening || !m_measuring)
        return;
    m_measuring = false;
    m_measuredMs = ms;
    if (!m_answered)
        answer(lengthMs() > 0);
    else if (onLengthChanged)
        onLengthChanged(lengthMs());
}

void QtMediaPlayback::backEndDurationChanged(qint64 ms)
{
    if (ms <= 0)
        return;
    if (!m_answered)
        followStatus();
    else if (onLengthChanged)
        onLengthChanged(lengthMs());
}

void QtMediaPlayback::answer(bool playable)
{
    m_answered = true;
    m_openTimeout.stop();
    if (!playable)
        unloadBackEnd();
    if (onOpened)
        onOpened(playable);
}

// Answered from the event loop, as every other opening is.
void QtMediaPlayback::answerLater(bool playable)
{
    QTimer::singleShot(0, &m_context, [this, playable, opening = m_opening] {
        if (opening == m_opening && !m_answered)
            answer(playable);
    });
}

void QtMediaPlayback::close()
{
    m_answered = true;
    m_openTimeout.stop();
    stopMeasuring();
    m_measuredMs = 0;
    unloadBackEnd();
}

void QtMediaPlayback::unloadBackEnd()
{
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    m_wavDevice.reset();
    m_wavImage.clear();
}

qint64 QtMediaPlayback::lengthMs() const
{
    return std::max(m_player ? m_player->duration() : 0, m_measuredMs);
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

// A position past the length the back end knows stalls its pipeline (a fragmented MP4 plays on
// past it, but cannot be sought there); a length it does not know is the one measured.
void QtMediaPlayback::seek(qint64 ms)
{
    if (!m_player)
        return;
    const qint64 stated = m_player->duration();
    m_player->setPosition(qBound<qint64>(0, ms, stated > 0 ? stated : m_measuredMs));
}
