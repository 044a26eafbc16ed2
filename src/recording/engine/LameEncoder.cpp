#include "recording/engine/LameEncoder.h"

#include "recording/engine/LoudnessTag.h"

#include <QDateTime>
#include <QFile>

#include <lame/lame.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <unistd.h>

namespace {

constexpr size_t MaxFramesPerCall = 8192;

// UTF-16 with its byte-order mark and a terminating zero, as LAME's Unicode ID3 calls take it.
std::vector<unsigned short> utf16(const QString &text)
{
    std::vector<unsigned short> out{0xfeff};
    for (const QChar c : text)
        out.push_back(c.unicode());
    out.push_back(0);
    return out;
}

} // namespace

LameEncoder::~LameEncoder()
{
    close();
}

bool LameEncoder::open(const QString &path, const FileTags &tags)
{
    m_path = path;
    m_lame = lame_init();
    if (!m_lame)
        return fail(QStringLiteral("initialisation de LAME impossible"));
    lame_set_in_samplerate(m_lame, m_set.rate);
    lame_set_num_channels(m_lame, m_set.channels);
    lame_set_mode(m_lame, m_set.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(m_lame, vbr_off);
    lame_set_brate(m_lame, m_set.kbps);
    lame_set_quality(m_lame, 5);
    setId3Tags(tags);
    if (lame_init_params(m_lame) < 0)
        return fail(QStringLiteral("paramètres MP3 refusés par LAME"));
    m_out = std::fopen(QFile::encodeName(path).constData(), "wbe");   // close-on-exec
    if (!m_out)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_buffer.resize(MaxFramesPerCall * 5 / 4 + 7200);
    m_planar.resize(MaxFramesPerCall);
    return writeId3Tag();
}

// An ID3v2.3 tag only (no ID3v1 at the end, which a killed writer would never write), kept out of
// the stream so that the file's first bytes are written here and the LAME tag's place is known.
// The date is ID3v2.3's year, day-month and hour-minute frames.
void LameEncoder::setId3Tags(const FileTags &tags)
{
    lame_set_write_id3tag_automatic(m_lame, 0);
    id3tag_init(m_lame);
    id3tag_v2_only(m_lame);
    const QDateTime first = tags.firstSample();
    const std::pair<const char *, QString> frames[] = {
        {"TIT2", tags.title()},
        {"TSSE", FileTags::software()},
        {"TYER", first.isValid() ? first.toString(QStringLiteral("yyyy")) : QString()},
        {"TDAT", first.isValid() ? first.toString(QStringLiteral("ddMM")) : QString()},
        {"TIME", first.isValid() ? first.toString(QStringLiteral("HHmm")) : QString()}};
    for (const auto &[id, text] : frames) {
        if (!text.isEmpty())
            id3tag_set_textinfo_utf16(m_lame, id, utf16(text).data());
    }
    id3tag_set_comment_utf16(m_lame, "fra", utf16(QString()).data(), utf16(tags.comment()).data());
    const QByteArray loudness = QByteArray("TXXX=") + LoudnessTag::Key + '=' + LoudnessTag::placeholder();
    id3tag_set_fieldvalue(m_lame, loudness.constData());
}

void LameEncoder::writeLoudness(const FileLoudness &loudness)
{
    LoudnessTag::write(m_path, loudness);
}

bool LameEncoder::writeId3Tag()
{
    const size_t size = lame_get_id3v2_tag(m_lame, nullptr, 0);
    std::vector<unsigned char> tag(size);
    if (size == 0 || lame_get_id3v2_tag(m_lame, tag.data(), size) != size)
        return true;   // no tag: the audio begins the file
    if (std::fwrite(tag.data(), 1, size, m_out) != size)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_audioStart = long(size);
    return true;
}

bool LameEncoder::write(const int16_t *frames, size_t count)
{
    if (!m_lame || !m_out)
        return fail(QStringLiteral("fichier fermé"));
    while (count > 0) {
        const size_t n = count < MaxFramesPerCall ? count : MaxFramesPerCall;
        int bytes;
        if (m_set.channels == 2) {
            bytes = lame_encode_buffer_interleaved(m_lame, const_cast<short *>(frames), int(n), m_buffer.data(),
                                                   int(m_buffer.size()));
        } else {
            bytes = lame_encode_buffer(m_lame, frames, frames, int(n), m_buffer.data(), int(m_buffer.size()));
        }
        if (bytes < 0)
            return fail(QStringLiteral("erreur de l'encodeur MP3 (%1)").arg(bytes));
        if (!writeBytes(bytes))
            return false;
        frames += n * size_t(m_set.channels);
        count -= n;
        m_framesIn += n;
    }
    return true;
}

bool LameEncoder::writeBytes(int bytes)
{
    if (bytes > 0 && std::fwrite(m_buffer.data(), 1, size_t(bytes), m_out) != size_t(bytes))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool LameEncoder::sync()
{
    if (m_out && std::fflush(m_out) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

// The tag replaces the placeholder frame at the start of the audio. The seek writes out what the
// stream still buffers, so a failed seek means the end of the audio is lost.
bool LameEncoder::writeTag()
{
    const size_t size = lame_get_lametag_frame(m_lame, m_buffer.data(), m_buffer.size());
    if (size == 0 || size > m_buffer.size())
        return true;
    if (std::fseek(m_out, m_audioStart, SEEK_SET) != 0 || std::fwrite(m_buffer.data(), 1, size, m_out) != size)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool LameEncoder::close()
{
    bool ok = true;
    if (m_lame && m_out) {
        const int bytes = lame_encode_flush(m_lame, m_buffer.data(), int(m_buffer.size()));
        if (bytes < 0)
            ok = fail(QStringLiteral("erreur de l'encodeur MP3 (%1)").arg(bytes));
        else
            ok = writeBytes(bytes);
        // The tag of a file without audio counts no frame, and readers refuse it: its place stays
        // the plain silent frame LAME wrote.
        ok = ok && (m_framesIn == 0 || writeTag());
    }
    if (m_out) {
        if (std::fclose(m_out) != 0 && ok)
            ok = fail(QString::fromLocal8Bit(std::strerror(errno)));
        m_out = nullptr;
    }
    if (m_lame) {
        lame_close(m_lame);
        m_lame = nullptr;
    }
    return ok;
}
