#pragma once
// The parameter sets the engine offers for each output format, in the order shown to the
// operator; set 0 of each format is the default for a logger. Plain data, any thread.

#include "recording/AudioCtl.h"

#include <vector>

struct ParamSet {
    QString name;        // French label; WAV names start with "<rate> Hz", MP3/WMA hold "<kbps> Kbps"
    int rate = 44100;    // sample rate of the file
    int channels = 2;    // channels of the file
    int kbps = 0;        // bit rate of the lossy encoders (MP3, WMA, AAC)
    double quality = 0;  // Vorbis quality 0..1
    int sfFormat = 0;    // libsndfile major|minor format, for the formats it writes
};

class FormatCatalog {
public:
    static const std::vector<ParamSet> &sets(int format);
    static bool isValidFormat(int format) { return format >= 0 && format < afCount; }
};
