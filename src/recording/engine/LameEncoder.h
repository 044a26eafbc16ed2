#pragma once
// Writes constant bit rate MP3 files through LAME: each file has its own encoder and gets its
// own LAME tag when closed. Output is flushed to the file at every sync.
// Runs on the writer thread (opened on the UI thread before being handed over).

#include "recording/engine/Encoder.h"

#include <cstdio>
#include <vector>

struct lame_global_struct;

class LameEncoder : public Encoder {
public:
    explicit LameEncoder(const ParamSet &set) : m_set(set) {}
    ~LameEncoder() override;

    bool open(const QString &path) override;
    bool write(const int16_t *frames, size_t count) override;
    bool sync() override;
    bool close() override;

private:
    bool writeBytes(int bytes);
    bool writeTag();

    ParamSet m_set;
    lame_global_struct *m_lame = nullptr;
    FILE *m_out = nullptr;
    std::vector<unsigned char> m_buffer;
    std::vector<int16_t> m_planar;
};
