#include "common/IniFile.h"

#include "common/Misc.h"
#include "common/SaveFileCommit.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {
// Settings files are a few kilobytes; anything far larger is not ours to read or rewrite.
constexpr qint64 kMaxFileSize = 1024 * 1024;

QByteArray toStore(const QString &s) { return s.toUtf8(); }

// A name is one line without "=" (a drive's keys hold its mount point, which may contain either):
// those characters are blanks in the file, for reading and writing alike.
QByteArray nameToStore(QString name)
{
    for (QChar &c : name)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('='))
            c = QLatin1Char(' ');
    return toStore(name);
}

// Files written by older versions may be in a single-byte code page: keep their accents readable.
QString fromStore(const char *bytes)
{
    const QByteArray raw(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(raw);
}

// A value between double quotes reads without them, as from a Windows profile. The quotes let a
// value keep the blanks at its ends (the reading trims unquoted ones) and a quoted value its quotes.
bool quoted(const QString &s) { return s.size() >= 2 && s.startsWith(QChar('"')) && s.endsWith(QChar('"')); }

QString quoteWhenNeeded(const QString &s)
{
    const bool blankEnds = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    return blankEnds || quoted(s) ? QChar('"') + s + QChar('"') : s;
}

QString unquote(const QString &s) { return quoted(s) ? s.mid(1, s.size() - 2) : s; }

bool parseInteger(QString text, int &out)
{
    text = text.trimmed();
    bool ok = false;
    qlonglong value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (!ok || value < INT_MIN || value > UINT_MAX)
        return false;
    out = int(qint64(value));   // 0xFFFFFFFF reads as -1, as a 32-bit profile value does
    return true;
}
}

struct IniFile::Data {
    // Names compare without regard to case. A key found twice in a section keeps both lines and
    // reads as its first, as in a Windows profile.
    CSimpleIniA ini{false, true, false};
};

IniFile::IniFile(const QString &path) : m_path(path), m_data(std::make_unique<Data>())
{
    m_data->ini.SetSpaces(false);
    QFile file(path);
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return;
    // A pipe would block start-up and a device (a link to /dev/zero) never end: regular files only.
    if (!QFileInfo(path).isFile() || file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        m_loadRefused = true;
        return;
    }
    QByteArray bytes = file.readAll();
    bytes.replace('\0', ' ');
    // A byte-order mark is only one at the very start; elsewhere (files joined together) it would
    // hide the section header or key it precedes. It means nothing in a name or a value.
    bytes.replace("\xEF\xBB\xBF", "");
    m_data->ini.LoadData(bytes.constData(), size_t(bytes.size()));
}

IniFile::~IniFile() = default;

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return m_data->ini.GetValue(nameToStore(section).constData(), nameToStore(key).constData(), nullptr) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const char *value = m_data->ini.GetValue(nameToStore(section).constData(), nameToStore(key).constData(), nullptr);
    return value ? unquote(fromStore(value)) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    return readIntegerValue(section, key).value_or(def);
}

std::optional<int> IniFile::readIntegerValue(const QString &section, const QString &key) const
{
    int value = 0;
    if (hasKey(section, key) && parseInteger(readString(section, key, QString()), value))
        return value;
    return std::nullopt;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    if (!hasKey(section, key))
        return def;
    bool ok = false;
    const double value = QLocale().toDouble(readString(section, key, QString()).trimmed(), &ok);
    return ok ? value : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value is one line: a line break would turn the rest into keys of its own.
    QString line = value;
    line.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    // A duplicated key gets its first line replaced in place, its other lines stay.
    m_data->ini.SetMultiKey(false);
    m_data->ini.SetValue(nameToStore(section).constData(), nameToStore(key).constData(),
                         toStore(quoteWhenNeeded(line)).constData());
    m_data->ini.SetMultiKey(true);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, floatToText(value));
}

bool IniFile::save()
{
    if (m_loadRefused)
        return false;
    const QFileInfo info(m_path);
    // The owner's write bit plays the part of the read-only attribute (root ignores the mode).
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    std::string text;
    if (m_data->ini.Save(text) < 0)
        return false;
    // Rewriting can lengthen a file (a blank line between sections): what the reader would refuse
    // is never written.
    m_saveTooLarge = qint64(text.size()) > kMaxFileSize;
    if (m_saveTooLarge)
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return false;
    return commitWhole(file);
}
