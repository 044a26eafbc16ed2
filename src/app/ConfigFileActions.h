#pragma once
// The main window's actions on settings files: open a configuration file ("*.dat"), save it under
// its name or a new one, and save the preferences file now. The window's menu and tool bar only
// call these; the file dialogs go through the dialog seam. UI thread.

#include <QString>

class Dialogs;
class SettingsApply;
class UserPrefsStore;
struct AppPaths;

class ConfigFileActions {
public:
    ConfigFileActions(Dialogs &dialogs, UserPrefsStore &store, SettingsApply &apply, const AppPaths &paths)
        : m_dialogs(dialogs), m_store(store), m_apply(apply), m_paths(paths)
    {
    }

    static const QString Filter;   // "Fichier de configuration Korvanels (*.dat)|*.dat"
    static const QString DefaultExt;

    // "Ouvrir": the chosen configuration file replaces every setting; one that cannot be read
    // changes nothing.
    void openConfigFile();
    // "Sauver": the ".dat" counterpart of the current configuration file when it exists, else "Sauver sous...".
    void saveConfigFile();
    // "Sauver sous...": the chosen file receives every setting; an existing one only when the
    // operator agrees to replace it.
    void saveConfigFileAs();
    // "Sauver préférences maintenant".
    void savePreferencesNow();

    // `file` with its extension replaced by ".dat" (added when it has none).
    static QString datCounterpart(const QString &file);

private:
    QString dialogFolder() const;

    Dialogs &m_dialogs;
    UserPrefsStore &m_store;
    SettingsApply &m_apply;
    const AppPaths &m_paths;
};
