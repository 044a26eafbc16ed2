/*
 * Connects the file dialogs to the settings store: a file that loads is applied to the running
 * program at once, and a save writes the current settings to the chosen file. An empty name from a
 * dialog ends the action with nothing changed.
 */
#include "app/ConfigFileActions.h"

#include "app/SettingsApply.h"
#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "prefs/UserPrefsStore.h"

#include <QFileInfo>

const QString ConfigFileActions::Filter = QStringLiteral("Fichier de configuration Korvanels (*.dat)|*.dat");
const QString ConfigFileActions::DefaultExt = QStringLiteral("dat");

QString ConfigFileActions::datCounterpart(const QString &file)
{
    // A dot counts only after the last slash: "/a.b/conf" has its dot at 2 and slash at 4, so the
    // whole name is kept and becomes "/a.b/conf.dat", while "/a.b/conf.ini" loses ".ini" first.
    const qsizetype slash = file.lastIndexOf(QChar('/'));
    const qsizetype dot = file.lastIndexOf(QChar('.'));
    const QString stem = dot > slash ? file.left(dot) : file;
    return stem + QStringLiteral(".dat");
}

QString ConfigFileActions::dialogFolder() const
{
    return m_paths.ConfigFileName.isEmpty() ? m_paths.AppPath : QFileInfo(m_paths.ConfigFileName).absolutePath();
}

void ConfigFileActions::openConfigFile()
{
    const QString file = m_dialogs.openFile(Filter, DefaultExt, dialogFolder());
    if (file.isEmpty())
        return;
    if (m_store.loadConfigFile(file))
        m_apply.applySettings();
}

void ConfigFileActions::saveConfigFile()
{
    const QString file = m_paths.ConfigFileName.isEmpty() ? QString() : datCounterpart(m_paths.ConfigFileName);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        m_store.saveSettings(file);
    else
        saveConfigFileAs();
}

void ConfigFileActions::saveConfigFileAs()
{
    const QString file = m_dialogs.saveFile(Filter, DefaultExt, dialogFolder());
    if (!file.isEmpty() && m_dialogs.replaceAccepted(file))
        m_store.saveSettings(file);
}

void ConfigFileActions::savePreferencesNow()
{
    m_store.saveSettings(m_paths.IniFileName);
}
