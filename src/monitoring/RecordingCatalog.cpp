#include "monitoring/RecordingCatalog.h"

#include "common/Clock.h"
#include "recording/Recorders.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {
constexpr int kDays = 31;   // the player's grid: today and the 30 days before
// Bounds of a listing, which runs on the UI thread: a destination folder set to the root of a
// big disk is walked only this far, so a request never holds the tick for long.
constexpr int kMaxFiles = 20000;
constexpr int kMaxFolders = 500;
constexpr int kMaxDepth = 8;

// The files of `folder` and its subfolders (links to folders not followed) whose names match
// `mask`, a folder's files before its subfolders, in name order, within the bounds above.
void walk(const QString &folder, const QString &mask, int depth, int &foldersLeft,
          const std::function<void(const QString &)> &found)
{
    if (depth > kMaxDepth || foldersLeft <= 0)
        return;
    --foldersLeft;
    QDir dir(folder);
    dir.setSorting(QDir::Name);
    for (const QString &name : dir.entryList({mask}, QDir::Files | QDir::Hidden))
        found(dir.filePath(name));
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
        walk(dir.filePath(sub), mask, depth + 1, foldersLeft, found);
}

void listFolder(const RecorderData &rec, const QString &folder, const QDate &today, QList<CatalogFile> &out)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return;
    const QString rootSlash = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    const QString recording = rec.run.recording() ? QFileInfo(rec.run.OutputFileName).canonicalFilePath() : QString();
    int foldersLeft = kMaxFolders;
    const QString mask = QStringLiteral("Korvanel%1_*.*").arg(rec.number, 2, 10, QLatin1Char('0'));
    walk(root, mask, 0, foldersLeft, [&](const QString &file) {
        const QFileInfo info(file);
        // A link could lead anywhere: only the folder's own regular files are served.
        if (out.size() >= kMaxFiles || info.isSymLink() || !info.isFile())
            return;
        const QString canonical = info.canonicalFilePath();
        if (!canonical.startsWith(rootSlash) || info.fileName().toUpper().contains(QStringLiteral("TEST")))
            return;
        RecordingFileInfo parsed;
        if (!RecordingNames::recordingFileInfo(canonical, parsed) || parsed.KorvanelIndex != rec.number)
            return;
        const QDate date(parsed.YearStart, parsed.MonthStart, parsed.DayStart);
        if (!date.isValid() || date.daysTo(today) >= kDays || date.daysTo(today) < 0)
            return;
        CatalogFile f;
        f.relativePath = canonical.mid(rootSlash.size());
        f.fullPath = canonical;
        f.size = info.size();
        f.recording = canonical == recording;
        f.date = date;
        f.hour = parsed.HourStart;
        out.append(f);
    });
}
} // namespace

QList<CatalogFile> RecordingCatalog::list(const RecorderData &rec, const QDate &today)
{
    QList<CatalogFile> files;
    listFolder(rec, rec.settings.OutputDir, today, files);
    if (!rec.run.FallbackDir.isEmpty()
        && QFileInfo(rec.run.FallbackDir).canonicalFilePath() != QFileInfo(rec.settings.OutputDir).canonicalFilePath())
        listFolder(rec, rec.run.FallbackDir, today, files);
    std::stable_sort(files.begin(), files.end(), [](const CatalogFile &a, const CatalogFile &b) {
        return std::pair(a.date, a.hour) < std::pair(b.date, b.hour);
    });
    return files;
}

const QList<CatalogFile> &RecordingCatalog::files(int recorderNumber, int maxAgeMs)
{
    static const QList<CatalogFile> none;
    const Recorder *rec = m_recorders.find(recorderNumber);
    if (!rec)
        return none;
    Listing &listing = m_listings[recorderNumber];
    if (!listing.age.isValid() || listing.age.elapsed() >= maxAgeMs) {
        listing.files = list(*rec, m_clock.now().date());
        listing.age.start();
    }
    return listing.files;
}

const CatalogFile *RecordingCatalog::find(int recorderNumber, const QString &relativePath)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const CatalogFile &f : files(recorderNumber, attempt == 0 ? 5000 : 1000))
            if (f.relativePath == relativePath)
                return &f;
    }
    return nullptr;
}
