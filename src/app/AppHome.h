#pragma once
// The command line: where the program keeps its settings, journal and start-up trace (the folder
// given with --home; else the executable's folder when it is writable and not the system's program
// folder the package installs to; else the user's data folder), and the other arguments. A home
// that cannot be used is an error the program reports before doing anything; an unknown argument is
// a warning. Also the texts of --help and --version, and where the program's documents are.

#include <QString>
#include <QStringList>

struct AppHome {
    QString folder;
    bool explicitHome = false;   // given with --home
    QStringList otherArguments;  // the known other arguments: "-autostart" (also given as --autostart)
    QString error;               // French, for the standard error; the program must not start
    QStringList warnings;        // French, one per unknown argument
};

AppHome resolveHome(const QStringList &arguments, const QString &executableDir);

// The text --help or --version asks for (French, in the form of GNU programs), or an empty text
// when the command line holds neither.
QString commandLineInfo(const QStringList &arguments);

// The path of one of the program's documents ("A_Lire.txt", "Korvanel.pdf"): in the home folder
// when it is there, else in the folder the package installs it to.
QString documentFile(const QString &appPath, const QString &fileName);
QString installedDocumentFolder();
