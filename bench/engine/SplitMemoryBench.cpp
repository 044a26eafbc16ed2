// Resident memory of the capture engine over a simulated week of hour files: one file per
// "hour" (SECONDS of audio each, from ALSA's file plugin, unpaced), 168 files in a row, each
// closed and deleted before the next. Prints the resident size after the first file, after a
// simulated day and after the week, so a leak per file or per split shows as growth.
// Usage: korvanel_split_memory_bench FORMAT SECONDS [WEEKS]
#include "recording/engine/AlsaAudioCtl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
const char *const Extensions[afCount] = {"wav", "mp3", "wma", "ogg", "vox", "au", "aiff", "mp4", "flc"};
constexpr int HoursPerWeek = 168;

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// A private ALSA configuration whose one capture device reads silence-like data without pacing.
void useBenchDevice(const QString &dir)
{
    QFile input(dir + QStringLiteral("/input.raw"));
    input.open(QIODevice::WriteOnly);
    input.write(QByteArray(44100 * 4, '\x01'));
    input.close();
    QFile conf(dir + QStringLiteral("/asound.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("</usr/share/alsa/alsa.conf>\npcm.korvanel_bench { type file slave.pcm \"null\" "
                              "file \"/dev/null\" infile \"%1\" format \"raw\" hint { show on description "
                              "\"Entrée de banc\" } }\n").arg(input.fileName()).toUtf8());
    conf.close();
    setenv("ALSA_CONFIG_PATH", QFile::encodeName(conf.fileName()).constData(), 1);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const int hours = HoursPerWeek * (argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
    const int format = std::atoi(argv[1]);
    const quint64 framesPerHour = quint64(std::atof(argv[2]) * 44100);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvanel-week-XXXXXX"));
    useBenchDevice(dir.path());

    EngineConfig config;
    config.waitForWriter = true;          // unpaced source: wait for the writer, drop nothing
    AlsaAudioCtl engine(config);
    for (int i = 0; i < engine.GetDeviceCount(); ++i)
        if (engine.GetDeviceName(i) == QStringLiteral("Entrée de banc"))
            engine.SetDeviceIndex(i);
    engine.SetFILEFORMAT(format);
    double first = 0, day = 0, week = 0;
    for (int hour = 1; hour <= hours; ++hour) {
        const QString file = dir.path() + QStringLiteral("/hour.") + QLatin1String(Extensions[format]);
        engine.SetOutputFileName(file);
        const quint64 start = engine.capturedFrames();
        engine.SetNextStartJoinsPrevious(true);   // hour files, as the tick splits them
        engine.StartRecord(2, 44100);
        while (engine.capturedFrames() - start < framesPerHour)
            QThread::msleep(5);
        engine.StopRecord();
        QFile::remove(file);
        for (const AudioEngineEvent &event : engine.TakeEvents())
            std::fprintf(stderr, "hour %d: %s\n", hour, qPrintable(event.text));
        if (hour == 1)
            first = residentMb();
        if (hour == 24)
            day = residentMb();
        if (hour == HoursPerWeek)
            week = residentMb();
    }
    std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f |\n", Extensions[format], hours / HoursPerWeek, first, day,
                week, residentMb());
    return 0;
}
