/*
 * Keeps settings in ini files. Each method opens an IniFile on the path it is given, reads or
 * changes its keys and, when it writes, hands the result to saveFile. Full loads run through
 * loadFrom, which fills the shared settings and recorders, then the drive limits, then records the
 * path as the opened file. The writers other than testIniWrite do nothing while
 * m_prefs.IniWritable is false, so that test has to succeed before anything else is written.
 */
#include "prefs/UserPrefsStore.h"

#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/JournalSink.h"
#include "common/RecorderData.h"
#include "common/VolumeTable.h"
#include "journal/DebugTrace.h"
#include "prefs/UserPrefsKeys.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// A reference, not a copy: a copy made during static initialization could be taken before the
// string in the other source file is constructed.
const QString &kSystem = UserPrefsKeys::System;
const QString kFaultTable = QStringLiteral("TblFaults");
}

bool UserPrefsStore::testIniWrite(const QString &file)
{
    // The flag is false until the trial save succeeds, and the other writing methods return early
    // on it.
    m_prefs.IniWritable = false;
    IniFile ini(file);
    ini.writeString(kSystem, QStringLiteral("IniWriteTest"), QStringLiteral("OK"));
    m_prefs.IniWritable = saveFile(ini);
    // saveFile has already journalled a refusal for size, so the read-only warning is kept for the
    // other failures.
    if (!m_prefs.IniWritable && !ini.saveRefusedAsTooLarge())
        m_journal.addWarning(QStringLiteral(
            "Fichier Korvanel.ini en lecture seule. Sauvegarde automatique des préférences utilisateur impossible."));
    return m_prefs.IniWritable;
}

bool UserPrefsStore::checkLastClose(const QString &file)
{
    IniFile ini(file);
    // The two defaults differ on purpose: a file without "FirstUse" counts as a first use and
    // raises no alarm, while once saveAll has written "FirstUse" as 0, a missing "ClosedOK" counts
    // as a bad stop.
    const bool firstUse = ini.readBool(kSystem, QStringLiteral("FirstUse"), true);
    const bool closedOK = ini.readBool(kSystem, QStringLiteral("ClosedOK"), false);
    if (firstUse || closedOK)
        return false;
    m_journal.addError(QStringLiteral("Démarrage application - Détection Arrêt incorrect machine !"));
    return true;
}

void UserPrefsStore::setClosedOk(const QString &file, bool closedOk)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(file);
    ini.writeBool(kSystem, QStringLiteral("ClosedOK"), closedOk);
    saveFile(ini);
}

// "ActiveOnAppStart" is a separate key from the recorder's "Active" in the settings table, so a
// full save does not write it.
void UserPrefsStore::setActiveOnAppStart(const QString &file, const RecorderData &rec, bool active)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(file);
    ini.writeBool(recSection(rec.number), QStringLiteral("ActiveOnAppStart"), active);
    saveFile(ini);
}

bool UserPrefsStore::activeOnAppStart(const QString &file, const RecorderData &rec)
{
    return IniFile(file).readBool(recSection(rec.number), QStringLiteral("ActiveOnAppStart"), false);
}

// Reads the count without loading the settings. The clamp gives at least one recorder: a stored 0
// or -3 becomes 1.
int UserPrefsStore::recorderCountIn(const QString &file)
{
    return std::clamp(IniFile(file).readInteger(kSystem, QStringLiteral("RecorderCount"), 1), 1, MaxRecorderCount);
}

bool UserPrefsStore::startRecordingOnAppStart(const QString &file)
{
    return IniFile(file).readBool(kSystem, QStringLiteral("AppStartDoStartRec"), false);
}

void UserPrefsStore::writeInteger(const QString &file, const QString &section, const QString &key, int value)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(file);
    ini.writeInteger(section, key, value);
    saveFile(ini);
}

int UserPrefsStore::readInteger(const QString &file, const QString &section, const QString &key, int defaultValue)
{
    return IniFile(file).readInteger(section, key, defaultValue);
}

bool UserPrefsStore::readDebugSwitch(const QString &file)
{
    return IniFile(file).readBool(kSystem, QStringLiteral("AppDebug"), false);
}

bool UserPrefsStore::readMailServerCheckAtStart(const QString &file)
{
    return IniFile(file).readBool(kSystem, QStringLiteral("AppStartComNetMailsCheckForSMTPServerConnection"), true);
}

QList<int> UserPrefsStore::readFaultTableWidths(const QString &file, QList<int> widths)
{
    const IniFile ini(file);
    // The caller's list sets both the number of columns and the defaults: with three widths,
    // "Col0" to "Col2" are read, and a missing key keeps the width passed in.
    for (qsizetype c = 0; c < widths.size(); ++c)
        widths[c] = ini.readInteger(kFaultTable, QStringLiteral("Col%1").arg(c), widths[c]);
    return widths;
}

void UserPrefsStore::writeFaultTableWidths(const QString &file, const QList<int> &widths)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(file);
    for (qsizetype c = 0; c < widths.size(); ++c)
        ini.writeInteger(kFaultTable, QStringLiteral("Col%1").arg(c), widths[c]);
    saveFile(ini);
}

WindowPlacement UserPrefsStore::readPlacement(const QString &file, const QString &section)
{
    IniFile ini(file);
    WindowPlacement p;
    const int left = ini.readInteger(section, QStringLiteral("Left"), 0);
    const int top = ini.readInteger(section, QStringLiteral("Top"), 0);
    const int right = ini.readInteger(section, QStringLiteral("Right"), 0);
    const int bottom = ini.readInteger(section, QStringLiteral("Bottom"), 0);
    // The file holds edges one past the last pixel, whereas QRect's corner is inclusive. Left 100
    // and Right 900 give right() = 899 and a width of 800.
    p.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    p.maximized = ini.readBool(section, QStringLiteral("Maximized"), false);
    // Missing keys read as 0, so a section with neither "Right" nor "Bottom" counts as not saved.
    p.saved = right != 0 || bottom != 0;
    return p;
}

void UserPrefsStore::writePlacement(const QString &file, const QString &section, const WindowPlacement &p)
{
    // A window that does not exist has no placement: an empty one would read back as saved.
    if (!m_prefs.IniWritable || p.rect.isNull())
        return;
    IniFile ini(file);
    ini.writeInteger(section, QStringLiteral("Left"), p.rect.left());
    ini.writeInteger(section, QStringLiteral("Top"), p.rect.top());
    // Adds back the one that readPlacement takes off: right() = 899 is stored as 900.
    ini.writeInteger(section, QStringLiteral("Right"), p.rect.right() + 1);
    ini.writeInteger(section, QStringLiteral("Bottom"), p.rect.bottom() + 1);
    ini.writeBool(section, QStringLiteral("Maximized"), p.maximized);
    saveFile(ini);
}

void UserPrefsStore::loadSettings(const QString &file)
{
    const IniFile ini(file);
    // Unlike in loadConfigFile, a refusal here is only journalled: loadFrom still runs and the
    // path still becomes the opened file.
    if (ini.loadRefused())
        m_journal.addError(QStringLiteral("Fichier de réglages \"%1\" non lu (pas un fichier ordinaire, plus de 1 Mo "
                                              "ou illisible) : réglages par défaut, fichier laissé tel quel.")
                                   .arg(file));
    loadFrom(ini);
}

bool UserPrefsStore::loadConfigFile(const QString &file)
{
    const IniFile ini(file);
    // Returning before loadFrom matters because loading replaces missing keys with defaults; an
    // absent file would otherwise reset the current settings.
    if (ini.loadRefused() || !QFileInfo::exists(file)) {
        m_journal.addError(QStringLiteral("Fichier de configuration \"%1\" non lu (absent, pas un fichier ordinaire, "
                                              "plus de 1 Mo ou illisible) : réglages inchangés.")
                                   .arg(file));
        return false;
    }
    loadFrom(ini);
    return true;
}

// Only recorders already in m_recorders are filled; the "RecorderCount" read here just lands in
// m_prefs. Corrected numbers are journalled one by one: a "LogFaultsFontSize" of 50 is reported as
// replaced by 20, its upper bound, but a "Port" of 0 by its default 8079.
void UserPrefsStore::loadFrom(const IniFile &ini)
{
    // Whether a recorder is active is never taken from a file: the stored "Active" only lands in the
    // recorder's ActiveWhenSaved. Only the operator and the automatic restart activate a recorder.
    for (const UserPrefsKeys::Correction &c : UserPrefsKeys::loadAll(ini, m_prefs, m_recorders, m_paths.AudioPath))
        m_journal.addWarning(QStringLiteral("Réglage \"%1\" de la section [%2] hors limites : %3 remplacé par %4.")
                                     .arg(c.key, c.section, c.read, c.used));
    loadDriveLimits(ini);
    setFileOpened(ini.path());
}

void UserPrefsStore::saveSettings(const QString &file)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(file);
    // Also updates each live recorder's ActiveWhenSaved from its present state, so this call
    // changes more than the file.
    UserPrefsKeys::saveAll(ini, m_prefs, m_recorders);
    saveDriveLimits(ini);
    if (!saveFile(ini))
        m_debug.writeDebugLine(QStringLiteral("UserPrefs_Save : Err!"));
    setFileOpened(file);
}

// Journals only the refusal for size. For other failures the caller gets false and reports them
// itself if it needs to, as testIniWrite and saveSettings do.
bool UserPrefsStore::saveFile(IniFile &ini)
{
    if (ini.save())
        return true;
    if (ini.saveRefusedAsTooLarge())
        m_journal.addError(QStringLiteral("Fichier de réglages \"%1\" non enregistré : il dépasserait 1 Mo et ne "
                                              "pourrait plus être relu ; l'ancien fichier est gardé tel quel.")
                                   .arg(ini.path()));
    return false;
}

// Drives ready now get their stored limit (default: on, 100 MiB); the others have none (off, 0).
void UserPrefsStore::loadDriveLimits(const IniFile &ini)
{
    // Emptied first so that a drive no longer ready keeps no limit from an earlier load.
    m_driveLimits.clear();
    for (const Volume &v : m_volumes.volumes()) {
        if (!v.ready)
            continue;
        // The subscript creates the entry, which is what later lets saveDriveLimits write this
        // drive.
        DriveLowLimit &limit = m_driveLimits[v.mountPoint];
        limit.LowLimit = ini.readBool(kSystem, UserPrefsKeys::driveLowLimitKey(v.mountPoint), true);
        limit.LowLimitValue = ini.readInteger(kSystem, UserPrefsKeys::driveLowLimitValueKey(v.mountPoint), 100);
    }
}

// Only drives ready now and known to the table are written: the keys of a drive that is absent, or
// that appeared after the settings were loaded and was never given a limit, stay as they are.
void UserPrefsStore::saveDriveLimits(IniFile &ini)
{
    for (const Volume &v : m_volumes.volumes()) {
        // Looked up with constFind because a subscript would add an entry for an unknown drive and
        // so write limits nobody set.
        const auto entry = m_driveLimits.constFind(v.mountPoint);
        if (!v.ready || entry == m_driveLimits.cend())
            continue;
        ini.writeBool(kSystem, UserPrefsKeys::driveLowLimitKey(v.mountPoint), entry->LowLimit);
        ini.writeInteger(kSystem, UserPrefsKeys::driveLowLimitValueKey(v.mountPoint), int(entry->LowLimitValue));
    }
}

void UserPrefsStore::setFileOpened(const QString &file)
{
    m_paths.ConfigFileName = file;
}
