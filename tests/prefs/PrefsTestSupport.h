#pragma once
// Shared steps of the settings tests: an application whose paths are set as start-up sets them,
// and raw access to the files it reads and writes.

#include "AppFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <sys/stat.h>

namespace prefs_test {

// Paths and the audio folder as the start-up folder set-up leaves them; the file counts as writable.
inline void preparePaths(AppFixture &f)
{
    f.app->paths().setPaths();
    f.app->paths().AudioPath = f.home() + "Audio/";
    QDir().mkpath(f.app->paths().AudioPath);
    f.app->userPrefs().IniWritable = true;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

// The keys of one section, in file order.
inline QStringList keysOf(const QByteArray &text, const QString &section)
{
    QStringList keys;
    bool inside = false;
    for (const QString &line : QString::fromUtf8(text).split('\n')) {
        if (line.startsWith('['))
            inside = line.trimmed() == "[" + section + "]";
        else if (inside && line.contains('='))
            keys << line.left(line.indexOf('='));
    }
    return keys;
}

struct LocaleGuard {
    explicit LocaleGuard(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

}
