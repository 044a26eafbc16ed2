#pragma once
// Where the program keeps its settings, journal and start-up trace: the folder given with
// --home; else the executable's folder when it is writable; else the user's data folder.

#include <QString>
#include <QStringList>

struct AppHome {
    QString folder;
    bool explicitHome = false;   // given with --home
    QStringList otherArguments;  // the rest of the command line ("-autostart", ...)
};

AppHome App_ResolveHome(const QStringList &arguments, const QString &executableDir);
