/*
 * Goes through the recorders' destination folders and sorts what a crash left there: finished
 * hours stay, partial files with audio are moved aside, and those without any are deleted.
 */
#include "recording/CrashLeftovers.h"

#include "common/JournalSink.h"
#include "recording/Recorders.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// "Korvanel01_05-03-2024_14h-15h.mp3": the dash right after the slot's first hour.
bool isSlotName(const QString &fileName)
{
    // Index 25 is 10 characters of name and number, "_", 10 of date, "_" and "14h". The size test
    // keeps at() within the string.
    return fileName.size() > 25 && fileName.at(25) == QLatin1Char('-');
}
}

void CrashLeftovers::tidyAfterCrash()
{
    for (Recorder &rec : m_recorders) {
        const QString folder = rec.settings.OutputDir;
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("Korvanel*")}, QDir::Files, QDir::Name))
            tidy(rec, dir.filePath(name));
    }
}

void CrashLeftovers::tidy(Recorder &rec, const QString &path)
{
    RecordingFileInfo info;
    // Recorders may share a folder; the number check leaves each file to its own recorder.
    if (!isSlotName(QFileInfo(path).fileName()) || !RecordingNames::recordingFileInfo(path, info)
        || info.KorvanelIndex != rec.number)
        return;
    if (spansWholeSlot(toQDateTime(info.DTCreation), toQDateTime(info.DTLastWrite)))
        return;
    if (holdsAudio(path)) {
        m_names.moveAside(rec, path);
        return;
    }
    const QString prefix = rec.namePrefix(m_prefs);
    const QString name = QFileInfo(path).fileName();
    if (QFile::remove(path))
        m_journal.addWarning(QStringLiteral("%1Fichier sans audio laissé par un arrêt incorrect supprimé : \"%2\"")
                                     .arg(prefix, name));
    else
        m_journal.addError(QStringLiteral("%1Suppression impossible du fichier sans audio \"%2\"").arg(prefix, name));
}

bool CrashLeftovers::spansWholeSlot(const QDateTime &created, const QDateTime &lastWritten)
{
    // 14:00:20 to 15:00:02 is 3582 seconds, at least 3540, so a whole slot. 14:00:10 to 14:00:40
    // passes both minute tests but lasts just 30 seconds.
    return created.time().minute() == 0 && lastWritten.time().minute() == 0 && created.secsTo(lastWritten) >= 59 * 60;
}

bool CrashLeftovers::holdsAudio(const QString &path) const
{
    const auto &probe = m_recorders.factory().holdsAudio;
    // In doubt the file is kept: without a probe, or above the size limit, it counts as holding
    // audio and is not opened.
    return !probe || QFileInfo(path).size() > MaxEmptyBytes || probe(path);
}
