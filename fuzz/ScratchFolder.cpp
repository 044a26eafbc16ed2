/*
 * Keeps one temporary folder per process, made on first use, and writes the checks' files there,
 * ending the process when a write falls short.
 */
#include "ReaderChecks.h"

#include <QFile>
#include <QTemporaryDir>

QString ReaderChecks::scratchFolder()
{
    static const QTemporaryDir dir;
    return dir.path() + QLatin1Char('/');
}

QString ReaderChecks::writeScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchFolder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
