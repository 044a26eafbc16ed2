/*
 * Deletes expired recordings and journal files in two stages. A search walks a folder tree and
 * reports files by name mask and last write time, with a cutoff looser than the retention period.
 * Each reported file then goes through deleteIfExpired, which checks name, kind, use and creation
 * time again and alone decides on deletion. Both stages take the time from the same clock and the
 * period from the same preferences.
 */
#include "storage/Purge.h"

#include "common/Clock.h"
#include "common/RecorderData.h"
#include "journal/Journal.h"
#include "storage/Files.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// A search mask as the file search reads it: case ignored, and "*.*" matches names without a dot.
QRegularExpression maskPattern(QString mask)
{
    // "Log_*.*" becomes "Log_*", which also accepts a name without an extension. The converted
    // expression is anchored, so it must match the whole name.
    if (mask.endsWith(QLatin1String("*.*")))
        mask.chop(2);
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
}

QDateTime lastWriteOf(const fs::directory_entry &entry, std::error_code &ec)
{
    // On failure the returned time means nothing; the caller must test `ec` before using it.
    const fs::file_time_type t = entry.last_write_time(ec);
    const auto sys = std::chrono::file_clock::to_sys(t);
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
}

bool isTwoDigits(const QString &s)
{
    // The size test comes first because a short file name yields fewer than two characters, which
    // must not be indexed.
    return s.size() == 2 && s[0].isDigit() && s[1].isDigit();
}
}

void Purge::purgeOldFiles(const RecorderData &rec)
{
    const AppSettings &prefs = m_prefs;
    Journal &journal = m_journal;
    journal.addEvent(QStringLiteral("Purge automatique, recherche des fichiers dont l'âge est supérieur à %1 jours...")
                             .arg(prefs.BackupDurationInDays));
    if (prefs.AudioFilePurgeAuto)
        search(rec.settings.OutputDir, QStringLiteral("Korvanel%1_*.*").arg(rec.number, 2, 10, QChar('0')));
    else
        journal.addWarning(QStringLiteral("Purge automatique des fichiers audio désactivée."));
    if (prefs.LogFilePurgeAuto)
        search(journal.journalPath(), QStringLiteral("Log_*.*"));
    else
        journal.addWarning(QStringLiteral("Purge automatique des fichiers de suivi (log) désactivée."));
}

void Purge::search(const QString &root, const QString &mask)
{
    // The cutoff lies two days inside the period: with 30 days, files last written more than 28
    // days ago are reported. The exact limit is applied later to the creation time. An old file
    // written to yesterday is not reported at all.
    const QDateTime lastChange = m_clock.now().addDays(2 - qint64(m_prefs.BackupDurationInDays));
    searchFiles(root, mask, lastChange, [this](const QString &name) { deleteIfExpired(name); });
}

void Purge::searchFiles(const QString &root, const QString &mask, const QDateTime &lastChange,
                        const std::function<void(const QString &)> &found)
{
    if (root.isEmpty())
        return;
    const QRegularExpression pattern = maskPattern(mask);
    std::error_code ec;
    // A root that cannot be opened sets `ec`, so the loop never starts. An error while advancing
    // ends the walk quietly, leaving the remaining files for a later search.
    fs::recursive_directory_iterator it(fs::path(root.toStdString()), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry &entry = *it;
        std::error_code entryEc;
        // is_regular_file() looks through a link at its target, hence the separate link test.
        if (!entry.is_regular_file(entryEc) || entry.is_symlink(entryEc))
            continue;   // folders are walked, links neither followed nor reported
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (!pattern.match(name).hasMatch())
            continue;
        const QDateTime written = lastWriteOf(entry, entryEc);
        // A file whose time cannot be read is passed over. The path is copied into a string before
        // the callback, which may delete the file.
        if (!entryEc && written < lastChange)
            found(QString::fromStdString(entry.path().string()));
    }
}

// Whatever the retention period says, the file a recorder is writing stays.
bool Purge::isBeingRecorded(const QFileInfo &file) const
{
    // Canonical paths make different spellings of one file compare equal. The caller has already
    // checked that the file exists, so this path is not empty and cannot match a recorder whose
    // file is missing.
    const QString path = file.canonicalFilePath();
    for (const RecorderData *rec : m_recorders)
        if (rec->run.recording() && QFileInfo(rec->run.OutputFileName).canonicalFilePath() == path)
            return true;
    return false;
}

// The name prefix of the recorder a file name shows; none when there is no such recorder.
QString Purge::namePrefixOf(int recorderNumber) const
{
    for (const RecorderData *rec : m_recorders)
        if (rec->number == recorderNumber)
            return rec->namePrefix(m_prefs);
    return QString();
}

void Purge::deleteIfExpired(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    // Stricter than the search mask, which accepts any extension: among "Log_" files only RTF ones
    // go further.
    const bool journalFile = name.left(4).toUpper() == QLatin1String("LOG_")
                             && info.suffix().toUpper() == QLatin1String("RTF");
    int recorderNumber = 1;
    if (!journalFile) {
        if (name.left(8).toUpper() != QLatin1String("KORVANEL") || !isTwoDigits(name.mid(8, 2)))
            return;
        recorderNumber = name.mid(8, 2).toInt();
    }
    // "TEST" anywhere in the name, in any case, keeps the file whatever its age.
    if (name.toUpper().contains(QLatin1String("TEST")))
        return;
    if (info.isSymLink() || !info.isFile())
        return;   // only regular files are ever deleted
    if (isBeingRecorded(info))
        return;
    DayNumberTime created = 0;
    // Without a creation time there is no age to judge, so the file stays.
    if (!Files::fileCreation(fileName, created))
        return;
    // Only whole days count: with a period of 30, a file 30.9 days old has age 30 and stays, and
    // one of 31.0 days goes.
    const int age = int(std::floor(toDayNumberTime(m_clock.now()) - created));
    if (age <= m_prefs.BackupDurationInDays)
        return;
    Files::deleteFile(fileName);
    m_journal.addEvent(journalFile ? QStringLiteral("%1 : fichier âgé de %2 jours, supprimé.").arg(name, QString::number(age))
                                   : QStringLiteral("%1%2 : fichier âgé de %3 jours, supprimé.")
                                         .arg(namePrefixOf(recorderNumber), name, QString::number(age)));
}
