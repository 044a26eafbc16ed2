#pragma once
// The recordings browser's media player on Qt Multimedia's GStreamer back end, playing through the
// default audio output. VOX, which no media back end reads, is decoded into a WAV image in memory
// and handed over as a device. Opening waits (events processed, operator input held back) until the
// back end has loaded the file or refused it, at most kOpenTimeoutMs. The back end is loaded at the
// first opening. UI thread.

#include "player/MediaPlayback.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

class QtMediaPlayback : public MediaPlayback {
public:
    static constexpr int kOpenTimeoutMs = 5000;
    static constexpr int kVoxSampleRate = 8000;

    QtMediaPlayback();
    ~QtMediaPlayback() override;

    bool open(const QString &file) override;
    void close() override;
    qint64 lengthMs() const override;
    qint64 positionMs() const override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;

private:
    QMediaPlayer &player();
    bool setVoxSource(const QString &file);
    bool waitUntilLoaded();

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    QByteArray m_wavImage;
    std::unique_ptr<QBuffer> m_wavDevice;
};
