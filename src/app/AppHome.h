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
// when the command line holds neither. --help names only the documents found in `documentFolders`.
QString commandLineInfo(const QStringList &arguments, const QStringList &documentFolders);

// Where the program's documents ("A_Lire.txt", "Korvanel.pdf") are looked for, in this order, each
// with its trailing separator: the home folder (when given), the program's own folder (a build puts
// them beside the program), the folder the package installs them to.
QStringList documentFolders(const QString &appPath);
// The first of `folders` that holds `fileName`, or an empty text when none does.
QString documentFile(const QStringList &folders, const QString &fileName);
QString installedDocumentFolder();
// The running program's folder, also before the application object exists.
QString programFolder();
