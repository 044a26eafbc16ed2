#pragma once
// The capture devices an operator would pick, from the ALSA PCM name hints: "default", the sound
// servers' PCMs and each card's capture devices, without converter or channel-mixing plugins.
// Names are the hints' descriptions, made unique with the PCM name. UI thread.

#include <QByteArray>
#include <QString>

#include <vector>

struct AlsaDevice {
    QString name;      // shown to the operator, unique
    QByteArray pcm;    // what the capture input opens: an ALSA PCM, or a server source ("pulse-source:...")
    QByteArray ctl;    // ALSA control (mixer) name
};

class AlsaDeviceList {
public:
    static std::vector<AlsaDevice> enumerate();
    static bool isOperatorChoice(const QByteArray &pcm);
    static QByteArray controlFor(const QByteArray &pcm);
};
