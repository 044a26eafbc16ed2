#include "prefs/UserPrefsStore.h"

#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/VolumeTable.h"
#include "journal/DebugTrace.h"
#include "prefs/UserPrefsKeys.h"

#include <QFileInfo>

namespace {
const QString &kSystem = UserPrefsKeys::System;
const QString kFaultTable = QStringLiteral("TblFaults");
}

bool UserPrefsStore::testIniWrite(const QString &sFile)
{
    m_prefs.IniWritable = false;
    IniFile ini(sFile);
    ini.writeString(kSystem, QStringLiteral("IniWriteTest"), QStringLiteral("OK"));
    m_prefs.IniWritable = saveFile(ini);
    if (!m_prefs.IniWritable && !ini.saveRefusedAsTooLarge())
        m_journal.addWarning(QStringLiteral(
            "Fichier Korvanel.ini en lecture seule. Sauvegarde automatique des préférences utilisateur impossible."));
    return m_prefs.IniWritable;
}

bool UserPrefsStore::checkLastClose(const QString &sFile)
{
    IniFile ini(sFile);
    const bool firstUse = ini.readBool(kSystem, QStringLiteral("FirstUse"), true);
    const bool closedOK = ini.readBool(kSystem, QStringLiteral("ClosedOK"), false);
    if (firstUse || closedOK)
        return false;
    m_journal.addError(QStringLiteral("Démarrage application - Détection Arrêt incorrect machine !"));
    return true;
}

void UserPrefsStore::setClosedOk(const QString &sFile, bool bOK)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeBool(kSystem, QStringLiteral("ClosedOK"), bOK);
    saveFile(ini);
}

void UserPrefsStore::setActiveOnAppStart(const QString &sFile, int idx, bool bActive)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeBool(recSection(idx), QStringLiteral("ActiveOnAppStart"), bActive);
    saveFile(ini);
}

bool UserPrefsStore::activeOnAppStart(const QString &sFile, int idx)
{
    return IniFile(sFile).readBool(recSection(idx), QStringLiteral("ActiveOnAppStart"), false);
}

bool UserPrefsStore::startRecordingOnAppStart(const QString &sFile)
{
    return IniFile(sFile).readBool(kSystem, QStringLiteral("AppStartDoStartRec"), false);
}

void UserPrefsStore::writeInteger(const QString &sFile, const QString &sSection, const QString &sKey,
                                            int iValue)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeInteger(sSection, sKey, iValue);
    saveFile(ini);
}

int UserPrefsStore::readInteger(const QString &sFile, const QString &sSection, const QString &sKey, int iDefault)
{
    return IniFile(sFile).readInteger(sSection, sKey, iDefault);
}

bool UserPrefsStore::readDebugSwitch(const QString &sFile)
{
    return IniFile(sFile).readBool(kSystem, QStringLiteral("AppDebug"), false);
}

bool UserPrefsStore::readMailServerCheckAtStart(const QString &sFile)
{
    return IniFile(sFile).readBool(kSystem, QStringLiteral("AppStartComNetMailsCheckForSMTPServerConnection"), true);
}

QList<int> UserPrefsStore::readFaultTableWidths(const QString &sFile, QList<int> widths)
{
    const IniFile ini(sFile);
    for (qsizetype c = 0; c < widths.size(); ++c)
        widths[c] = ini.readInteger(kFaultTable, QStringLiteral("Col%1").arg(c), widths[c]);
    return widths;
}

void UserPrefsStore::writeFaultTableWidths(const QString &sFile, const QList<int> &widths)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(sFile);
    for (qsizetype c = 0; c < widths.size(); ++c)
        ini.writeInteger(kFaultTable, QStringLiteral("Col%1").arg(c), widths[c]);
    saveFile(ini);
}

WindowPlacement UserPrefsStore::readPlacement(const QString &sFile, const QString &section)
{
    IniFile ini(sFile);
    WindowPlacement p;
    const int left = ini.readInteger(section, QStringLiteral("Left"), 0);
    const int top = ini.readInteger(section, QStringLiteral("Top"), 0);
    const int right = ini.readInteger(section, QStringLiteral("Right"), 0);
    const int bottom = ini.readInteger(section, QStringLiteral("Bottom"), 0);
    p.rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    p.maximized = ini.readBool(section, QStringLiteral("Maximized"), false);
    p.saved = right != 0 || bottom != 0;
    return p;
}

void UserPrefsStore::writePlacement(const QString &sFile, const QString &section, const WindowPlacement &p)
{
    // A window that does not exist has no placement: an empty one would read back as saved.
    if (!m_prefs.IniWritable || p.rect.isNull())
        return;
    IniFile ini(sFile);
    ini.writeInteger(section, QStringLiteral("Left"), p.rect.left());
    ini.writeInteger(section, QStringLiteral("Top"), p.rect.top());
    ini.writeInteger(section, QStringLiteral("Right"), p.rect.right() + 1);
    ini.writeInteger(section, QStringLiteral("Bottom"), p.rect.bottom() + 1);
    ini.writeBool(section, QStringLiteral("Maximized"), p.maximized);
    saveFile(ini);
}

void UserPrefsStore::loadSettings(const QString &sFile)
{
    const IniFile ini(sFile);
    if (ini.loadRefused())
        m_journal.addError(QStringLiteral("Fichier de réglages \"%1\" non lu (pas un fichier ordinaire, plus de 1 Mo "
                                              "ou illisible) : réglages par défaut, fichier laissé tel quel.")
                                   .arg(sFile));
    loadFrom(ini);
}

bool UserPrefsStore::loadConfigFile(const QString &sFile)
{
    const IniFile ini(sFile);
    if (ini.loadRefused() || !QFileInfo::exists(sFile)) {
        m_journal.addError(QStringLiteral("Fichier de configuration \"%1\" non lu (absent, pas un fichier ordinaire, "
                                              "plus de 1 Mo ou illisible) : réglages inchangés.")
                                   .arg(sFile));
        return false;
    }
    loadFrom(ini);
    return true;
}

void UserPrefsStore::loadFrom(const IniFile &ini)
{
    // Whether a recorder is active is never taken from a file: a stored "Active" would make the tick
    // record for a recorder nobody activated, or stop supervising one that is recording. Only the
    // operator and the automatic restart activate a recorder.
    std::array<bool, KorvanelCount + 1> active{};
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        active[idx] = m_recorders[idx].Active;
    for (const UserPrefsKeys::Correction &c : UserPrefsKeys::loadAll(ini, m_prefs, m_recorders, m_paths.AudioPath))
        m_journal.addWarning(QStringLiteral("Réglage \"%1\" de la section [%2] hors limites : %3 remplacé par %4.")
                                     .arg(c.key, c.section, c.read, c.used));
    loadDriveLimits(ini);
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m_recorders[idx].Active = active[idx];
    setFileOpened(ini.path());
}

void UserPrefsStore::saveSettings(const QString &sFile)
{
    if (!m_prefs.IniWritable)
        return;
    IniFile ini(sFile);
    UserPrefsKeys::saveAll(ini, m_prefs, m_recorders);
    saveDriveLimits(ini);
    if (!saveFile(ini))
        m_debug.writeDebugLine(QStringLiteral("UserPrefs_Save : Err!"));
    setFileOpened(sFile);
}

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
    m_driveLimits.clear();
    for (const Volume &v : m_volumes.volumes()) {
        if (!v.ready)
            continue;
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
        const auto entry = m_driveLimits.constFind(v.mountPoint);
        if (!v.ready || entry == m_driveLimits.cend())
            continue;
        ini.writeBool(kSystem, UserPrefsKeys::driveLowLimitKey(v.mountPoint), entry->LowLimit);
        ini.writeInteger(kSystem, UserPrefsKeys::driveLowLimitValueKey(v.mountPoint), int(entry->LowLimitValue));
    }
}

void UserPrefsStore::setFileOpened(const QString &sFile)
{
    m_paths.ConfigFileName = sFile;
}
