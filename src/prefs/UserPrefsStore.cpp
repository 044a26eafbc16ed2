#include "prefs/UserPrefsStore.h"

#include "app/KorvanelApp.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"
#include "prefs/IniFile.h"
#include "prefs/UserPrefsKeys.h"
#include "recording/Multimedia.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/DriveLimits.h"
#include "storage/VolumeTable.h"

#include <QFileInfo>

namespace {
const QString &kSystem = UserPrefsKeys::System;
}

bool UserPrefsStore::UserPrefs_IniWriteTest(const QString &sFile)
{
    m_app.UserPrefs.IniWritable = false;
    IniFile ini(sFile);
    ini.writeString(kSystem, QStringLiteral("IniWriteTest"), QStringLiteral("OK"));
    m_app.UserPrefs.IniWritable = ini.save();
    if (!m_app.UserPrefs.IniWritable)
        m_app.journal().Log_AddWarning(QStringLiteral(
            "Fichier Korvanel.ini en lecture seule. Sauvegarde automatique des préférences utilisateur impossible."));
    return m_app.UserPrefs.IniWritable;
}

void UserPrefsStore::UserPrefs_CheckLastClose(const QString &sFile)
{
    IniFile ini(sFile);
    const bool firstUse = ini.readBool(kSystem, QStringLiteral("FirstUse"), true);
    const bool closedOK = ini.readBool(kSystem, QStringLiteral("ClosedOK"), false);
    if (!firstUse && !closedOK)
        m_app.journal().Log_AddError(QStringLiteral("Démarrage application - Détection Arrêt incorrect machine !"));
}

void UserPrefsStore::UserPrefs_SetClosedOK(const QString &sFile, bool bOK)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeBool(kSystem, QStringLiteral("ClosedOK"), bOK);
    ini.save();
}

void UserPrefsStore::UserPrefs_SetActiveOnAppStart(const QString &sFile, int idx, bool bActive)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeBool(recSection(idx), QStringLiteral("ActiveOnAppStart"), bActive);
    ini.save();
}

bool UserPrefsStore::UserPrefs_GetActiveOnAppStart(const QString &sFile, int idx)
{
    return IniFile(sFile).readBool(recSection(idx), QStringLiteral("ActiveOnAppStart"), false);
}

int UserPrefsStore::UserPrefs_ReadInteger(const QString &sFile, const QString &sSection, const QString &sKey,
                                          int iDefault)
{
    return IniFile(sFile).readInteger(sSection, sKey, iDefault);
}

void UserPrefsStore::UserPrefs_WriteInteger(const QString &sFile, const QString &sSection, const QString &sKey,
                                            int iValue)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeInteger(sSection, sKey, iValue);
    ini.save();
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
    if (!m_app.UserPrefs.IniWritable || p.rect.isNull())
        return;
    IniFile ini(sFile);
    ini.writeInteger(section, QStringLiteral("Left"), p.rect.left());
    ini.writeInteger(section, QStringLiteral("Top"), p.rect.top());
    ini.writeInteger(section, QStringLiteral("Right"), p.rect.right() + 1);
    ini.writeInteger(section, QStringLiteral("Bottom"), p.rect.bottom() + 1);
    ini.writeBool(section, QStringLiteral("Maximized"), p.maximized);
    ini.save();
}

void UserPrefsStore::UserPrefs_Load(const QString &sFile)
{
    // Whether a recorder is active is never taken from a file: a stored "Active" would make the tick
    // record for a recorder nobody activated, or stop supervising one that is recording. Only the
    // operator and the automatic restart activate a recorder.
    std::array<bool, KorvanelCount + 1> active{};
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        active[idx] = m_app.Korvanels[idx].Active;
    {
        const IniFile ini(sFile);
        UserPrefsKeys::loadAll(ini, m_app);
        loadDriveLimits(ini);
    }
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m_app.Korvanels[idx].Active = active[idx];
    UserPrefs_Apply();
    Korvanel_SetFileOpened(sFile);
}

void UserPrefsStore::UserPrefs_Save(const QString &sFile)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    UserPrefsKeys::saveAll(ini, m_app);
    saveDriveLimits(ini);
    if (!ini.save())
        m_app.debug().Debug_WriteLn(QStringLiteral("UserPrefs_Save : Err!"));
    Korvanel_SetFileOpened(sFile);
}

// Drives ready now get their stored limit (default: on, 100 MiB); the others have none (off, 0).
void UserPrefsStore::loadDriveLimits(const IniFile &ini)
{
    m_app.DriveLowLimits.clear();
    for (const Volume &v : m_app.volumes().volumes()) {
        if (!v.ready)
            continue;
        TDriveLowLimit &limit = m_app.DriveLowLimits[v.mountPoint];
        limit.LowLimit = ini.readBool(kSystem, UserPrefsKeys::driveLowLimitKey(v.mountPoint), true);
        limit.LowLimitValue = ini.readInteger(kSystem, UserPrefsKeys::driveLowLimitValueKey(v.mountPoint), 100);
    }
}

// Only drives ready now and known to the table are written: the keys of a drive that is absent, or
// that appeared after the settings were loaded and was never given a limit, stay as they are.
void UserPrefsStore::saveDriveLimits(IniFile &ini)
{
    for (const Volume &v : m_app.volumes().volumes()) {
        const auto entry = m_app.DriveLowLimits.constFind(v.mountPoint);
        if (!v.ready || entry == m_app.DriveLowLimits.cend())
            continue;
        ini.writeBool(kSystem, UserPrefsKeys::driveLowLimitKey(v.mountPoint), entry->LowLimit);
        ini.writeInteger(kSystem, UserPrefsKeys::driveLowLimitValueKey(v.mountPoint), int(entry->LowLimitValue));
    }
}

void UserPrefsStore::Korvanel_SetFileOpened(const QString &sFile)
{
    m_app.ConfigFileName = sFile;
}

// Pushes the loaded settings into the recorder, the panel and the windows.
void UserPrefsStore::UserPrefs_Apply()
{
    applyCpuUsageAction();
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        TKorvanel &k = m_app.Korvanels[idx];
        m_app.Korvanel_SetName(idx, k.Name);
        m_app.programmes().AdvProg_Load(k.ProgListAdvanced, idx, false);
        // One fixed panel: showing it and placing the panels change nothing here.
        m_app.App_GuiRefresh_Korvanel(idx);
        if (!QFileInfo(k.OutputDir).isDir())
            k.OutputDir = m_app.AudioPath;
        DriveLimits limits(m_app.DriveLowLimits, m_app.volumes());
        k.FreeDiskSpaceLowLimit = limits.Drive_GetFreeDiskSpaceLowLimit(k.OutputDir);
        k.FreeDiskSpaceLowLimitValue = limits.Drive_GetFreeDiskSpaceLowLimitValue(k.OutputDir);
        m_app.diskSpace().App_GuiRefresh_DiskSpace(idx, k.OutputDir);
        applyAudioInput(idx);
        m_app.multimedia().Korvanel_RestoreOutputChoice(idx);
    }
    m_app.journal().window().applyPrefs();   // the fault table's font size, row height and view
}

// The stored device, then the stored line when the device offers it, else its first line.
void UserPrefsStore::applyAudioInput(int idx)
{
    const QString line = m_app.Korvanels[idx].InputDeviceLine;
    m_app.multimedia().Korvanel_SetAudioDevice(idx, m_app.Korvanels[idx].InputDevice);
    const QStringList lines = m_app.view().get().recorder.lines;
    const int i = int(lines.indexOf(line));
    if (i >= 0)
        m_app.multimedia().Korvanel_SetAudioDeviceLine(idx, i, line);
    else if (!lines.isEmpty())
        m_app.multimedia().Korvanel_SetAudioDeviceLine(idx, 0, line);
}

// The CPU gauge's action takes the stored state, as ActAppShowCpuUsageExecute without a sender
// leaves it: an unchecked gauge reads 0 (the window greys it).
void UserPrefsStore::applyCpuUsageAction()
{
    const bool checked = m_app.UserPrefs.AppShowCpuUsage;
    m_app.view().update([checked](MainView &v) {
        v.cpuUsageChecked = checked;
        if (!checked)
            v.cpuLoad = 0;
    });
}
