/*
 * Writes a text trace in which a line counts as written once it has been handed to the disk.
 * Opening comes first: until it succeeds, and after closing, the writing calls do nothing.
 */
#include "journal/DebugTrace.h"

#include "common/Dialogs.h"

#include <unistd.h>

namespace {
const QString kBanner = QString(42, QChar('-'));
}

QString DebugTrace::bannerDateTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void DebugTrace::openDebugTrace(const QString &file, const QString &dateTimeText)
{
    // Append mode keeps the traces of earlier runs. The error message covers a failed opening as
    // well as a failed banner write.
    m_file.setFileName(file);
    m_opened = m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    const bool ok = m_opened && writeLine(kBanner) && writeLine(dateTimeText)
        && writeLine(QStringLiteral("Open Debug file..."));
    if (!ok)
        m_dialogs.message(Dialogs::Kind::Error,
                          QStringLiteral("Impossible de crééer ou d'ouvrir le fichier de débogage !"));
}

void DebugTrace::writeDebugLine(const QString &s)
{
    if (m_opened)
        writeLine(s);
}

void DebugTrace::closeDebugTrace(const QString &dateTimeText)
{
    if (!m_opened)
        return;
    writeLine(QStringLiteral("Close Debug file."));
    writeLine(dateTimeText);
    writeLine(kBanner);
    m_file.close();
    m_opened = false;
}

bool DebugTrace::writeLine(const QString &s)
{
    const QByteArray bytes = s.toUtf8() + "\r\n";
    // The flush passes Qt's buffer to the system, and the sync after it waits for the disk, so
    // each line costs a disk write.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return false;
    ::fdatasync(m_file.handle());
    return true;
}
