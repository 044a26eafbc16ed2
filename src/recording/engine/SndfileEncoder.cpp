#include "recording/engine/SndfileEncoder.h"

#include <QFile>

SndfileEncoder::~SndfileEncoder()
{
    close();
}

bool SndfileEncoder::open(const QString &path)
{
    SF_INFO info{};
    info.samplerate = m_set.rate;
    info.channels = m_set.channels;
    info.format = m_set.sfFormat;
    if (!sf_format_check(&info))
        return fail(QStringLiteral("format non pris en charge par libsndfile"));
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file)
        return fail(QString::fromLocal8Bit(sf_strerror(nullptr)));
    m_evenWrites = (m_set.sfFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_VOX_ADPCM && m_set.channels == 1;
    m_hasPending = false;
    const int major = m_set.sfFormat & SF_FORMAT_TYPEMASK;
    m_headerFormat = major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF || major == SF_FORMAT_AU;
    m_frames = 0;
    if (m_headerFormat)
        sf_command(m_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    return true;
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
