#pragma once
// Writes WAV, AU, AIFF, FLAC and VOX (Dialogic ADPCM) files through libsndfile. Metadata goes in
// before the first sample: a broadcast chunk (its loudness figures once the file is closed) and INFO strings in WAV, text chunks in AIFF, Vorbis
// comments in FLAC; AU and VOX have no place for it.
// WAV/AU/AIFF headers are rewritten after every write so a killed writer leaves a readable file;
// a write cut short (a full disk) leaves the file at its last whole frame, its header saying so.
// Runs on the writer thread (opened on the UI thread before being handed over).

#include "recording/engine/Encoder.h"

#include <sndfile.h>

class SndfileEncoder : public Encoder {
public:
    explicit SndfileEncoder(const ParamSet &set) : m_set(set) {}
    ~SndfileEncoder() override;

    bool open(const QString &path, const FileTags &tags) override;
    bool write(const int16_t *frames, size_t count) override;
    bool sync() override;
    bool close() override;
    // WAV: into the broadcast chunk.
    void writeLoudness(const FileLoudness &loudness) override;

private:
    void setFlacLevel();
    void writeTags(const FileTags &tags);
    void writeBroadcastInfo(const FileTags &tags);
    bool writeFrames(const int16_t *frames, size_t count);

    ParamSet m_set;
    QString m_path;
    SNDFILE *m_file = nullptr;
    // libsndfile's Dialogic ADPCM writer pads every odd-sized write with one sample (two samples
    // a byte), which would stretch the recording; VOX writes are kept even, the odd sample waits.
    bool m_headerFormat = false;   // WAV, AU, AIFF
    sf_count_t m_frames = 0;       // whole frames in the file
    bool m_evenWrites = false;
    bool m_hasPending = false;
    int16_t m_pending = 0;
};
