/*
 * Builds, for each output format, the list of parameter sets offered, each with its label and the
 * values its encoder reads. The helpers each fill one family of formats, and buildCatalog() places
 * their lists at the format's own index. Fields a helper leaves alone keep ParamSet's defaults,
 * 44100 Hz and stereo among them. The position in a list matters, as set 0 is the default.
 */
#include "recording/engine/FormatCatalog.h"

#include <sndfile.h>

namespace {

QString channelsLabel(int channels)
{
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stéréo");
}

ParamSet pcmSet(int rate, int bits, int channels, int sfFormat)
{
    ParamSet p;
    p.name = QStringLiteral("%1 Hz, %2 bits, %3").arg(rate).arg(bits).arg(channelsLabel(channels));
    p.rate = rate;
    p.channels = channels;
    p.sfFormat = sfFormat;
    return p;
}

std::vector<ParamSet> pcmSets(int major, int minor8)
{
    std::vector<ParamSet> sets;
    const int pcm16 = major | SF_FORMAT_PCM_16;
    // Sets 0 to 5 are 44100 stereo, 44100 mono, 22050 stereo and so on; set 6 is 8000 Hz in 16
    // bits, and set 7 the 8-bit one when minor8 is not zero.
    for (int rate : {44100, 22050, 11025})
        for (int channels : {2, 1})
            sets.push_back(pcmSet(rate, 16, channels, pcm16));
    sets.push_back(pcmSet(8000, 16, 1, pcm16));
    if (minor8)
        sets.push_back(pcmSet(8000, 8, 1, major | minor8));
    return sets;
}

std::vector<ParamSet> mp3Sets()
{
    std::vector<ParamSet> sets;
    // 128 stands out of order to be set 0.
    const int rates[] = {128, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 144, 160, 192, 224, 256, 320};
    for (int kbps : rates) {
        ParamSet p;
        // Up to 32 Kbps the file is mono: 32 gives one channel, 40 gives two.
        p.channels = kbps <= 32 ? 1 : 2;
        p.kbps = kbps;
        p.name = QStringLiteral("%1 Kbps, CBR, %2").arg(kbps).arg(channelsLabel(p.channels));
        sets.push_back(p);
    }
    return sets;
}

std::vector<ParamSet> ffmpegSets(const QString &codec, std::initializer_list<int> rates)
{
    std::vector<ParamSet> sets;
    for (int kbps : rates) {
        ParamSet p;
        p.kbps = kbps;
        // The rate and channels in this label are ParamSet's defaults, so changing those would
        // make it wrong.
        p.name = QStringLiteral("%1 %2 Kbps, 44100 Hz, Stéréo").arg(codec).arg(kbps);
        sets.push_back(p);
    }
    return sets;
}

std::vector<ParamSet> vorbisSets()
{
    std::vector<ParamSet> sets;
    // Level 4 comes first as the default and is stored as 0.4. The bit rate is only an estimate
    // for the label; kbps stays 0.
    const struct { int q; int kbps; } levels[] = {{4, 128}, {1, 80}, {2, 96}, {3, 112}, {5, 160}, {6, 192}, {8, 256}};
    for (auto l : levels) {
        ParamSet p;
        p.quality = l.q / 10.0;
        p.name = QStringLiteral("Vorbis qualité %1 (~%2 Kbps), 44100 Hz, Stéréo").arg(l.q).arg(l.kbps);
        sets.push_back(p);
    }
    return sets;
}

std::vector<ParamSet> voxSets()
{
    std::vector<ParamSet> sets;
    for (int rate : {8000, 6000}) {
        ParamSet p;
        p.rate = rate;
        p.channels = 1;
        // Raw output has no header, so the file itself does not record its rate.
        p.sfFormat = SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM;
        p.name = QStringLiteral("%1 Hz, ADPCM Dialogic 4 bits, Mono").arg(rate);
        sets.push_back(p);
    }
    return sets;
}

std::vector<std::vector<ParamSet>> buildCatalog()
{
    std::vector<std::vector<ParamSet>> all(afCount);
    // 8-bit samples are unsigned in WAV and signed in the other formats here.
    all[afWAV] = pcmSets(SF_FORMAT_WAV, SF_FORMAT_PCM_U8);
    all[afMP3] = mp3Sets();
    all[afWMA] = ffmpegSets(QStringLiteral("WMA"), {128, 48, 64, 96, 160, 192});
    all[afOGG] = vorbisSets();
    all[afVOX] = voxSets();
    all[afAU] = pcmSets(SF_FORMAT_AU, SF_FORMAT_PCM_S8);
    all[afAIFF] = pcmSets(SF_FORMAT_AIFF, SF_FORMAT_PCM_S8);
    all[afMP4] = ffmpegSets(QStringLiteral("AAC"), {128, 64, 96, 160, 192, 256});
    all[afFLAC] = pcmSets(SF_FORMAT_FLAC, SF_FORMAT_PCM_S8);
    return all;
}

} // namespace

const std::vector<ParamSet> &FormatCatalog::sets(int format)
{
    // Built on the first call and never changed afterwards, so the references returned stay valid
    // while the program runs.
    static const std::vector<std::vector<ParamSet>> catalog = buildCatalog();
    static const std::vector<ParamSet> none;
    return isValidFormat(format) ? catalog[format] : none;
}
