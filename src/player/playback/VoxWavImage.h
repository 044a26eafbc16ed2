#pragma once
// A VOX recording (headerless Dialogic ADPCM, mono) as a 16-bit PCM WAV file in memory, for a
// media back end that cannot read VOX. Decoded with libsndfile. Any thread.

#include <QByteArray>
#include <QString>

namespace VoxWavImage {
// The whole file as a WAV image; empty when it cannot be read or holds no sample.
QByteArray fromFile(const QString &voxFile, int sampleRate);
}
