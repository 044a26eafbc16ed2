/*
 * Chooses the library that writes each format: LAME for MP3, FFmpeg for WMA, MP4 and Ogg,
 * libsndfile for the rest. The caller owns the encoder and has to open() it before writing.
 */
#include "recording/engine/Encoder.h"

#include "recording/engine/FfmpegEncoder.h"
#include "recording/engine/LameEncoder.h"
#include "recording/engine/SndfileEncoder.h"

std::unique_ptr<Encoder> Encoder::create(int format, const ParamSet &set)
{
    switch (format) {
    case afMP3:
        return std::make_unique<LameEncoder>(set);
    case afWMA:
        return std::make_unique<FfmpegEncoder>(FfmpegEncoder::Wma, set);
    case afMP4:
        return std::make_unique<FfmpegEncoder>(FfmpegEncoder::Aac, set);
    case afOGG:   // libsndfile holds Ogg pages for seconds: a killed writer would lose them
        return std::make_unique<FfmpegEncoder>(FfmpegEncoder::Vorbis, set);
    case afWAV:
    case afVOX:
    case afAU:
    case afAIFF:
    case afFLAC:
        return std::make_unique<SndfileEncoder>(set);
    // Null for any other value, so the result must be tested before use.
    default:
        return nullptr;
    }
}
