/*
 * Turns the open and save commands into loads and saves by the preferences store. An empty name
 * from a dialog ends the action with nothing loaded or saved. Saving falls back on the dialog when
 * no ".dat" file exists yet.
 */
#include "prefs/ConfigFileActions.h"

#include "app/KorvanelApp.h"
#include "prefs/UserPrefsStore.h"

#include <QFileInfo>

const QString ConfigFileActions::Filter = QStringLiteral("Fichier de configuration Korvanels (*.dat)|*.dat");
const QString ConfigFileActions::DefaultExt = QStringLiteral("dat");

QString ConfigFileActions::datCounterpart(const QString &sFile)
{
    // Only a dot after the last slash starts an extension: "/a.b/studio" (dot 2, slash 4) becomes
    // "/a.b/studio.dat".
    const qsizetype slash = sFile.lastIndexOf(QChar('/'));
    const qsizetype dot = sFile.lastIndexOf(QChar('.'));
    const QString stem = dot > slash ? sFile.left(dot) : sFile;
    return stem + QStringLiteral(".dat");
}

QString ConfigFileActions::dialogFolder() const
{
    return m_app.ConfigFileName.isEmpty() ? m_app.AppPath : QFileInfo(m_app.ConfigFileName).absolutePath();
}

void ConfigFileActions::ActFileOpen()
{
    const QString file = m_app.dialogs().openFile(Filter, DefaultExt, dialogFolder());
    if (!file.isEmpty())
        m_app.prefs().UserPrefs_Load(file);
}

void ConfigFileActions::ActFileSave()
{
    // Without the empty check, datCounterpart would turn an empty name into a bare ".dat".
    const QString file = m_app.ConfigFileName.isEmpty() ? QString() : datCounterpart(m_app.ConfigFileName);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        m_app.prefs().UserPrefs_Save(file);
    else
        ActFileSaveAs();
}

void ConfigFileActions::ActFileSaveAs()
{
    const QString file = m_app.dialogs().saveFile(Filter, DefaultExt, dialogFolder());
    if (!file.isEmpty())
        m_app.prefs().UserPrefs_Save(file);
}

void ConfigFileActions::ActAppSaveUserPrefs()
{
    m_app.prefs().UserPrefs_Save(m_app.IniFileName);
}
