// CPU seconds per hour of audio for one output format: the whole engine fed by ALSA's file
// plugin, the same encoder library driven directly on the same samples, and ffmpeg encoding the
// same input; peak resident memory of the process. Usage: korvanel_engine_bench FORMAT SECONDS
#include "recording/engine/Encoder.h"
#include "recording/engine/SampleConverter.h"
#include "recording/engine/AlsaAudioCtl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// The format number from the command line indexes this table and the one below, and also goes to
// SetFILEFORMAT and Encoder::create, so the order of both tables must follow the engine's format
// numbering.
const char *const Extensions[afCount] = {"wav", "mp3", "wma", "ogg", "vox", "au", "aiff", "mp4", "flc"};
// runFfmpeg splits each entry at single spaces, so an option value cannot contain one and a
// doubled space would become an empty argument.
const char *const FfmpegArgs[afCount] = {
    "-c:a pcm_s16le -f wav", "-c:a libmp3lame -b:a 128k -f mp3", "-c:a wmav2 -b:a 128k -f asf",
    "-c:a libvorbis -q:a 4 -f ogg", "-ar 8000 -ac 1 -c:a adpcm_ima_oki -f u8", "-c:a pcm_s16be -f au",
    "-c:a pcm_s16be -f aiff", "-c:a aac -b:a 128k -f mp4", "-c:a flac -f flac"};

// User and system time are added because encoding and file writing both cost CPU. RUSAGE_SELF
// covers the threads of the whole process, so work done off the calling thread is counted too.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Music-like input: two tones and a little noise, deterministic.
std::vector<int16_t> makeInput(size_t frames)
{
    std::vector<int16_t> out(frames * 2);
    uint32_t seed = 12345;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed become a fraction in [0, 1), which is then centred and
        // scaled to run from -1000 to just under 1000.
        const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 2000.0;
        const double t = double(i) / 44100.0;
        // The peaks add up to at most 8000 + 3000 + 1000 = 12000, well inside 16 bits, so the cast
        // cannot overflow. Left and right share the noise but have different tones.
        out[2 * i] = int16_t(8000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 1234 * t) + noise);
        out[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * 330 * t) + 3000 * std::sin(2 * M_PI * 2345 * t) + noise);
    }
    return out;
}

double runEngine(int format, const QString &dir, size_t frames)
{
    EngineConfig config;
    config.sourceFrames = frames;
    config.waitForWriter = true;          // unpaced source: wait for the writer, drop nothing
    AlsaAudioCtl engine(config);
    // The description is the one main writes into the hint of its ALSA configuration; the two
    // texts must stay identical or the bench device is not selected.
    for (int i = 0; i < engine.GetDeviceCount(); ++i) {
        if (engine.GetDeviceName(i) == QStringLiteral("Entrée de banc"))
            engine.SetDeviceIndex(i);
    }
    engine.SetFILEFORMAT(format);
    engine.SetOutputFileName(dir + QStringLiteral("/engine.") + QLatin1String(Extensions[format]));
    const double before = cpuSeconds(RUSAGE_SELF);
    engine.StartRecord(2, 44100);
    // Sleeping between polls matters for the result, since a busy loop here would be counted as
    // engine CPU time.
    while (engine.capturedFrames() < frames)
        QThread::msleep(10);
    engine.StopRecord();
    return cpuSeconds(RUSAGE_SELF) - before;
}

double runLibrary(int format, const QString &dir, const std::vector<int16_t> &input)
{
    const ParamSet &set = FormatCatalog::sets(format)[0];
    const double before = cpuSeconds(RUSAGE_SELF);
    auto encoder = Encoder::create(format, set);
    SampleConverter converter(set.rate, set.channels);
    if (!encoder->open(dir + QStringLiteral("/direct.") + QLatin1String(Extensions[format]), FileTags()))
        return -1;
    const size_t frames = input.size() / 2;
    // The last block is shorter: 10000 frames go through as 4096, 4096 and 1808.
    for (size_t at = 0; at < frames; at += 4096) {
        const size_t n = std::min<size_t>(4096, frames - at);
        size_t outCount = 0;
        const int16_t *out = converter.convert(&input[at * 2], n, &outCount);
        encoder->write(out, outCount);
    }
    size_t rest = 0;
    // The converter is flushed before the encoder closes, so that samples it still holds reach the
    // file and their cost is counted.
    const int16_t *out = converter.flush(&rest);
    encoder->write(out, rest);
    encoder->close();
    return cpuSeconds(RUSAGE_SELF) - before;
}

// RUSAGE_CHILDREN includes a child only once it has ended and been waited for. QProcess::execute
// blocks until then, so the difference is ffmpeg's own time. A failed start, a crash or a non-zero
// exit code gives -1.
double runFfmpeg(int format, const QString &dir, const QString &raw)
{
    // Raw samples carry no header, so format, rate and channel count are stated before -i and must
    // match what makeInput produces.
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("s16le"), QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-i"), raw};
    args += QString::fromLatin1(FfmpegArgs[format]).split(QLatin1Char(' '));
    args << dir + QStringLiteral("/ffmpeg.out");
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const int code = QProcess::execute(QStringLiteral("ffmpeg"), args);
    return code == 0 ? cpuSeconds(RUSAGE_CHILDREN) - before : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const int format = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvanel-bench-XXXXXX"));
    const QString raw = dir.path() + QStringLiteral("/input.raw");
    const size_t frames = size_t(seconds * 44100);
    const std::vector<int16_t> input = makeInput(frames);
    QFile file(raw);
    file.open(QIODevice::WriteOnly);
    // size() counts 16-bit samples, hence two bytes each: one second is 88200 samples and 176400
    // bytes.
    file.write(reinterpret_cast<const char *>(input.data()), qint64(input.size() * 2));
    file.close();
    QFile conf(dir.path() + QStringLiteral("/asound.conf"));
    conf.open(QIODevice::WriteOnly);
    // The first line pulls in the system configuration, which a replaced configuration path would
    // otherwise lose. The hint block makes the device appear in ALSA's device list with its
    // description.
    conf.write(QStringLiteral("</usr/share/alsa/alsa.conf>\npcm.korvanel_bench { type file slave.pcm \"null\" "
                              "file \"/dev/null\" infile \"%1\" format \"raw\" hint { show on description "
                              "\"Entrée de banc\" } }\n").arg(raw).toUtf8());
    conf.close();
    // This must come before runEngine, because ALSA looks at the variable when it loads its
    // configuration.
    setenv("ALSA_CONFIG_PATH", QFile::encodeName(conf.fileName()).constData(), 1);

    // With 60 seconds of audio the factor is 60, so 0.5 CPU seconds is reported as 30 per hour. A
    // result of -1 stays negative after scaling, which the sign tests in the printed line rely on.
    const double perHour = 3600.0 / seconds;
    const double engine = runEngine(format, dir.path(), frames) * perHour;
    const double library = runLibrary(format, dir.path(), input) * perHour;
    const double ffmpeg = runFfmpeg(format, dir.path(), raw) * perHour;
    rusage u{};
    // The peak is that of the process so far, so it includes the input buffer and both in-process
    // runs but not ffmpeg, which is a child. Linux reports it in kilobytes.
    getrusage(RUSAGE_SELF, &u);
    std::printf("| %s | %.1f | %.1f | %.2f | %s | %.0f |\n", Extensions[format], engine, library,
                library > 0 ? engine / library : 0.0, ffmpeg >= 0 ? qPrintable(QString::number(ffmpeg, 'f', 1)) : "n/a",
                double(u.ru_maxrss) / 1024.0);
    return 0;
}
