#pragma once
// Writes constant bit rate MP3 files through LAME: each file has its own encoder, begins with its
// ID3v2 tag and gets its own LAME tag (right after the ID3v2 tag) when closed. Output is flushed
// to the file at every sync.
// Runs on the writer thread (opened on the UI thread before being handed over).

#include "recording/engine/Encoder.h"

#include <cstdio>
#include <vector>

struct lame_global_struct;

class LameEncoder : public Encoder {
public:
    explicit LameEncoder(const ParamSet &set) : m_set(set) {}
    ~LameEncoder() override;

    bool open(const QString &path, const FileTags &tags) override;
    bool write(const int16_t *frames, size_t count) override;
    bool sync() override;
    bool close() override;
    // Into the loudness tag the file's metadata was opened with.
    void writeLoudness(const FileLoudness &loudness) override;

private:
    void setId3Tags(const FileTags &tags);
    bool writeId3Tag();
    bool writeBytes(int bytes);
    bool writeTag();

    ParamSet m_set;
    QString m_path;
    lame_global_struct *m_lame = nullptr;
    FILE *m_out = nullptr;
    size_t m_framesIn = 0;   // frames handed to the encoder
    long m_audioStart = 0;   // where the audio (its first frame the LAME tag's place) begins
    std::vector<unsigned char> m_buffer;
    std::vector<int16_t> m_planar;
};
