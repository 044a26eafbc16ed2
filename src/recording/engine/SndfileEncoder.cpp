#include "recording/engine/SndfileEncoder.h"

#include "recording/engine/BextLoudness.h"
#include "recording/engine/SampleConverter.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>

namespace {

// Copies an ASCII field into a fixed-width, not necessarily terminated, field of the chunk.
template <size_t N>
void setField(char (&field)[N], const QString &text)
{
    const QByteArray ascii = FileTags::asciiField(text, int(N));
    std::copy_n(ascii.constData(), ascii.size(), field);
}

} // namespace

SndfileEncoder::~SndfileEncoder()
{
    close();
}

bool SndfileEncoder::open(const QString &path, const FileTags &tags)
{
    m_path = path;
    SF_INFO info{};
    info.samplerate = m_set.rate;
    info.channels = m_set.channels;
    info.format = m_set.sfFormat;
    if (!sf_format_check(&info))
        return fail(QStringLiteral("format non pris en charge par libsndfile"));
    // Opened close-on-exec: a command the program starts meanwhile must not hold the file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!m_file)
        return fail(QString::fromLocal8Bit(sf_strerror(nullptr)));
    m_evenWrites = (m_set.sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_VOX_ADPCM && m_set.channels == 1;
    m_hasPending = false;
    const int major = m_set.sfFormat & SF_FORMAT_TYPEMASK;
    m_headerFormat = major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF || major == SF_FORMAT_AU;
    m_frames = 0;
    if (major == SF_FORMAT_FLAC)
        setFlacLevel();
    writeTags(tags);
    if (m_headerFormat)
        sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    // FLAC's header otherwise waits for the first sample: a file stopped or killed before it would
    // be empty, which no reader opens.
    if (major == SF_FORMAT_FLAC)
        sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    return true;
}

// libFLAC's level 2 (mid-side stereo, fast): on speech its files are 3.6 % bigger than at the
// library's default level 5, the size of ffmpeg's default FLAC, for a third less encoding time.
void SndfileEncoder::setFlacLevel()
{
    double level = 0.25;   // libsndfile's scale: 0.0 is level 0, 1.0 level 8
    sf_command(m_file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
}

// Before any sample, so the header written from now on carries them. AIFF keeps no date of its
// own: the comment holds it. A text the library refuses leaves the recording as it is.
void SndfileEncoder::writeTags(const FileTags &tags)
{
    const int major = m_set.sfFormat & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV)
        writeBroadcastInfo(tags);
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_AIFF && major != SF_FORMAT_FLAC)
        return;
    const std::pair<int, QString> strings[] = {{SF_STR_TITLE, tags.title()},
                                               {SF_STR_DATE, tags.date()},
                                               {SF_STR_COMMENT, tags.comment()},
                                               {SF_STR_SOFTWARE, FileTags::software()}};
    for (const auto &[type, text] : strings) {
        if (!text.isEmpty())
            sf_set_string(m_file, type, text.toUtf8().constData());
    }
}

// The broadcast chunk (bext): ASCII fields of fixed width, the time of day of the first sample as
// a count of the file's samples since midnight, and a coding history whose first line is the
// capture; libsndfile adds the line of the file's own coding.
void SndfileEncoder::writeBroadcastInfo(const FileTags &tags)
{
    SF_BROADCAST_INFO info{};
    setField(info.description, tags.title());
    setField(info.originator, QStringLiteral("Korvanel"));
    setField(info.origination_date, tags.date());
    if (tags.firstSample().isValid())
        setField(info.origination_time, tags.firstSample().toString(QStringLiteral("HH:mm:ss")));
    const quint64 reference = tags.timeReference(m_set.rate);
    info.time_reference_low = uint32_t(reference & 0xffffffffu);
    info.time_reference_high = uint32_t(reference >> 32);
    const QByteArray history = FileTags::asciiField(QStringLiteral("A=PCM,F=%1,W=16,M=stereo,T=%2")
                                                        .arg(SampleConverter::InputRate)
                                                        .arg(FileTags::software()),
                                                    64)
                               + "\r\n";
    std::memcpy(info.coding_history, history.constData(), size_t(history.size()));
    info.coding_history_size = uint32_t(history.size());
    sf_command(m_file, SFC_SET_BROADCAST_INFO, &info, sizeof(info));
}

bool SndfileEncoder::write(const int16_t *frames, size_t count)
{
    if (!m_file)
        return fail(QStringLiteral("fichier fermé"));
    if (!m_evenWrites)
        return writeFrames(frames, count);
    if (m_hasPending && count > 0) {
        const int16_t pair[2] = {m_pending, frames[0]};
        m_hasPending = false;
        ++frames;
        --count;
        if (!writeFrames(pair, 2))
            return false;
    }
    if (count % 2 == 1) {
        m_pending = frames[count - 1];
        m_hasPending = true;
        --count;
    }
    return writeFrames(frames, count);
}

bool SndfileEncoder::writeFrames(const int16_t *frames, size_t count)
{
    if (count == 0)
        return true;
    const sf_count_t done = sf_writef_short(m_file, frames, sf_count_t(count));
    m_frames += done;
    if (done == sf_count_t(count))
        return true;
    fail(QString::fromLocal8Bit(sf_strerror(m_file)));
    // The data may end inside a frame, past what the header counts: cut it back to whole frames.
    if (m_headerFormat) {
        sf_count_t frameCount = m_frames;
        sf_command(m_file, SFC_FILE_TRUNCATE, &frameCount, sizeof(frameCount));
    }
    return false;
}

bool SndfileEncoder::sync()
{
    if (m_file)
        sf_write_sync(m_file);
    return true;
}

bool SndfileEncoder::close()
{
    if (!m_file)
        return true;
    if (m_hasPending) {
        m_hasPending = false;
        writeFrames(&m_pending, 1);   // the last sample, padded by the library
    }
    const int err = sf_close(m_file);
    m_file = nullptr;
    return err == 0 ? true : fail(QString::fromLocal8Bit(sf_error_number(err)));
}

void SndfileEncoder::writeLoudness(const FileLoudness &loudness)
{
    if ((m_set.sfFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        BextLoudness::write(m_path, loudness);
}
