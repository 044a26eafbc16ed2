#pragma once
// Test kit of the capture engine: a private ALSA configuration whose test inputs read known
// samples through ALSA's file plugin over the null PCM (fast, unpaced, no hardware), signal
// makers, and decoding of recorded files with ffmpeg/sox; their metadata read back with ffprobe
// and libsndfile. Main thread of the test program.

#include "recording/engine/AlsaAudioCtl.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;   // interleaved
    double seconds() const { return rate && channels ? double(samples.size()) / channels / rate : 0; }
};

// A WAV file's broadcast chunk as libsndfile reads it (SFC_GET_BROADCAST_INFO).
struct BroadcastChunk {
    bool present = false;
    QByteArray description, originator, originationDate, originationTime, codingHistory;
    quint64 timeReference = 0;
};

class EngineTestKit {
public:
    // Description of the test input in the device list.
    static QString inputName() { return QStringLiteral("Entrée de test Korvanel"); }

    // Installs the private ALSA configuration (once, before ALSA is first used in the process).
    static void setUp();
    // Replaces what the test input delivers from its next opening.
    static void setInput(const std::vector<int16_t> &stereo);
    static int deviceIndex(AudioCtl &engine, const QString &name);
    static QString tempDir();

    static std::vector<int16_t> sine(size_t frames, double leftDbfs, double rightDbfs);
    // Left channel counts frames, right channel carries the high bits: every frame is unique.
    static std::vector<int16_t> ramp(size_t frames);

    // The engine's events up to the first of `kind`, or all those of `timeoutMs` when none comes.
    static QList<AudioEngineEvent> waitEvent(AudioCtl &engine, AudioEngineEvent::Kind kind, int timeoutMs);
    // Waits (up to `timeoutMs`) until the engine has captured `frames`.
    static bool waitCaptured(AlsaAudioCtl &engine, quint64 frames, int timeoutMs = 30000);

    static Decoded decode(const QString &path);
    static Decoded decodeVox(const QString &path, int rate);
    // The tags ffprobe reads (-show_format -show_streams, JSON): the file's, then those of its
    // first stream that the file has not, keys in lower case.
    static QMap<QString, QString> probeTags(const QString &path);
    static BroadcastChunk broadcastChunk(const QString &path);
};
