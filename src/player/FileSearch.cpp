/*
 * Walks a folder tree depth first and hands each matching file to a callback as it is met, so the
 * caller gets results during run. initSearch must come first, since run does nothing without a
 * path and masks.
 */
#include "player/FileSearch.h"

#include <QDir>

namespace {
constexpr int kMaxDepth = 64;   // a deeper tree is no recordings folder
}

void FileSearch::initSearch(const QString &path, const QString &masks)
{
    m_path = path;
    m_masks = masks.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &mask : m_masks)
        mask = mask.trimmed();
}

void FileSearch::run(const std::function<void(const QString &)> &found) const
{
    if (m_path.isEmpty() || m_masks.isEmpty())
        return;
    walk(QDir::cleanPath(m_path), found, 0);
}

void FileSearch::walk(const QString &folder, const std::function<void(const QString &)> &found, int depth) const
{
    QDir dir(folder);
    if (depth > kMaxDepth || !dir.exists())
        return;
    // Both entryList calls below use this order, and the browser's list order follows from it.
    dir.setSorting(QDir::Name);
    for (const QString &name : dir.entryList(m_masks, QDir::Files | QDir::Hidden))
        found(dir.filePath(name));
    // No name mask here: files may match inside a folder whose own name does not.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
        walk(dir.filePath(sub), found, depth + 1);
}
