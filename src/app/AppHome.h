#pragma once
// The command line: where the program keeps its settings, journal and start-up trace (the folder
// given with --home; else the executable's folder when it is writable; else the user's data
// folder), and the other arguments. A home that cannot be used is an error the program reports
// before doing anything; an unknown argument is a warning.

#include <QString>
#include <QStringList>

struct AppHome {
    QString folder;
    bool explicitHome = false;   // given with --home
    QStringList otherArguments;  // the known other arguments: "-autostart" (also given as --autostart)
    QString error;               // French, for the standard error; the program must not start
    QStringList warnings;        // French, one per unknown argument
};

AppHome App_ResolveHome(const QStringList &arguments, const QString &executableDir);
