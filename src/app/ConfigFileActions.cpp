#include "app/ConfigFileActions.h"

#include "app/SettingsApply.h"
#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "prefs/UserPrefsStore.h"

#include <QFileInfo>

const QString ConfigFileActions::Filter = QStringLiteral("Fichier de configuration Korvanels (*.dat)|*.dat");
const QString ConfigFileActions::DefaultExt = QStringLiteral("dat");

QString ConfigFileActions::datCounterpart(const QString &sFile)
{
    const qsizetype slash = sFile.lastIndexOf(QChar('/'));
    const qsizetype dot = sFile.lastIndexOf(QChar('.'));
    const QString stem = dot > slash ? sFile.left(dot) : sFile;
    return stem + QStringLiteral(".dat");
}

QString ConfigFileActions::dialogFolder() const
{
    return m_paths.ConfigFileName.isEmpty() ? m_paths.AppPath : QFileInfo(m_paths.ConfigFileName).absolutePath();
}

void ConfigFileActions::ActFileOpen()
{
    const QString file = m_dialogs.openFile(Filter, DefaultExt, dialogFolder());
    if (file.isEmpty())
        return;
    if (m_store.loadConfigFile(file))
        m_apply.applySettings();
}

void ConfigFileActions::ActFileSave()
{
    const QString file = m_paths.ConfigFileName.isEmpty() ? QString() : datCounterpart(m_paths.ConfigFileName);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        m_store.saveSettings(file);
    else
        ActFileSaveAs();
}

void ConfigFileActions::ActFileSaveAs()
{
    const QString file = m_dialogs.saveFile(Filter, DefaultExt, dialogFolder());
    if (!file.isEmpty() && m_dialogs.replaceAccepted(file))
        m_store.saveSettings(file);
}

void ConfigFileActions::ActAppSaveUserPrefs()
{
    m_store.saveSettings(m_paths.IniFileName);
}
