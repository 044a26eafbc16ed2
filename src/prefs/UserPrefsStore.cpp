#include "prefs/UserPrefsStore.h"

#include "app/KorvanelApp.h"
#include "journal/Journal.h"
#include "prefs/IniFile.h"

namespace {
const QString kSystem = QStringLiteral("System");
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
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeInteger(section, QStringLiteral("Left"), p.rect.left());
    ini.writeInteger(section, QStringLiteral("Top"), p.rect.top());
    ini.writeInteger(section, QStringLiteral("Right"), p.rect.right() + 1);
    ini.writeInteger(section, QStringLiteral("Bottom"), p.rect.bottom() + 1);
    ini.writeBool(section, QStringLiteral("Maximized"), p.maximized);
    ini.save();
}

// The settings table arrives with the preferences work; until then the defaults apply and only
// the keys start-up and shutdown depend on are read.
void UserPrefsStore::UserPrefs_Load(const QString &sFile)
{
    IniFile ini(sFile);
    TUserPrefs &p = m_app.UserPrefs;
    p.sAppCloseForbiden = ini.readBool(kSystem, QStringLiteral("sAppCloseForbiden"), false);
    p.AppStartDoWriteTest = ini.readBool(kSystem, QStringLiteral("AppStartDoWriteTest"), true);
    p.AppStartDoStartRec = ini.readBool(kSystem, QStringLiteral("AppStartDoStartRec"), false);
    p.AppDebug = ini.readBool(kSystem, QStringLiteral("AppDebug"), false);
    p.LogInsertEventsToLogTable = ini.readBool(kSystem, QStringLiteral("LogInsertEventsToLogTable"), true);
    UserPrefs_Apply();
    m_app.ConfigFileName = sFile;
}

void UserPrefsStore::UserPrefs_Save(const QString &sFile)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    IniFile ini(sFile);
    ini.writeBool(kSystem, QStringLiteral("FirstUse"), false);
    const TUserPrefs &p = m_app.UserPrefs;
    ini.writeBool(kSystem, QStringLiteral("sAppCloseForbiden"), p.sAppCloseForbiden);
    ini.writeBool(kSystem, QStringLiteral("AppStartDoWriteTest"), p.AppStartDoWriteTest);
    ini.writeBool(kSystem, QStringLiteral("AppStartDoStartRec"), p.AppStartDoStartRec);
    ini.writeBool(kSystem, QStringLiteral("AppDebug"), p.AppDebug);
    ini.save();
    m_app.ConfigFileName = sFile;
}

void UserPrefsStore::UserPrefs_Apply()
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m_app.App_GuiRefresh_Korvanel(idx);
}
