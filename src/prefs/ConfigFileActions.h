#pragma once
// The main window's actions on settings files: open a configuration file ("*.dat"), save it under
// its name or a new one, and save the preferences file now. The window's menu and tool bar only
// call these; the file dialogs go through the dialog seam. UI thread.

#include <QString>

class KorvanelApp;

class ConfigFileActions {
public:
    explicit ConfigFileActions(KorvanelApp &app) : m_app(app) {}

    static const QString Filter;   // "Fichier de configuration Korvanels (*.dat)|*.dat"
    static const QString DefaultExt;

    // "Ouvrir": the chosen configuration file replaces every setting.
    void ActFileOpen();
    // "Sauver": the ".dat" counterpart of the current configuration file when it exists, else "Sauver sous...".
    void ActFileSave();
    // "Sauver sous...": the chosen file receives every setting (the dialog asks before overwriting).
    void ActFileSaveAs();
    // "Sauver préférences maintenant".
    void ActAppSaveUserPrefs();

    // `sFile` with its extension replaced by ".dat" (added when it has none).
    static QString datCounterpart(const QString &sFile);

private:
    QString dialogFolder() const;

    KorvanelApp &m_app;
};
