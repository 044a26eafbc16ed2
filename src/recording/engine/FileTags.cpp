/*
 * Builds the texts and numbers that describe a recording from its names and the time of its first
 * sample. The names are cleaned once, on construction, and the texts are made on demand; without a
 * valid time they leave the date out.
 */
#include "recording/engine/FileTags.h"

#include "common/Version.h"

#include <QStringList>

FileTags::FileTags(const RecordTags &tags, const QDateTime &firstSample)
    : m_recorder(cleaned(tags.recorder, MaxNameLength)),
      m_slot(cleaned(tags.slot, MaxNameLength)),
      m_firstSample(firstSample)
{
}

QString FileTags::title() const
{
    QStringList parts{m_recorder};
    if (m_firstSample.isValid())
        parts << m_firstSample.toString(QStringLiteral("dd/MM/yyyy"));
    parts << m_slot;
    // Empty names are dropped so that they leave no stray space in the title.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString FileTags::date() const
{
    return m_firstSample.isValid() ? m_firstSample.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FileTags::comment() const
{
    if (!m_firstSample.isValid())
        return software();
    return QStringLiteral("%1, premier échantillon le %2")
        .arg(software(), m_firstSample.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm:ss.zzz")));
}

QString FileTags::software()
{
    return QStringLiteral("Korvanel " KORVANEL_VERSION);
}

quint64 FileTags::timeReference(int rate) const
{
    if (!m_firstSample.isValid())
        return 0;
    // Rounded to the nearest sample: 15 ms at 44100 Hz is 661.5, giving 662.
    return (quint64(m_firstSample.time().msecsSinceStartOfDay()) * quint64(rate) + 500) / 1000;
}

QByteArray FileTags::asciiField(const QString &text, int size)
{
    QByteArray out;
    // Decomposition splits "é" into "e" and a mark, which is skipped; "€" becomes '?'. Each
    // character kept is one byte, so the size is a byte count.
    for (const char32_t c : text.normalized(QString::NormalizationForm_KD).toUcs4()) {
        if (QChar::isMark(c))
            continue;   // the accent of a decomposed letter
        if (out.size() == size)
            break;
        out += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    return out;
}

QString FileTags::cleaned(const QString &text, int maxLength)
{
    QString line;
    for (const char32_t c : text.toUcs4())
        line += QChar::isPrint(c) ? QString::fromUcs4(&c, 1) : QStringLiteral(" ");
    QString out;   // counted and cut by characters, never inside a surrogate pair
    int count = 0;
    for (const char32_t c : line.simplified().toUcs4()) {
        if (count++ == maxLength)
            break;
        out += QString::fromUcs4(&c, 1);
    }
    // The cut can fall just after a space.
    return out.trimmed();
}
