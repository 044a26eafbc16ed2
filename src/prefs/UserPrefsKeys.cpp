#include "prefs/UserPrefsKeys.h"

#include "common/IniFile.h"
#include "common/RecorderData.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

const QString UserPrefsKeys::System = QStringLiteral("System");
const QString UserPrefsKeys::Files = QStringLiteral("Files");
const QString UserPrefsKeys::Http = QStringLiteral("Http");

namespace {
enum class Sect { System, Files, Http, Rec };

// What one key reads into and writes from: the settings and the recorder of the pass, and the audio
// folder of the moment (the destination folder's default). Saving goes through the same table on
// copies, so the records themselves are only read.
struct Target {
    AppSettings &prefs;
    RecorderData &rec;
    const QString &audioPath;
    QList<UserPrefsKeys::Correction> *corrections = nullptr;   // numbers brought into their range
};

// What a number read outside the range the options allow becomes: the nearest bound, or the
// default where the lowest bound destroys something (a retention of one day deletes the archive,
// a limit of one mail leaves every later incident of the day unannounced).
enum class OutOfRange { NearestBound, Default };

// A number read outside [lo, hi] is replaced as `whenOut` says, and the correction noted with the
// text as the file holds it.
template <typename N>
N inRange(N read, const QString &readText, N def, N lo, N hi, OutOfRange whenOut, const QString &sec,
          const QString &key, Target &t)
{
    if (read >= lo && read <= hi)
        return read;
    const N used = whenOut == OutOfRange::Default ? def : std::clamp(read, lo, hi);
    if (t.corrections)
        t.corrections->append({sec, key, readText, QString::number(used)});
    return used;
}

// The whole number stored under the key, wider than an Integer so that one too large to hold
// (99999999999) counts as out of range rather than as no number; nothing when the key is missing
// or holds no number.
std::optional<qint64> storedInteger(const IniFile &ini, const QString &sec, const QString &key)
{
    if (const std::optional<int> value = ini.readIntegerValue(sec, key))
        return *value;
    static const QRegularExpression number(QStringLiteral("^([+-]?[0-9]+|0[xX][0-9a-fA-F]+)$"));
    const QString text = ini.readString(sec, key, QString()).trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.startsWith(QChar('-')) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

using Reader = std::function<void(const IniFile &, const QString &section, const QString &key, Target &)>;
using Writer = std::function<void(IniFile &, const QString &section, const QString &key, Target &)>;

struct Entry {
    Sect sect;
    QString key;
    Reader read;
    Writer write;
    // A program-wide setting that sits in the recorders' pass: read and written in the first
    // recorder's pass only, so that its section keeps it as a single-recorder file has it.
    bool global = false;
};


template <typename T>
using Field = T &(*)(Target &);

// The reading and writing halves of a key, in short.
#define READER [=](const IniFile &ini, const QString &sec, const QString &k, Target &t)
#define WRITER [=](IniFile &ini, const QString &sec, const QString &k, Target &t)

Entry boolKey(Sect s, const char *key, bool def, Field<bool> f)
{
    return {s, key, READER { f(t) = ini.readBool(sec, k, def); }, WRITER { ini.writeBool(sec, k, f(t)); }};
}

// Integers kept in an Integer, a Word or a Byte, within the range the options allow (by default,
// what the field can hold: a Byte never wraps round).
template <typename T>
Entry intKey(Sect s, const char *key, int def, Field<T> f, int lo = std::numeric_limits<T>::min(),
             int hi = std::numeric_limits<T>::max(), OutOfRange whenOut = OutOfRange::NearestBound)
{
    return {s, key, READER {
                const std::optional<qint64> stored = storedInteger(ini, sec, k);
                f(t) = T(stored ? inRange<qint64>(*stored, ini.readString(sec, k, QString()).trimmed(), def, lo, hi,
                                                  whenOut, sec, k, t)
                                : def);
            },
            WRITER { ini.writeInteger(sec, k, int(f(t))); }};
}

Entry realKey(Sect s, const char *key, double def, Field<double> f, double lo, double hi)
{
    return {s, key, READER {
                const double read = ini.readFloat(sec, k, def);
                const double finite = std::isfinite(read) ? read : def;
                f(t) = inRange(finite, QString::number(finite), def, lo, hi, OutOfRange::NearestBound, sec, k, t);
            },
            WRITER { ini.writeFloat(sec, k, f(t)); }};
}

Entry stringKey(Sect s, const char *key, const QString &def, Field<QString> f)
{
    return {s, key, READER { f(t) = ini.readString(sec, k, def); }, WRITER { ini.writeString(sec, k, f(t)); }};
}

Entry maskKey(int row)
{
    return {Sect::Rec, UserPrefsKeys::maskKey(row),
            READER { t.rec.settings.ProgList[row] = UserPrefsKeys::maskFromText(ini.readString(sec, k, QString(24, '1'))); },
            WRITER { ini.writeString(sec, k, UserPrefsKeys::maskToText(t.rec.settings.ProgList[row])); }};
}

// The destination folder's default is the audio folder of the moment.
Entry dirDestKey()
{
    return {Sect::Rec, "DirDest", READER { t.rec.settings.OutputDir = ini.readString(sec, k, t.audioPath); },
            WRITER { ini.writeString(sec, k, t.rec.settings.OutputDir); }};
}

// The first recorder is "Rec"; the others are told apart by their number until they are named.
Entry nameKey()
{
    return {Sect::Rec, "Name", READER {
                const QString def = t.rec.number > 1 ? QStringLiteral("Rec %1").arg(t.rec.number) : QStringLiteral("Rec");
                t.rec.settings.Name = ini.readString(sec, k, def);
            },
            WRITER { ini.writeString(sec, k, t.rec.settings.Name); }};
}

// A saved device that is not there yet stays the saved one.
Entry inputDeviceKey()
{
    return {Sect::Rec, "AudioInputDevice", READER { t.rec.settings.InputDevice = ini.readString(sec, k, QString()); },
            WRITER {
                const QString &wanted = t.rec.run.InputDeviceWanted;
                ini.writeString(sec, k, wanted.isEmpty() ? t.rec.settings.InputDevice : wanted);
            }};
}

// The key of a device that is not there yet stays the saved one.
Entry inputDeviceKeyKey()
{
    return {Sect::Rec, "AudioInputDeviceKey", READER { t.rec.settings.InputDeviceKey = ini.readString(sec, k, QString()); },
            WRITER {
                const bool waiting = !t.rec.run.InputDeviceWanted.isEmpty();
                ini.writeString(sec, k, waiting ? t.rec.run.InputDeviceWantedKey : t.rec.settings.InputDeviceKey);
            }};
}

#undef READER
#undef WRITER

#define PREF(field) [](Target &t) -> auto & { return t.prefs.field; }
#define REC(field) [](Target &t) -> auto & { return t.rec.settings.field; }
#define RUN(field) [](Target &t) -> auto & { return t.rec.run.field; }

// Row 1 of the table, read before the recorders.
const std::vector<Entry> &headKeys()
{
    static const std::vector<Entry> keys{
        boolKey(Sect::System, "AppShowCpuUsage", true, PREF(AppShowCpuUsage)),
        intKey<int>(Sect::System, "RecorderCount", 1, PREF(RecorderCount), 1, MaxRecorderCount),
    };
    return keys;
}

// Rows 2 ... 38, read once per recorder (some are global settings that sit in the recorder's pass).
const std::vector<Entry> &recorderKeys()
{
    static const std::vector<Entry> keys = [] {
        std::vector<Entry> v{
            nameKey(),
            dirDestKey(),
            intKey<int>(Sect::Files, "BackupDurationInDays", 31, PREF(BackupDurationInDays), 1, 365,
                        OutOfRange::Default),
            boolKey(Sect::Files, "AudioFileRename", true, PREF(AudioFileRename)),
            boolKey(Sect::Files, "AudioFileAutoSplit", true, PREF(AudioFileAutoSplit)),
            boolKey(Sect::Files, "RefreshAudioPlayerGridOnRecStop", false,
                    PREF(RefreshAudioPlayerGridOnRecStop)),
            boolKey(Sect::Files, "AudioFilePurgeAuto", true, PREF(AudioFilePurgeAuto)),
            stringKey(Sect::Files, "AudioFileDoneCommand", QString(), PREF(AudioFileDoneCommand)),
            intKey<int>(Sect::Files, "AudioFileOverlapSeconds", 0, PREF(AudioFileOverlapSeconds), 0, 60),
            boolKey(Sect::Rec, "Active", false, REC(ActiveWhenSaved)),
            inputDeviceKey(),
            inputDeviceKeyKey(),
            stringKey(Sect::Rec, "AudioInputDeviceLine", QString(), REC(InputDeviceLine)),
            boolKey(Sect::Rec, "Stereo", true, REC(Stereo)),
            intKey<int>(Sect::Rec, "OutputFormat", 1, REC(OutputFormatIdx)),
            stringKey(Sect::Rec, "OutputParams", QString(), REC(OutputParamsStr)),
            intKey<quint16>(Sect::Rec, "ProgType", 0, REC(ProgType)),
        };
        for (int row = 0; row < 8; ++row)
            v.push_back(maskKey(row));
        const std::vector<Entry> rest{
            boolKey(Sect::Rec, "FaultDetectSilenceActive", false, RUN(Faults.DetectSilence.Active)),
            boolKey(Sect::Rec, "FaultDetectSilenceLinkLeftRight", true, RUN(Faults.DetectSilence.LinkLeftRight)),
            boolKey(Sect::Rec, "FaultDetectSilenceAlwaysAnalyse", false, RUN(Faults.DetectSilence.AlwaysAnalyse)),
            realKey(Sect::Rec, "FaultDetectSilenceThresLeft", -30.0, RUN(Faults.DetectSilence.ThresLeft), -96, -1),
            realKey(Sect::Rec, "FaultDetectSilenceThresRight", -30.0, RUN(Faults.DetectSilence.ThresRight), -96, -1),
            intKey<int>(Sect::Rec, "FaultDetectSilenceMaxDurationLeft", 30, RUN(Faults.DetectSilence.MaxDurationLeft), 1,
                        36000),
            intKey<int>(Sect::Rec, "FaultDetectSilenceMaxDurationRight", 30,
                        RUN(Faults.DetectSilence.MaxDurationRight), 1, 36000),
            boolKey(Sect::Rec, "ComNetMailsActive", false, REC(ComNet.Mails.Active)),
            boolKey(Sect::Rec, "ComNetMailsCountLimit", true, REC(ComNet.Mails.CountLimit)),
            intKey<int>(Sect::Rec, "ComNetMailsCountLimitValue", 30, REC(ComNet.Mails.CountLimitValue), 1, 1000,
                        OutOfRange::Default),
            stringKey(Sect::Rec, "ComNetMailsSMTPHost", QString(), REC(ComNet.Mails.SMTPHost)),
            stringKey(Sect::Rec, "ComNetMailsSMTPUsername", "Username", REC(ComNet.Mails.SMTPUsername)),
            stringKey(Sect::Rec, "ComNetMailsSMTPPassword", "Tirelune", REC(ComNet.Mails.SMTPPassword)),
            stringKey(Sect::Rec, "ComNetMailsMsgFromAddress", QString(), REC(ComNet.Mails.MsgFromAddress)),
            stringKey(Sect::Rec, "ComNetMailsMsgToAddresses", QString(), REC(ComNet.Mails.MsgToAddresses)),
            stringKey(Sect::Rec, "ComNetMailsMsgSubject", "Korvanel - Info incident ", REC(ComNet.Mails.MsgSubject)),
            // Mail security: a file without these keys keeps STARTTLS when offered, the certificate
            // verified and no password over a connection without encryption.
            intKey<int>(Sect::Rec, "ComNetMailsSMTPEncryption", 0, REC(ComNet.Mails.SMTPEncryption), 0, 2,
                        OutOfRange::Default),
            boolKey(Sect::Rec, "ComNetMailsSMTPVerifyCertificate", true, REC(ComNet.Mails.SMTPVerifyCertificate)),
            boolKey(Sect::Rec, "ComNetMailsSMTPAllowPlainLogin", false, REC(ComNet.Mails.SMTPAllowPlainLogin)),
            boolKey(Sect::System, "CpuOverloadLogInsertMsg", false, PREF(CpuOverloadLogInsertMsg)),
            boolKey(Sect::System, "CpuOverloadPauseRec", false, PREF(CpuOverloadPauseRec)),
            boolKey(Sect::System, "SystemErrShowUserMsg", false, PREF(SystemErrShowUserMsg)),
            intKey<quint8>(Sect::Rec, "OffsetHourChangeDetect", 0, PREF(OffsetHourChangeDetect), 0, 59),
            boolKey(Sect::System, "sAppCloseForbiden", false, PREF(appCloseForbidden)),
            boolKey(Sect::Rec, "VuGraphEnabled", true, PREF(VuGraphEnabled)),
        };
        v.insert(v.end(), rest.begin(), rest.end());
        // The program-wide settings among them; the two in the recorder's own section are the
        // hour-change offset and the level chart, which every recorder follows alike.
        for (Entry &e : v)
            e.global = e.sect != Sect::Rec || e.key == QLatin1String("OffsetHourChangeDetect")
                       || e.key == QLatin1String("VuGraphEnabled");
        return v;
    }();
    return keys;
}

// Rows 39 ... 48, the loudness settings and the monitoring server's section, read after the recorders.
const std::vector<Entry> &tailKeys()
{
    static const std::vector<Entry> keys{
        boolKey(Sect::System, "AppStartDoWriteTest", true, PREF(AppStartDoWriteTest)),
        boolKey(Sect::System, "AppStartDoStartRec", false, PREF(AppStartDoStartRec)),
        boolKey(Sect::System, "KorvanelNameShowIndex", true, PREF(KorvanelNameShowIndex)),
        boolKey(Sect::System, "KorvanelNameShowName", false, PREF(KorvanelNameShowName)),
        boolKey(Sect::System, "KorvanelPanelColorRec", true, PREF(KorvanelPanelColorRec)),
        boolKey(Sect::System, "AppDebug", false, PREF(AppDebug)),
        boolKey(Sect::System, "LogFilePurgeAuto", true, PREF(LogFilePurgeAuto)),
        boolKey(Sect::System, "LogFaultsViewTable", true, PREF(LogFaultsViewTable)),
        boolKey(Sect::System, "LogInsertEventsToLogTable", true, PREF(LogInsertEventsToLogTable)),
        intKey<int>(Sect::System, "LogFaultsFontSize", 7, PREF(LogFaultsFontSize), 4, 20),
        boolKey(Sect::System, "LoudnessCheck", false, PREF(LoudnessCheck)),
        intKey<int>(Sect::System, "LoudnessTarget", -23, PREF(LoudnessTarget), -70, 0),
        intKey<int>(Sect::System, "LoudnessTolerance", 1, PREF(LoudnessTolerance), 0, 20),
        boolKey(Sect::System, "LoudnessShowShortTerm", false, PREF(LoudnessShowShortTerm)),
        // The monitoring server; an address other than the loopback is refused without a login.
        boolKey(Sect::Http, "Active", false, PREF(Http.Active)),
        stringKey(Sect::Http, "Address", QStringLiteral("127.0.0.1"), PREF(Http.Address)),
        intKey<int>(Sect::Http, "Port", 8079, PREF(Http.Port), 1, 65535, OutOfRange::Default),
        stringKey(Sect::Http, "User", QString(), PREF(Http.User)),
        stringKey(Sect::Http, "Password", QString(), PREF(Http.Password)),
        stringKey(Sect::Http, "CertificateFile", QString(), PREF(Http.CertificateFile)),
        stringKey(Sect::Http, "KeyFile", QString(), PREF(Http.KeyFile)),
    };
    return keys;
}

// The recorder's keys in the order they are written: "AudioFilePurgeAuto" right after
// "AudioFileRename", and the panel's "Visible" right after the five "Files" keys.
const std::vector<Entry> &recorderSaveKeys()
{
    static const std::vector<Entry> keys = [] {
        std::vector<Entry> v = recorderKeys();
        const auto named = [&v](const char *key) {
            return std::find_if(v.begin(), v.end(), [key](const Entry &e) { return e.key == QLatin1String(key); });
        };
        const Entry purge = *named("AudioFilePurgeAuto");
        v.erase(named("AudioFilePurgeAuto"));
        v.insert(named("AudioFileRename") + 1, purge);
        const auto lastFiles = std::find_if(v.rbegin(), v.rend(), [](const Entry &e) { return e.sect == Sect::Files; });
        v.insert(lastFiles.base(), boolKey(Sect::Rec, "Visible", true, REC(PanelVisible)));
        return v;
    }();
    return keys;
}

#undef PREF
#undef REC
#undef RUN

QString sectionName(Sect s, const RecorderData &rec)
{
    switch (s) {
    case Sect::System: return UserPrefsKeys::System;
    case Sect::Files: return UserPrefsKeys::Files;
    case Sect::Http: return UserPrefsKeys::Http;
    case Sect::Rec: break;
    }
    return UserPrefsKeys::recSection(rec.number);
}

// The recorders after the first leave the program-wide settings to its pass.
bool inPass(const Entry &e, const RecorderData &rec)
{
    return !e.global || rec.number <= 1;
}

void readKeys(const IniFile &ini, const std::vector<Entry> &keys, Target t)
{
    for (const Entry &e : keys)
        if (inPass(e, t.rec))
            e.read(ini, sectionName(e.sect, t.rec), e.key, t);
}

void writeKeys(IniFile &ini, const std::vector<Entry> &keys, Target t)
{
    for (const Entry &e : keys)
        if (inPass(e, t.rec))
            e.write(ini, sectionName(e.sect, t.rec), e.key, t);
}
}

// The keys read before and after the recorders' pass hold no recorder's field: they are given a
// record of none.
QList<UserPrefsKeys::Correction> UserPrefsKeys::loadAll(const IniFile &ini, AppSettings &prefs,
                                                        const std::vector<RecorderData *> &recorders,
                                                        const QString &audioPath)
{
    QList<Correction> corrections;
    RecorderData none(0);
    readKeys(ini, headKeys(), {prefs, none, audioPath, &corrections});
    for (RecorderData *rec : recorders) {
        readKeys(ini, recorderKeys(), {prefs, *rec, audioPath, &corrections});
        rec->settings.PanelVisible = true;   // shown whatever "Visible" says
    }
    readKeys(ini, tailKeys(), {prefs, none, audioPath, &corrections});
    return corrections;
}

void UserPrefsKeys::saveAll(IniFile &ini, const AppSettings &prefs, const std::vector<RecorderData *> &recorders)
{
    ini.writeBool(System, QStringLiteral("FirstUse"), false);
    AppSettings prefsCopy = prefs;
    RecorderData none(0);
    const QString noPath;
    writeKeys(ini, headKeys(), {prefsCopy, none, noPath});
    for (RecorderData *rec : recorders) {
        rec->settings.ActiveWhenSaved = rec->run.active();
        RecorderData copy = *rec;
        writeKeys(ini, recorderSaveKeys(), {prefsCopy, copy, noPath});
    }
    writeKeys(ini, tailKeys(), {prefsCopy, none, noPath});
}

HourRow UserPrefsKeys::maskFromText(const QString &text)
{
    HourRow row{};
    for (int h = 0; h < 24; ++h)
        row[h] = h < text.size() && text[h] == QChar('1');
    return row;
}

QString UserPrefsKeys::maskToText(const HourRow &row)
{
    QString text;
    for (bool programmed : row)
        text += programmed ? QChar('1') : QChar('0');
    return text;
}
