/*
 * Moves a recorder between its own OutputDir and the audio folder. FallbackDir serves both as the
 * substitute path and as the mark that the move was made: checkDestination weighs it against the
 * folder's presence, so the journal entry and the name check come on a change, not on each call.
 */
#include "storage/DestinationFolder.h"

#include "common/AppPaths.h"
#include "common/JournalSink.h"
#include "common/RecorderData.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFileInfo>

void DestinationFolder::checkDestination(RecorderData &rec)
{
    const bool present = QFileInfo(rec.settings.OutputDir).isDir();
    if (!present)
        useFallback(rec);
    else if (!rec.run.FallbackDir.isEmpty())
        useDestination(rec);
}

// The files stay in the folder the journal named, even when the start-up write test moves the
// audio folder afterwards.
void DestinationFolder::useFallback(RecorderData &rec)
{
    QString &fallback = rec.run.FallbackDir;
    if (!fallback.isEmpty())
        return;
    // fallback is a reference into rec.run, so this assignment makes the switch and also supplies
    // the path quoted in the messages below.
    fallback = m_paths.AudioPath;
    const QString prefix = rec.namePrefix(m_prefs);
    const QString &destination = rec.settings.OutputDir;
    const QString checks = QString::number(CheckSeconds);
    if (QFileInfo::exists(QDir::cleanPath(destination)))   // "name/" of a file reads as missing
        m_journal.addError(QStringLiteral("%1Destination des enregistrements \"%2\" : c'est un fichier, pas un dossier. "
                                              "Enregistrement dans le dossier \"%3\" en attendant un dossier à cet "
                                              "emplacement (vérification toutes les %4 secondes).")
                                   .arg(prefix, destination, fallback, checks));
    else
        m_journal.addError(QStringLiteral("%1Dossier de destination \"%2\" introuvable. Enregistrement dans le dossier "
                                              "\"%3\" en attendant son retour (vérification toutes les %4 secondes).")
                                   .arg(prefix, destination, fallback, checks));
    m_names.checkOutputDir(rec);
}

void DestinationFolder::useDestination(RecorderData &rec)
{
    // Clearing it ends the fallback and rearms the check: if the folder vanishes again,
    // useFallback takes the current AudioPath and journals anew. OutputDir was never altered, so
    // nothing needs restoring.
    rec.run.FallbackDir.clear();
    m_journal.addOk(QStringLiteral("%1Dossier de destination \"%2\" de nouveau disponible : les prochains fichiers "
                                       "y seront enregistrés.")
                            .arg(rec.namePrefix(m_prefs), rec.settings.OutputDir));
    m_names.checkOutputDir(rec);   // the panel no longer shows it missing
}
