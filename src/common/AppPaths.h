#pragma once
// The program's folders and files: the home folder (with its trailing separator), the settings file,
// the start-up trace, the recordings and journal folders and the configuration file last opened or
// saved. Set at start-up; read by every subsystem that touches a file. UI thread.

#include <QString>

struct AppPaths {
    QString AppPath;
    QString IniFileName;
    QString DebugFileName;
    QString AudioPath;
    QString LogPath;
    QString ConfigFileName;
    QString DataFolder;       // where the "Audio" and "Log" folders of a fresh install go

    static QString iniFileIn(const QString &appPath) { return appPath + QStringLiteral("Korvanel.ini"); }

    void setPaths()
    {
        IniFileName = iniFileIn(AppPath);
        DebugFileName = AppPath + QStringLiteral("debug.txt");
    }
};
