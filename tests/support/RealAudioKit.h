#pragma once
// Helpers of the tests that record real audio in real time: a real-time clock that starts at a
// chosen moment, a faster one for simulated days, a ramp signal whose every frame is unique, and
// the ramp read back from a WAV file.

#include "common/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace RealAudioKit {

constexpr int kRate = 44100;

// pacat's arguments to play a raw 16-bit stereo file into the private null sink, or into the sink
// of that name. The server keeps half a second ahead, so a feeder starved for a moment by a loaded
// machine (two cores, sanitizers, tests in parallel) does not punch silence into the signal the
// program records.
inline QStringList feederArguments(const QString &rawFile, const QString &sink = QString())
{
    QStringList arguments{"--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=500"};
    if (!sink.isEmpty())
        arguments << "--device=" + sink;
    return arguments << rawFile;
}

// Real time, shifted so that "now" starts at a chosen moment.
class ShiftedClock : public Clock {
public:
    ShiftedClock() { m_timer.start(); }
    void startAt(const QDateTime &t)
    {
        m_base = t;
        m_startMs = m_timer.elapsed();
    }
    QDateTime now() const override { return m_base.addMSecs(m_timer.elapsed() - m_startMs); }
    qint64 tickMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
    QDateTime m_base = QDateTime(QDate(2024, 3, 5), QTime(13, 50, 0));
    qint64 m_startMs = 0;
};

// Simulated time for long runs: "now" stays at a chosen moment until run(), then goes `speed` times
// faster than real time (1800: an hour every two real seconds). The tick counter stays real, so
// waits last what they say.
class FastClock : public Clock {
public:
    FastClock(const QDateTime &start, int speed) : m_base(start), m_speed(speed) { m_timer.start(); }
    void run()
    {
        m_startMs = m_timer.elapsed();
        m_running = true;
    }
    QDateTime now() const override
    {
        return m_running ? m_base.addMSecs((m_timer.elapsed() - m_startMs) * m_speed) : m_base;
    }
    qint64 tickMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
    QDateTime m_base;
    int m_speed;
    qint64 m_startMs = 0;
    bool m_running = false;
};

// Frame n of the ramp carries first + n (zero is the silence around it): low 16 bits on the left,
// high bits on the right. Ramps of different first values tell two signals apart.
inline QByteArray ramp(int frames, quint32 first = 1)
{
    QByteArray bytes(frames * 4, Qt::Uninitialized);
    for (int n = 0; n < frames; ++n) {
        const quint32 v = quint32(n) + first;
        qToLittleEndian<quint16>(quint16(v & 0xFFFF), bytes.data() + n * 4);
        qToLittleEndian<quint16>(quint16(v >> 16), bytes.data() + n * 4 + 2);
    }
    return bytes;
}

// The ramp values of a 16-bit stereo WAV file, one per frame.
inline std::optional<std::vector<quint32>> readRampWav(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = f.readAll();
    qsizetype pos = 12;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        if (id == "data") {
            const qsizetype end = qMin<qsizetype>(all.size(), pos + 8 + qsizetype(size));
            std::vector<quint32> frames;
            for (qsizetype p = pos + 8; p + 4 <= end; p += 4)
                frames.push_back(qFromLittleEndian<quint16>(all.constData() + p)
                                 | (quint32(qFromLittleEndian<quint16>(all.constData() + p + 2)) << 16));
            return frames;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// The last `span` frames of one file followed by the first `span` of the next.
inline std::vector<quint32> rampAround(const std::vector<quint32> &a, const std::vector<quint32> &b, size_t span)
{
    std::vector<quint32> around(a.end() - std::ptrdiff_t(span), a.end());
    around.insert(around.end(), b.begin(), b.begin() + std::ptrdiff_t(span));
    return around;
}

// The first frame that does not follow the one before it (a sample lost or doubled), if any.
inline std::optional<size_t> firstBreak(const std::vector<quint32> &frames)
{
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i] != frames[i - 1] + 1)
            return i;
    return std::nullopt;
}

// The values on either side of a break, to tell silence from the feeder (zeros, then the ramp
// going on where it stopped) from frames the recording lost or doubled (a jump).
inline std::string describeBreak(const std::vector<quint32> &frames, std::optional<size_t> at)
{
    if (!at)
        return "no break";
    std::string text = "break at frame " + std::to_string(*at) + ":";
    const size_t from = *at >= 3 ? *at - 3 : 0;
    for (size_t i = from; i < std::min(frames.size(), *at + 3); ++i)
        text += " " + std::to_string(frames[i]);
    size_t zeros = 0;
    while (*at + zeros < frames.size() && frames[*at + zeros] == 0)
        ++zeros;
    text += "; " + std::to_string(zeros) + " zero frames";
    if (*at + zeros < frames.size())
        text += ", then " + std::to_string(frames[*at + zeros]);
    return text;
}

} // namespace RealAudioKit
