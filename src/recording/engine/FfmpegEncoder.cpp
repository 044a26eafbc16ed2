/*
 * Turns interleaved 16-bit frames into a compressed file. write() spreads them into the planar
 * float frame m_frame, sendFrame() hands each full one to the codec, and drainPackets() passes the
 * packets that come out to the muxer. Opening goes muxer context, codec, then output: the codec's
 * flags depend on the container, and the stream copies the opened codec's parameters.
 * m_headerWritten is true from a written header until close(); outside that span write() refuses
 * and close() only frees.
 */
#include "recording/engine/FfmpegEncoder.h"

#include "recording/engine/LoudnessTag.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

FfmpegEncoder::~FfmpegEncoder()
{
    // Gives a file that was never closed its last frame and trailer; after an earlier close() or a
    // failed open() it finds nothing left to do.
    close();
}

bool FfmpegEncoder::ffFail(const QString &what, int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof(text));
    return fail(what + QStringLiteral(" : ") + QString::fromUtf8(text));
}

bool FfmpegEncoder::openCodec()
{
    // Vorbis is asked for by name because a search by codec id may return FFmpeg's own Vorbis
    // encoder instead of libvorbis.
    const AVCodec *codec = m_kind == Vorbis ? avcodec_find_encoder_by_name("libvorbis")
                                            : avcodec_find_encoder(m_kind == Wma ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_AAC);
    if (!codec)
        return fail(QStringLiteral("encodeur FFmpeg absent"));
    m_codec = avcodec_alloc_context3(codec);
    m_codec->sample_rate = m_set.rate;
    av_channel_layout_default(&m_codec->ch_layout, m_set.channels);
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->bit_rate = int64_t(m_set.kbps) * 1000;
    if (m_kind == Vorbis) {
        m_codec->bit_rate = 0;
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality 0..1 becomes libvorbis's 0..10 scale in lambda units: 0.5 gives 5 * 118 = 590.
        m_codec->global_quality = int(m_set.quality * 10.0 * FF_QP2LAMBDA);
    }
    // One tick is one sample, so timestamps are plain sample counts.
    m_codec->time_base = AVRational{1, m_set.rate};
    // Such containers keep the codec's setup data in their header, not in the packets; the flag
    // counts only if set before avcodec_open2().
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(m_codec, codec, nullptr);
    if (err < 0)
        return ffFail(QStringLiteral("ouverture de l'encodeur"), err);
    m_frame = av_frame_alloc();
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->sample_rate = m_set.rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
    // Known only once the codec is open; 0 means it takes frames of any length, and 1024 is then
    // used.
    m_frame->nb_samples = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    if ((err = av_frame_get_buffer(m_frame, 0)) < 0)
        return ffFail(QStringLiteral("tampon audio"), err);
    m_packet = av_packet_alloc();
    return true;
}

// FFmpeg names the encoder itself; the comment names the program. Ogg keeps its comments with the
// stream, the other containers with the file; "creation_time" is the time of the first sample
// (the MP4 movie and the ASF file properties keep it).
void FfmpegEncoder::setTags(const FileTags &tags)
{
    AVDictionary **metadata = m_kind == Vorbis ? &m_stream->metadata : &m_format->metadata;
    const std::pair<const char *, QString> entries[] = {
        {"title", tags.title()},
        {"date", tags.date()},
        {"comment", tags.comment()},
        {"creation_time", tags.firstSample().toUTC().toString(Qt::ISODateWithMs)}};
    for (const auto &[key, text] : entries) {
        // An unknown first sample gives an empty text, so no creation time is written. The
        // dictionary copies the strings, so the temporaries may go.
        if (!text.isEmpty())
            av_dict_set(metadata, key, text.toUtf8().constData(), 0);
    }
    // The MP4 muxer keeps only the keys it knows: there the loudness is the movie's description.
    av_dict_set(metadata, m_kind == Aac ? "description" : LoudnessTag::Key, LoudnessTag::placeholder().constData(), 0);
}

void FfmpegEncoder::writeLoudness(const FileLoudness &loudness)
{
    LoudnessTag::write(m_path, loudness);
}

bool FfmpegEncoder::openOutput(const QString &path, const FileTags &tags)
{
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    int err = avio_open(&m_format->pb, name.constData(), AVIO_FLAG_WRITE);
    if (err < 0)
        return ffFail(QStringLiteral("création du fichier"), err);
    m_stream = avformat_new_stream(m_format, nullptr);
    // Must follow openCodec(): opening the codec is what fills in the setup data copied here.
    avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    m_stream->time_base = m_codec->time_base;
    setTags(tags);
    AVDictionary *options = nullptr;
    if (m_kind == Aac) {
        av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_discont", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    if (m_kind == Vorbis)
        av_dict_set(&options, "page_duration", "1000000", 0);   // one Ogg page a second at most
    m_format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    err = avformat_write_header(m_format, &options);
    // avformat_write_header() leaves the options it did not use in the dictionary, so it is freed
    // on failure too.
    av_dict_free(&options);
    if (err < 0)
        return ffFail(QStringLiteral("en-tête du fichier"), err);
    m_headerWritten = true;
    return true;
}

bool FfmpegEncoder::open(const QString &path, const FileTags &tags)
{
    av_log_set_level(AV_LOG_QUIET);   // the engine reports failures itself, never on stderr
    const char *muxer = m_kind == Wma ? "asf" : (m_kind == Aac ? "mp4" : "ogg");
    int err = avformat_alloc_output_context2(&m_format, nullptr, muxer, nullptr);
    if (err < 0 || !m_format)
        return ffFail(QStringLiteral("format de sortie"), err);
    if (!openCodec() || !openOutput(path, tags)) {
        release();
        return false;
    }
    return true;
}

bool FfmpegEncoder::write(const int16_t *frames, size_t count)
{
    if (!m_headerWritten)
        return fail(QStringLiteral("fichier fermé"));
    const int channels = m_set.channels;
    while (count > 0) {
        // The encoder may still hold a reference to the samples of the frame sent before; this
        // gives m_frame a buffer of its own, keeping what is already filled.
        if (av_frame_make_writable(m_frame) < 0)
            return fail(QStringLiteral("tampon audio"));
        // A frame may span several calls: with 1024-sample frames, 4410 frames in send four and
        // leave 314, so the next call starts with room for 710.
        const int room = m_frame->nb_samples - m_filled;
        const int n = count < size_t(room) ? int(count) : room;
        for (int c = 0; c < channels; ++c) {
            float *out = reinterpret_cast<float *>(m_frame->data[c]) + m_filled;
            // Scales to -1.0 up to just under 1.0: -32768 gives exactly -1.
            for (int i = 0; i < n; ++i)
                out[i] = float(frames[i * channels + c]) * (1.0f / 32768.0f);
        }
        m_filled += n;
        frames += size_t(n) * size_t(channels);
        count -= size_t(n);
        if (m_filled == m_frame->nb_samples && !sendFrame(false))
            return false;
    }
    return true;
}

bool FfmpegEncoder::sendFrame(bool last)
{
    const int full = m_frame->nb_samples;
    // An encoder that refuses a short last frame gets it filled up with silence: 314 samples of
    // 1024 are followed by 710 zeros.
    if (last && !(m_codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
        for (int c = 0; c < m_set.channels; ++c)
            std::fill_n(reinterpret_cast<float *>(m_frame->data[c]) + m_filled, full - m_filled, 0.0f);
        m_filled = full;
    }
    m_frame->nb_samples = m_filled;
    m_frame->pts = m_pts;
    m_pts += m_filled;
    const int err = avcodec_send_frame(m_codec, m_frame);
    // write() reads nb_samples as the frame's capacity, so the full size is put back before any
    // error return.
    m_frame->nb_samples = full;
    m_filled = 0;
    if (err < 0)
        return ffFail(QStringLiteral("encodage"), err);
    return drainPackets();
}

bool FfmpegEncoder::drainPackets()
{
    for (;;) {
        int err = avcodec_receive_packet(m_codec, m_packet);
        // Neither is a failure: the encoder wants more input, or it has been flushed and is empty.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0)
            return ffFail(QStringLiteral("encodage"), err);
        // The muxer may have replaced the stream's time base while writing the header: at 44100
        // Hz, sample 22050 becomes 500 in a base of 1/1000.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        err = av_write_frame(m_format, m_packet);
        // av_write_frame() leaves the packet to the caller, so it is released before the result is
        // looked at.
        av_packet_unref(m_packet);
        if (err < 0)
            return ffFail(QStringLiteral("écriture"), err);
    }
}

bool FfmpegEncoder::sync()
{
    if (m_format && m_format->pb) {
        // Muxers that hold a page or fragment in memory (Ogg, fragmented MP4) write it out now, so a
        // killed writer loses at most the time since the last sync.
        if (m_headerWritten && (m_format->oformat->flags & AVFMT_ALLOW_FLUSH))
            av_write_frame(m_format, nullptr);
        // Hands the buffered bytes to the system; a write error stays in pb->error, so one from an
        // earlier packet shows here too.
        avio_flush(m_format->pb);
        if (m_format->pb->error < 0)
            return ffFail(QStringLiteral("écriture"), m_format->pb->error);
    }
    return true;
}

bool FfmpegEncoder::close()
{
    if (!m_headerWritten) {
        release();
        return true;
    }
    bool ok = true;
    if (m_pts == 0 && m_filled == 0) {
        // A stream without a single packet (Ogg's headers alone) is one readers refuse to open: a
        // file that got no audio holds one encoder frame of silence.
        const std::vector<int16_t> silence(size_t(m_frame->nb_samples) * size_t(m_set.channels), 0);
        ok = write(silence.data(), size_t(m_frame->nb_samples));
    }
    // sendFrame() stands before "&& ok" so that the remaining samples are still sent after an
    // earlier failure; the drain below does the same.
    if (m_filled > 0)
        ok = sendFrame(true) && ok;
    // A null frame ends the input: the encoder then gives up the packets it was holding back.
    if (avcodec_send_frame(m_codec, nullptr) >= 0)
        ok = drainPackets() && ok;
    const int err = av_write_trailer(m_format);
    // A trailer error is reported only if nothing failed before, so it does not hide the earlier
    // message.
    if (err < 0 && ok)
        ok = ffFail(QStringLiteral("fin du fichier"), err);
    m_headerWritten = false;
    release();
    return ok;
}

void FfmpegEncoder::release()
{
    // Freeing the format context does not close its output, so that comes first. The stream
    // belongs to the context and is only forgotten. Null pointers are accepted throughout, which
    // lets a half-finished open() end here.
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    avformat_free_context(m_format);
    m_format = nullptr;
    m_stream = nullptr;
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}
