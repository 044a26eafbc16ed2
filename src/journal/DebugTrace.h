#pragma once
// The start-up trace "debug.txt": plain lines, each flushed to disk as it is written, between an
// opening and a closing banner. The caller switches it from "AppDebug", read from the settings file
// before the settings are loaded. UI thread.

#include <QDateTime>
#include <QFile>
#include <QString>

class Dialogs;

class DebugTrace {
public:
    explicit DebugTrace(Dialogs &dialogs) : m_dialogs(dialogs) {}

    // The banners' date and time: French short date and long time, whatever the process locale.
    static QString bannerDateTime(const QDateTime &at);
    void openDebugTrace(const QString &file, const QString &dateTimeText);
    void writeDebugLine(const QString &s);
    void closeDebugTrace(const QString &dateTimeText);

private:
    bool writeLine(const QString &s);

    Dialogs &m_dialogs;
    QFile m_file;
    bool m_opened = false;
};
