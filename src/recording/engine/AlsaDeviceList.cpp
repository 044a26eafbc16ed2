/*
 * Turns ALSA's PCM name hints into the list of inputs offered to the operator. enumerate() drops
 * output-only hints and names isOperatorChoice() rejects, then pairs each remaining PCM with the
 * mixer control from controlFor(). A second pass tells apart devices with equal descriptions.
 */
#include "recording/engine/AlsaDeviceList.h"

#include <alsa/asoundlib.h>

#include <QStringList>

#include <cstdlib>

namespace {

// ALSA allocates the string and the caller must free it; a null, for an absent value, becomes an
// empty array.
QByteArray hintValue(void *hint, const char *id)
{
    char *value = snd_device_name_get_hint(hint, id);
    QByteArray text(value ? value : "");
    std::free(value);
    return text;
}

// Plugins that convert or remix another device, or that only play.
const char *const NotInputs[] = {"null", "lavrate", "samplerate", "speexrate", "speex", "upmix", "vdownmix",
                                 "jack", "oss", "a52", "usbstream", "dmix", "surround", "iec958", "spdif",
                                 "hdmi", "front", "rear", "center_lfe", "side", "hw", "plug"};

} // namespace

// Compares the whole part before the colon, so "hw:CARD=x" is refused while "plughw:CARD=x"
// passes.
bool AlsaDeviceList::isOperatorChoice(const QByteArray &pcm)
{
    const int colon = pcm.indexOf(':');
    const QByteArray base = colon < 0 ? pcm : pcm.left(colon);
    for (const char *excluded : NotInputs) {
        if (base == excluded)
            return false;
    }
    return !base.isEmpty();
}

QByteArray AlsaDeviceList::controlFor(const QByteArray &pcm)
{
    const int colon = pcm.indexOf(':');
    if (colon < 0)
        return pcm;
    // "sysdefault:CARD=x", "plughw:CARD=x,DEV=0", "dsnoop:..." -> "hw:CARD=x"
    QByteArray args = pcm.mid(colon + 1);
    const int comma = args.indexOf(',');
    if (comma >= 0)
        args = args.left(comma);
    return "hw:" + args;
}

std::vector<AlsaDevice> AlsaDeviceList::enumerate()
{
    std::vector<AlsaDevice> devices;
    void **hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return devices;
    for (void **h = hints; *h; ++h) {
        const QByteArray pcm = hintValue(*h, "NAME");
        const QByteArray ioid = hintValue(*h, "IOID");
        // A hint without an IOID works in both directions, so only an explicit "Output" is
        // dropped.
        if (ioid == "Output" || !isOperatorChoice(pcm))
            continue;
        QString description = QString::fromUtf8(hintValue(*h, "DESC")).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (description.isEmpty())
            description = QString::fromUtf8(pcm);
        devices.push_back({description, pcm, controlFor(pcm)});
    }
    snd_device_name_free_hint(hints);
    // Counts use a copy of the original names: once the first of two equal names had its suffix,
    // the second would no longer look repeated.
    QStringList names;
    for (const auto &device : devices)
        names << device.name;
    for (auto &device : devices) {
        if (names.count(device.name) > 1)
            device.name += QStringLiteral(" (%1)").arg(QString::fromUtf8(device.pcm));
    }
    return devices;
}
