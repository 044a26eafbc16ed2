/*
 * Decides whether a recorded file has at least one decodable audio frame. fileHoldsAudio() judges
 * VOX by size alone; for the rest it opens the file with FFmpeg, picks an audio stream and opens
 * its decoder, and a failure in these steps means no audio. decodesAFrame() then feeds packets
 * until receivesSamples() sees samples.
 */
#include "recording/engine/AudioProbe.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace {
// FFmpeg's free functions take the pointer's address and null it; here that is the deleter's own
// copy.
struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

// One packet may yield no frame or several, so frames are pulled until one has samples or the
// decoder returns an error or asks for more input.
bool receivesSamples(AVCodecContext *codec, AVFrame *frame)
{
    while (avcodec_receive_frame(codec, frame) == 0) {
        const bool samples = frame->nb_samples > 0;
        av_frame_unref(frame);
        if (samples)
            return true;
    }
    return false;
}

bool decodesAFrame(AVFormatContext *input, int stream, AVCodecContext *codec)
{
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return true;   // no memory to look: the file is kept
    while (av_read_frame(input, packet.get()) >= 0) {
        // Read before the unref, which resets the packet's fields; the unref itself must come
        // before the packet is reused.
        const bool ours = packet->stream_index == stream;
        const bool sent = ours && avcodec_send_packet(codec, packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (sent && receivesSamples(codec, frame.get()))
            return true;
    }
    // A null packet starts draining: a decoder with delay may hold its frames until then, so a
    // very short file could otherwise seem empty.
    avcodec_send_packet(codec, nullptr);
    return receivesSamples(codec, frame.get());
}
}

// VOX has no header: any byte is audio. Every other format goes through its decoder.
bool fileHoldsAudio(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("vox"), Qt::CaseInsensitive) == 0)
        return QFileInfo(path).size() > 0;
    // This level applies to FFmpeg logging in the whole process.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    // Ownership starts here because a failed avformat_open_input() leaves no context to close.
    const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return false;
    const std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    return decodesAFrame(input.get(), stream, codec.get());
}
