#include "ReaderChecks.h"

#include "FuzzSeams.h"
#include "common/AppPaths.h"
#include "common/RecorderData.h"
#include "journal/DebugTrace.h"
#include "prefs/UserPrefsStore.h"

#include <QFile>

namespace {
// Loads every setting of `from` into fresh records as the program does, saves them into a new file
// `toName` and gives that file's text.
QByteArray loadAndSave(const QString &from, const QString &toName)
{
    AppSettings prefs;
    RecorderData recorder(1);
    DriveLowLimits driveLimits;
    AppPaths paths;
    paths.AudioPath = ReaderChecks::scratchFolder() + QStringLiteral("Audio/");
    OneDiskVolumes volumes;
    FuzzJournal journal;
    NoOperatorDialogs dialogs;
    DebugTrace debug(dialogs);
    UserPrefsStore store(prefs, {&recorder}, driveLimits, paths, volumes, journal, debug);

    store.loadSettings(from);
    prefs.IniWritable = true;
    const QString to = ReaderChecks::scratchFolder() + toName;
    QFile::remove(to);
    store.saveSettings(to);
    QFile saved(to);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> linesA = a.split('\n'), linesB = b.split('\n');
    for (qsizetype i = 0; i < qMax(linesA.size(), linesB.size()); ++i)
        if (linesA.value(i) != linesB.value(i))
            return QStringLiteral("line %1: \"%2\" then \"%3\"")
                .arg(i + 1)
                .arg(QString::fromUtf8(linesA.value(i)), QString::fromUtf8(linesB.value(i)));
    return QString();
}
}

// Whatever a configuration file holds, the settings taken from it are settings the program can
// keep: saved and loaded again, they save the same file.
QString ReaderChecks::configurationFile(const QByteArray &input)
{
    const QString source = writeScratchFile(QStringLiteral("Config.dat"), input);
    const QByteArray first = loadAndSave(source, QStringLiteral("Saved1.dat"));
    if (first.isEmpty())
        return QStringLiteral("the settings could not be saved");
    const QByteArray second = loadAndSave(scratchFolder() + QStringLiteral("Saved1.dat"), QStringLiteral("Saved2.dat"));
    if (second != first)
        return QStringLiteral("saved settings change when loaded and saved again, ") + firstDifference(first, second);
    return QString();
}
