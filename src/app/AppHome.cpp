#include "app/AppHome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
bool isAutoStart(const QString &arg)
{
    return arg.compare(QLatin1String("-autostart"), Qt::CaseInsensitive) == 0
           || arg.compare(QLatin1String("--autostart"), Qt::CaseInsensitive) == 0;
}

// Why `folder` cannot hold the program's files, or an empty text.
QString unusableReason(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("Le dossier de base \"%1\" n'est pas un dossier.").arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("Le dossier de base \"%1\" ne peut pas être créé.").arg(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".korvanel-write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Le dossier de base \"%1\" n'est pas accessible en écriture.").arg(folder);
    return QString();
}
}

AppHome App_ResolveHome(const QStringList &arguments, const QString &executableDir)
{
    AppHome home;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--home") || arg == QLatin1String("--home=")) {
            if (arg == QLatin1String("--home=") || i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                home.error = QStringLiteral("L'option --home demande un dossier : --home DOSSIER.");
                return home;
            }
            home.folder = arguments[++i];
            home.explicitHome = true;
        } else if (arg.startsWith(QLatin1String("--home="))) {
            home.folder = arg.mid(7);
            home.explicitHome = true;
        } else if (isAutoStart(arg)) {
            home.otherArguments << QStringLiteral("-autostart");
        } else {
            home.warnings << QStringLiteral("Argument inconnu ignoré : \"%1\".").arg(arg);
        }
    }
    if (!home.explicitHome) {
        if (QFileInfo(executableDir).isWritable())
            home.folder = executableDir;
        else
            home.folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvanel");
    }
    home.error = unusableReason(home.folder);
    home.folder = QDir(home.folder).absolutePath();
    return home;
}
