#pragma once
// The settings keys of the preferences file, in the order they are read, with their sections,
// value types, defaults and the fields they land in; the same table writes them back in the save
// order. Configuration files ("*.dat") use the same keys. UI thread.

#include "common/Types.h"

#include <QList>
#include <QString>

#include <vector>

class IniFile;
struct RecorderData;

class UserPrefsKeys {
public:
    static const QString System;   // "System"
    static const QString Files;    // "Files"
    static const QString Http;     // "Http": the monitoring server
    static QString recSection(int recorderNumber) { return QStringLiteral("Rec%1").arg(recorderNumber); }

    // A number read outside the range the options allow, and the value used instead.
    struct Correction {
        QString section;
        QString key;
        QString read;
        QString used;
    };

    // Every setting from `ini` into UserPrefs and the recorders; missing or unreadable values take
    // their defaults, numbers out of range the nearest bound, or the default where the lowest bound
    // destroys something (the corrections are returned). "DirDest" defaults to the audio folder as
    // it is at that moment. A recorder's "Active" is read into its ActiveWhenSaved, never applied.
    static QList<Correction> loadAll(const IniFile &ini, AppSettings &prefs,
                                     const std::vector<RecorderData *> &recorders, const QString &audioPath);
    // "FirstUse" = 0 first, then every setting (and the recorder's "Visible") in the save order. Each
    // recorder's ActiveWhenSaved is set from whether it is active now, and written as its "Active".
    static void saveAll(IniFile &ini, const AppSettings &prefs, const std::vector<RecorderData *> &recorders);

    // An hour mask: 24 characters, "1" for a programmed hour; a shorter text leaves the rest off.
    static HourRow maskFromText(const QString &text);
    static QString maskToText(const HourRow &row);
    static QString maskKey(int row) { return QStringLiteral("ProgListDay%1").arg(row); }

    // Keys of one drive's low limit, by its mount point.
    static QString driveLowLimitKey(const QString &mountPoint) { return "Drive_" + mountPoint + "_LowLimit"; }
    static QString driveLowLimitValueKey(const QString &mountPoint)
    {
        return "Drive_" + mountPoint + "_LowLimitValue";
    }
};
