/*
 * Collects the engine's loudness figures for a file that has just been closed, journals them, and
 * adds a warning when the integrated figure strays from the operator's target by more than the
 * tolerance. The engine is asked under the name the file was recorded as, while the journal shows
 * its final name.
 */
#include "recording/LoudnessReport.h"

#include "common/JournalSink.h"
#include "recording/Recorder.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {
// French decimal comma; a file that stayed below the gate has no integrated loudness.
QString figure(double value)
{
    // Infinities and NaN alike come out as "-inf"; -23.04 gives "-23,0".
    return std::isfinite(value) ? QLocale(QLocale::French).toString(value, 'f', 1) : QStringLiteral("-inf");
}
}

QString LoudnessReport::figuresLine(const QString &fileName, const FileLoudness &l)
{
    return QStringLiteral("Sonie du fichier \"%1\" : %2 LUFS, plage %3 LU, crête vraie %4 dBTP.")
        .arg(fileName, figure(l.integrated), figure(l.range), figure(l.truePeak));
}

void LoudnessReport::fileFinished(Recorder &rec, const QString &recordedAs, const QString &finalName)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    const FileLoudness l = engine->TakeFileLoudness(recordedAs);
    if (!l.valid)
        return;
    const QString prefix = rec.namePrefix(m_prefs), name = QFileInfo(finalName).fileName();
    m_journal.addEvent(prefix + figuresLine(name, l));
    // With a target of -23 and a tolerance of 1, -24.0 passes and -24.1 warns. An infinite figure
    // is beyond a finite tolerance, so it warns too.
    if (!m_prefs.LoudnessCheck || std::abs(l.integrated - m_prefs.LoudnessTarget) <= m_prefs.LoudnessTolerance)
        return;
    m_journal.addWarning(prefix + QStringLiteral("Sonie du fichier \"%1\" hors de la cible (%2 LUFS, tolérance %3 LU) : %4 LUFS.")
                                      .arg(name, QString::number(m_prefs.LoudnessTarget),
                                           QString::number(m_prefs.LoudnessTolerance), figure(l.integrated)));
}
