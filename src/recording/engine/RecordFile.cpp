#include "recording/engine/RecordFile.h"

RecordFile::RecordFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter,
                       const QString &fileName, size_t historyFrames)
    : m_encoder(std::move(encoder)), m_converter(std::move(converter)), m_fileName(fileName),
      m_historyCapacity(historyFrames), m_history(historyFrames)
{
    if (m_encoder && m_converter)
        m_meter = std::make_unique<LoudnessMeter>(m_converter->channels(), m_converter->rate());
}

void RecordFile::write(const int16_t *frames, size_t count, const ErrorSink &report)
{
    if (!m_encoder)
        return;
    m_history.append(frames, count);
    while (count > 0) {
        // A converter that passes the samples through takes a block of any size.
        const size_t n = m_converter->passThrough() ? count : std::min(count, SampleConverter::MaxBlock);
        size_t outCount = 0;
        const int16_t *out = m_converter->convert(frames, n, &outCount);
        if (outCount > 0 && !m_encoder->write(out, outCount))
            reportWriteError(m_encoder->lastError(), report);
        m_meter->add(out, outCount);
        frames += n * 2;
        count -= n;
    }
}

void RecordFile::sync(const ErrorSink &report)
{
    if (!m_encoder)
        return;
    if (!m_encoder->sync())
        reportWriteError(m_encoder->lastError(), report);
    // A spell ends with a whole sync period of good writes and a good sync: an encoder that
    // buffers accepts writes while the disk is full and only fails when its buffer goes out.
    if (!m_failedSinceSync)
        m_failing = false;
    m_failedSinceSync = false;
}

QString RecordFile::finish()
{
    if (!m_encoder)
        return QString();
    for (;;) {
        size_t outCount = 0;
        const int16_t *out = m_converter->flush(&outCount);
        if (outCount == 0)
            break;
        m_meter->add(out, outCount);
        if (!m_encoder->write(out, outCount)) {
            m_closeError = m_encoder->lastError();
            break;
        }
    }
    if (!m_encoder->close() && m_closeError.isEmpty())
        m_closeError = m_encoder->lastError();
    m_figures = m_meter->figures();
    if (m_closeError.isEmpty() && m_figures.valid)
        m_encoder->writeLoudness(m_figures);
    m_meter.reset();
    m_encoder.reset();
    m_converter.reset();
    return m_closeError;
}

std::vector<int16_t> RecordFile::takeHistory()
{
    std::vector<int16_t> frames = m_history.linear();
    m_history = FrameHistory();
    return frames;
}

// One report per failing spell: a disk that stays full does not flood the journal.
void RecordFile::reportWriteError(const QString &reason, const ErrorSink &report)
{
    m_failedSinceSync = true;
    if (m_failing)
        return;
    m_failing = true;
    report(QStringLiteral("Erreur d'écriture du fichier \"%1\" : %2").arg(m_fileName, reason));
}
