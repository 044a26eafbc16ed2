#pragma once
// One INI file with the semantics operators know from Windows profiles: section and key names
// compare without regard to case, lines the program does not touch are kept, a missing file reads
// as empty and is created by the first save, Booleans are "1"/"0" (any non-zero integer is true),
// integers may be "0x" hexadecimal, reals use the locale's separator, a key found twice reads as
// its first, a value between double quotes reads without them (so a value with blanks at its ends,
// or with quotes at both ends, is written between quotes), line breaks and "=" in a name are blanks
// in the file. Saved files are owner-only (they hold the SMTP password). A corrupt file reads as
// what could be parsed, never crashes.
// Open, act and save within one operation; UI thread.

#include <QString>

#include <memory>
#include <optional>

class IniFile {
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    // The integer stored under the key; nothing when the key is missing or does not convert.
    std::optional<int> readIntegerValue(const QString &section, const QString &key) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    double readFloat(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeFloat(const QString &section, const QString &key, double value);

    // Writes the file back; false when it is read-only, unreadable, would be refused by the next
    // read (over 1 MiB) or cannot be written. The old file then stays as it was.
    bool save();
    // The last save was refused because the file would have grown over 1 MiB.
    bool saveRefusedAsTooLarge() const { return m_saveTooLarge; }

    const QString &path() const { return m_path; }
    // The file exists but was not read: not a regular file (a pipe, a device), over 1 MiB, or
    // unreadable. It reads as empty and is never overwritten.
    bool loadRefused() const { return m_loadRefused; }

private:
    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
    bool m_loadRefused = false;   // an unreadable or oversized file is never overwritten
    bool m_saveTooLarge = false;
};
