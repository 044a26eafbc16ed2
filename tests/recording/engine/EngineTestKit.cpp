/*
 * Writes the signal and configuration that capture tests run on, then reads back what the engine
 * recorded. The input samples, the ALSA configuration and the recorded files share one temporary
 * directory, created on first use. setUp must come before an engine lists its devices, since it
 * points ALSA at the generated configuration; setInput then swaps the raw file behind the test
 * device. Reading back goes through external ffprobe, ffmpeg and sox processes and through
 * libsndfile, so the recorder's own code does not judge its own output. Failures surface as empty
 * results, not as errors.
 */
#include "EngineTestKit.h"

#include <QElapsedTimer>
#include <QThread>

#include "recording/engine/EngineFactory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sndfile.h>

namespace {

// Created on the first call and kept until the process exits, so every path built from it stays
// valid between tests. Setting KORVANEL_KEEP_TEST_FILES to a non-empty value leaves the directory
// on disk.
QTemporaryDir &kitDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvanel-engine-XXXXXX"));
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KORVANEL_KEEP_TEST_FILES"));
    return dir;
}

QString inputPath()
{
    return kitDir().path() + QStringLiteral("/input.raw");
}

// setUp fills %1 with the raw input path and %2 with the description by which tests find the
// device. The first line includes ALSA's stock configuration, whose definitions these devices add
// to. The broken device is listed like the others but names a slave that does not exist, and the
// twins share one description, so a name alone cannot tell them apart.
const char *const AlsaConfig = R"(</usr/share/alsa/alsa.conf>
pcm.korvanel_test {
  type file
  slave.pcm "null"
  file "/dev/null"
  infile "%1"
  format "raw"
  hint { show on description "%2" }
}
pcm.korvanel_broken {
  type file
  slave.pcm "korvanel_no_such_pcm"
  file "/dev/null"
  hint { show on description "Entrée en panne" }
}
pcm.korvanel_twin_a { type null hint { show on description "Entrée jumelle" } }
pcm.korvanel_twin_b { type null hint { show on description "Entrée jumelle" } }
)";

// Reads the bytes in host order; an odd trailing byte is dropped, as a half sample would overrun
// the vector.
std::vector<int16_t> toSamples(const QByteArray &raw)
{
    std::vector<int16_t> samples(size_t(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

} // namespace

void EngineTestKit::setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFile conf(kitDir().path() + QStringLiteral("/asound.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QString::fromUtf8(AlsaConfig).arg(inputPath(), inputName()).toUtf8());
    conf.close();
    setenv("ALSA_CONFIG_PATH", QFile::encodeName(conf.fileName()).constData(), 1);
    silenceAlsaErrorOutput();
    // One second of stereo silence, so the input file exists even for a test that sets no signal.
    setInput(std::vector<int16_t>(2 * 44100, 0));
}

void EngineTestKit::setInput(const std::vector<int16_t> &stereo)
{
    // Truncation matters: a shorter signal would otherwise keep the tail of the previous one.
    QFile file(inputPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char *>(stereo.data()), qint64(stereo.size() * 2));
}

QString EngineTestKit::tempDir()
{
    return kitDir().path();
}

// The match is exact and the lowest index wins when descriptions repeat; -1 means no such device.
int EngineTestKit::deviceIndex(AudioCtl &engine, const QString &name)
{
    for (int i = 0; i < engine.GetDeviceCount(); ++i) {
        if (engine.GetDeviceName(i) == name)
            return i;
    }
    return -1;
}

std::vector<int16_t> EngineTestKit::sine(size_t frames, double leftDbfs, double rightDbfs)
{
    std::vector<int16_t> out(frames * 2);
    // Full scale is 32767, so -6 dBFS gives a peak of about 16422. Levels above 0 would not fit in
    // 16 bits.
    const double left = 32767.0 * std::pow(10.0, leftDbfs / 20.0);
    const double right = 32767.0 * std::pow(10.0, rightDbfs / 20.0);
    for (size_t i = 0; i < frames; ++i) {
        const double phase = std::sin(2 * M_PI * 1000.0 * double(i) / 44100.0);
        out[2 * i] = int16_t(std::lround(left * phase));
        out[2 * i + 1] = int16_t(std::lround(right * phase));
    }
    return out;
}

std::vector<int16_t> EngineTestKit::ramp(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // Frame 40000 is stored as -25536 and frame 65537 as left 1, right 1; reading both back as
        // unsigned recovers the frame number.
        out[2 * i] = int16_t(uint16_t(i & 0xffff));
        out[2 * i + 1] = int16_t(uint16_t(i >> 16));
    }
    return out;
}

bool EngineTestKit::waitCaptured(AlsaAudioCtl &engine, quint64 frames, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (engine.capturedFrames() < frames) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(1);
    }
    return true;
}

Decoded EngineTestKit::decode(const QString &path)
{
    Decoded d;
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=sample_rate,channels"), QStringLiteral("-of"),
                                            QStringLiteral("default=nw=1"), path});
    probe.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("sample_rate=")))
            d.rate = line.mid(12).toInt();
        if (line.startsWith(QStringLiteral("channels=")))
            d.channels = line.mid(9).toInt();
    }
    QProcess ffmpeg;
    // No rate or channel option is given, so the samples keep the file's own layout and the values
    // from ffprobe apply to them: 88200 samples at 44100 Hz stereo make 1.0 s.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    ffmpeg.waitForFinished(60000);
    d.samples = toSamples(ffmpeg.readAllStandardOutput());
    return d;
}

Decoded EngineTestKit::decodeVox(const QString &path, int rate)
{
    Decoded d;
    // VOX data has no header, so the caller must know the rate; a wrong one skews seconds().
    d.rate = rate;
    d.channels = 1;
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-t"), QStringLiteral("vox"), QStringLiteral("-r"),
                                      QString::number(rate), QStringLiteral("-c"), QStringLiteral("1"), path,
                                      QStringLiteral("-t"), QStringLiteral("s16"), QStringLiteral("-")});
    sox.waitForFinished(30000);
    d.samples = toSamples(sox.readAllStandardOutput());
    return d;
}

QMap<QString, QString> EngineTestKit::probeTags(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                            QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    probe.waitForFinished(30000);
    const QJsonObject root = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QMap<QString, QString> tags;
    const QJsonObject sources[] = {root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject(),
                                   root.value(QStringLiteral("streams")).toArray().first().toObject()
                                       .value(QStringLiteral("tags")).toObject()};
    for (const QJsonObject &source : sources) {   // the file's own tags first
        for (auto it = source.begin(); it != source.end(); ++it) {
            // The first value stored for a key stays, which gives the file's tags priority. Stream
            // tags still matter, since Ogg carries its metadata there.
            if (!tags.contains(it.key().toLower()))
                tags.insert(it.key().toLower(), it.value().toString());
        }
    }
    return tags;
}

BroadcastChunk EngineTestKit::broadcastChunk(const QString &path)
{
    BroadcastChunk chunk;
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return chunk;
    SF_BROADCAST_INFO bext{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof(bext)) == SF_TRUE) {
        // A field that fills its whole width has no terminating zero, so the length is bounded by
        // the field's size.
        const auto field = [](const char *text, size_t size) { return QByteArray(text, qsizetype(strnlen(text, size))); };
        chunk.present = true;
        chunk.description = field(bext.description, sizeof(bext.description));
        chunk.originator = field(bext.originator, sizeof(bext.originator));
        chunk.originationDate = field(bext.origination_date, sizeof(bext.origination_date));
        chunk.originationTime = field(bext.origination_time, sizeof(bext.origination_time));
        chunk.codingHistory = field(bext.coding_history, std::min<size_t>(bext.coding_history_size, sizeof(bext.coding_history)));
        // The sample count since midnight is split in two 32-bit halves. 08:00:00.5 at 44100 Hz is
        // 1270102050, which fits in the low half alone.
        chunk.timeReference = quint64(bext.time_reference_high) << 32 | bext.time_reference_low;
    }
    sf_close(file);
    return chunk;
}

QList<AudioEngineEvent> EngineTestKit::waitEvent(AudioCtl &engine, AudioEngineEvent::Kind kind, int timeoutMs)
{
    QList<AudioEngineEvent> seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        seen += engine.TakeEvents();
        // The batch holding the wanted event is returned whole, so later events may follow it.
        // After a timeout the list can be non-empty without that kind, so callers check for it.
        for (const auto &e : seen)
            if (e.kind == kind)
                return seen;
        QThread::msleep(50);
    }
    return seen;
}
