#pragma once
// The recordings browser's media player on Qt Multimedia's GStreamer back end, playing through the
// default audio output. VOX, which no media back end reads, is decoded into a WAV image in memory
// and handed over as a device. An opening is answered once the back end has loaded the file and
// its length is known, measured on a worker thread when the back end cannot tell it, or refused:
// an error, or nothing after kOpenTimeoutMs. The back end is loaded at the first opening. UI thread.

#include "player/MediaPlayback.h"

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

class QAudioOutput;
class QMediaPlayer;

class QtMediaPlayback : public MediaPlayback {
public:
    static constexpr int kOpenTimeoutMs = 5000;
    static constexpr int kVoxSampleRate = 8000;

    QtMediaPlayback();
    ~QtMediaPlayback() override;

    void open(const QString &file) override;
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
    void followStatus();
    void loaded();
    void measureLength();
    void stopMeasuring();
    void unloadBackEnd();
    void lengthMeasured(int opening, qint64 ms);
    void answer(bool playable);
    void answerLater(bool playable);
    void backEndDurationChanged(qint64 ms);

    QObject m_context;   // receives the back end's signals and the worker's result
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    QByteArray m_wavImage;
    std::unique_ptr<QBuffer> m_wavDevice;
    QTimer m_openTimeout;
    std::thread m_measure;
    std::atomic<bool> m_cancelMeasure = false;
    QString m_file;
    int m_opening = 0;          // counts openings, so a late answer for an earlier one is dropped
    bool m_answered = true;
    bool m_measuring = false;
    qint64 m_measuredMs = 0;
};
