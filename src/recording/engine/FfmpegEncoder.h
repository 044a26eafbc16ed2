#pragma once
// Writes WMA (wmav2 in ASF), MP4 (AAC) and Ogg Vorbis files through FFmpeg. MP4 is written
// fragmented, one fragment a second, Ogg pages last at most a second, and the output is flushed
// after every packet, so a killed writer leaves a playable file. Metadata goes in the header
// written at the start: ASF tags, the MP4 movie's atoms, Ogg's Vorbis comments. Runs on the writer
// thread (opened on the UI thread before hand-over).

#include "recording/engine/Encoder.h"

#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

class FfmpegEncoder : public Encoder {
public:
    enum Kind { Wma, Aac, Vorbis };
    FfmpegEncoder(Kind kind, const ParamSet &set) : m_kind(kind), m_set(set) {}
    ~FfmpegEncoder() override;

    bool open(const QString &path, const FileTags &tags) override;
    bool write(const int16_t *frames, size_t count) override;
    bool sync() override;
    bool close() override;
    // Into the loudness tag the file's metadata was opened with.
    void writeLoudness(const FileLoudness &loudness) override;

private:
    bool openCodec();
    bool openOutput(const QString &path, const FileTags &tags);
    void setTags(const FileTags &tags);
    bool sendFrame(bool last);
    bool drainPackets();
    bool ffFail(const QString &what, int err);
    void release();

    Kind m_kind;
    ParamSet m_set;
    QString m_path;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_filled = 0;       // samples already in m_frame
    int64_t m_pts = 0;      // samples sent to the encoder
    bool m_headerWritten = false;
};
