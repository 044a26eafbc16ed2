#include "storage/DestinationFolder.h"

#include "common/AppPaths.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFileInfo>

void DestinationFolder::checkDestination(int idx)
{
    TKorvanel &k = m_recorders[idx];
    const bool present = QFileInfo(k.OutputDir).isDir();
    if (!present)
        useFallback(idx);
    else if (!k.FallbackDir.isEmpty())
        useDestination(idx);
}

// The files stay in the folder the journal named, even when the start-up write test moves the
// audio folder afterwards.
void DestinationFolder::useFallback(int idx)
{
    TKorvanel &k = m_recorders[idx];
    if (!k.FallbackDir.isEmpty())
        return;
    k.FallbackDir = m_paths.AudioPath;
    const QString prefix = m_recorders.namePrefix(idx);
    const QString checks = QString::number(CheckSeconds);
    if (QFileInfo::exists(QDir::cleanPath(k.OutputDir)))   // "name/" of a file reads as missing
        m_journal.addError(QStringLiteral("%1Destination des enregistrements \"%2\" : c'est un fichier, pas un dossier. "
                                              "Enregistrement dans le dossier \"%3\" en attendant un dossier à cet "
                                              "emplacement (vérification toutes les %4 secondes).")
                                   .arg(prefix, k.OutputDir, k.FallbackDir, checks));
    else
        m_journal.addError(QStringLiteral("%1Dossier de destination \"%2\" introuvable. Enregistrement dans le dossier "
                                              "\"%3\" en attendant son retour (vérification toutes les %4 secondes).")
                                   .arg(prefix, k.OutputDir, k.FallbackDir, checks));
    m_names.checkOutputDir(idx);
}

void DestinationFolder::useDestination(int idx)
{
    TKorvanel &k = m_recorders[idx];
    k.FallbackDir.clear();
    m_journal.addOk(QStringLiteral("%1Dossier de destination \"%2\" de nouveau disponible : les prochains fichiers "
                                       "y seront enregistrés.")
                            .arg(m_recorders.namePrefix(idx), k.OutputDir));
    m_names.checkOutputDir(idx);   // the panel no longer shows it missing
}
