#include "app/AppHome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppHome App_ResolveHome(const QStringList &arguments, const QString &executableDir)
{
    AppHome home;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--home") && i + 1 < arguments.size()) {
            home.folder = arguments[++i];
            home.explicitHome = true;
        } else if (arg.startsWith(QLatin1String("--home="))) {
            home.folder = arg.mid(7);
            home.explicitHome = true;
        } else {
            home.otherArguments << arg;
        }
    }
    if (!home.explicitHome) {
        if (QFileInfo(executableDir).isWritable())
            home.folder = executableDir;
        else
            home.folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvanel");
    }
    QDir().mkpath(home.folder);
    home.folder = QDir(home.folder).absolutePath();
    return home;
}
