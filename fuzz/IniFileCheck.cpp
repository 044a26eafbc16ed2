#include "ReaderChecks.h"

#include "common/IniFile.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace {
struct Name {
    QString section;
    QString key;
};

const QString kMissing = QStringLiteral("\x01missing");

// Names the program could ask for: printable characters only (no byte-order mark, no control).
bool printable(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isPrint(); });
}

// The section and key names the file seems to hold, as a person reads them (the first 64); a NUL
// reads as a blank, as the settings layer reads it.
QList<Name> namesIn(QByteArray input)
{
    QList<Name> names;
    QString section;
    for (const QByteArray &raw : input.replace('\0', ' ').split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line.mid(1, line.size() - 2).trimmed();
        else if (eq > 0 && !line.startsWith(QLatin1Char(';')) && !line.startsWith(QLatin1Char('#'))
                 && printable(section) && printable(key))
            names.append({section, key});
        if (names.size() == 64)
            break;
    }
    return names;
}

// Every name read in each type a setting can have; the texts as they read.
QStringList readAll(const QString &path, const QList<Name> &names)
{
    const IniFile ini(path);
    QStringList texts;
    for (const Name &n : names) {
        texts << ini.readString(n.section, n.key, kMissing);
        ini.readInteger(n.section, n.key, 0);
        ini.readBool(n.section, n.key, false);
        ini.readFloat(n.section, n.key, 0.0);
    }
    return texts;
}

bool sameName(const Name &a, const Name &b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0 && a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}
}

// The program writes one setting of a file it did not write itself: that setting reads back as
// written and every other one reads as before.
QString ReaderChecks::iniFile(const QByteArray &input)
{
    const QString path = writeScratchFile(QStringLiteral("Korvanel.ini"), input);
    const QList<Name> names = namesIn(input);
    const QStringList before = readAll(path, names);
    const auto found = std::find_if(before.cbegin(), before.cend(), [](const QString &t) { return t != kMissing; });
    if (found == before.cend())
        return QString();
    const qsizetype target = found - before.cbegin();
    const QString written = before.last() == kMissing ? QStringLiteral("x") : before.last();
    {
        IniFile ini(path);
        ini.writeString(names[target].section, names[target].key, written);
        if (!ini.save())
            return QStringLiteral("the file could not be saved");
    }
    const QStringList after = readAll(path, names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString expected = sameName(names[i], names[target]) ? written : before[i];
        if (after[i] != expected)
            return QStringLiteral("[%1] %2 reads \"%3\" after saving \"%4\" into [%5] %6, expected \"%7\"")
                .arg(names[i].section, names[i].key, after[i], written, names[target].section, names[target].key,
                     expected);
    }
    return QString();
}
