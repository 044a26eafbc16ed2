/*
 * Measures a recording by reading its packets to the end with libavformat, without decoding them.
 * The audio stream is picked first, then the latest packet end is found, and the span from the
 * stream's start is converted to milliseconds. Failures and cancellation give 0.
 */
#include "player/playback/MediaLength.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace {
struct InputCloser {
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// Without the stream probing a player does, the audio stream is the only stream, or the one typed so.
int audioStream(const AVFormatContext *ctx)
{
    // A lone stream is accepted whatever its type, which may still be unknown without probing.
    if (ctx->nb_streams == 1)
        return 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    return -1;
}

// The end of the last packet of the audio stream, in the stream's time base.
int64_t lastPacketEnd(AVFormatContext *ctx, int stream, const std::atomic<bool> &cancel)
{
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    int64_t end = AV_NOPTS_VALUE;
    while (packet && !cancel && av_read_frame(ctx, packet.get()) >= 0) {
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // AV_NOPTS_VALUE is the lowest int64_t, so the first timed packet replaces it; max keeps
        // the latest end if packets come out of order.
        if (packet->stream_index == stream && at != AV_NOPTS_VALUE)
            end = std::max(end, at + std::max<int64_t>(packet->duration, 0));
        av_packet_unref(packet.get());
    }
    return end;
}
} // namespace

qint64 measuredMediaLengthMs(const QString &file, const std::atomic<bool> &cancel)
{
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, file.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return 0;
    std::unique_ptr<AVFormatContext, InputCloser> ctx(opened);
    const int stream = audioStream(ctx.get());
    if (stream < 0)
        return 0;
    const AVStream *audio = ctx->streams[stream];
    const int64_t end = lastPacketEnd(ctx.get(), stream, cancel);
    // A cancelled read stops partway, and its end would give too short a length.
    if (cancel)
        return 0;
    if (end == AV_NOPTS_VALUE)
        return 0;
    const int64_t start = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
    // With a time base of 1/8000, a start of 800 and an end of 16800 give 16000 units, or 2000 ms.
    return std::max<qint64>(0, av_rescale_q(end - start, audio->time_base, AVRational{1, 1000}));
}
