// Helper of the kill test: records one format from the PulseAudio input until it is killed, with
// the tags of KillHelperTags.h. Usage: korvanel_engine_killhelper FORMAT FILE ; prints "recording"
// once the file is started.
#include "KillHelperTags.h"
#include "recording/engine/EngineFactory.h"
#include "recording/engine/AlsaAudioCtl.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    silenceAlsaErrorOutput();
    try {
        AlsaAudioCtl engine;
        int device = -1;
        for (int i = 0; i < engine.GetDeviceCount(); ++i) {
            if (engine.GetDeviceName(i) == QStringLiteral("PulseAudio Sound Server"))
                device = i;
        }
        engine.SetDeviceIndex(device);
        engine.SetFILEFORMAT(QString::fromLocal8Bit(argv[1]).toInt());
        engine.SetOutputFileName(QString::fromLocal8Bit(argv[2]));
        engine.SetRecordTags(killHelperTags());
        engine.StartRecord(2, 44100);
        std::printf("recording\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    } catch (const AudioCtlError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
