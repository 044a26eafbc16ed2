#pragma once
// Writes WAV, AU, AIFF, FLAC and VOX (Dialogic ADPCM) files through libsndfile.
// WAV/AU/AIFF headers are rewritten after every write so a killed writer leaves a readable file.
// Runs on the writer thread (opened on the UI thread before being handed over).

#include "recording/engine/Encoder.h"

#include <sndfile.h>

class SndfileEncoder : public Encoder {
public:
    explicit SndfileEncoder(const ParamSet &set) : m_set(set) {}
    ~SndfileEncoder() override;

    bool open(const QString &path) override;
    bool write(const int16_t *frames, size_t count) override;
    bool sync() override;
    bool close() override;

private:
    ParamSet m_set;
    SNDFILE *m_file = nullptr;
};
