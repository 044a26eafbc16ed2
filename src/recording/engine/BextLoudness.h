#pragma once
// Writes a finished WAV file's loudness into its broadcast chunk (bext), as the chunk's version 2
// keeps it: integrated loudness, loudness range, highest true peak, highest momentary and
// short-term loudness, each in hundredths, 0x7FFF where a figure is unknown. Only those bytes and
// the chunk's version change; a file without a broadcast chunk of full size is left as it was.

#include "recording/AudioCtl.h"

#include <QString>

#include <array>
#include <cstdint>

namespace BextLoudness {
bool write(const QString &path, const FileLoudness &loudness);
// The five figures as the chunk keeps them, in the order above.
std::array<int16_t, 5> encode(const FileLoudness &loudness);
}
