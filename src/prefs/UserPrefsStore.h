#pragma once
// The settings file's operations: the write test, the incorrect-shutdown markers, the restart flag,
// single integers, window placements, and loading, saving and applying every setting. Each
// operation opens the file, acts on its keys and closes it. UI thread.

#include <QRect>
#include <QString>

class IniFile;
class KorvanelApp;

struct WindowPlacement {
    QRect rect;            // left, top, right, bottom as stored
    bool maximized = false;
    bool saved = false;    // the section holds a placement ("Right" or "Bottom" non-zero)
};

class UserPrefsStore {
public:
    explicit UserPrefsStore(KorvanelApp &app) : m_app(app) {}

    bool UserPrefs_IniWriteTest(const QString &sFile);
    void UserPrefs_CheckLastClose(const QString &sFile);
    void UserPrefs_SetClosedOK(const QString &sFile, bool bOK);
    void UserPrefs_SetActiveOnAppStart(const QString &sFile, int idx, bool bActive);
    bool UserPrefs_GetActiveOnAppStart(const QString &sFile, int idx);
    int UserPrefs_ReadInteger(const QString &sFile, const QString &sSection, const QString &sKey, int iDefault);
    void UserPrefs_WriteInteger(const QString &sFile, const QString &sSection, const QString &sKey, int iValue);

    WindowPlacement readPlacement(const QString &sFile, const QString &section);
    void writePlacement(const QString &sFile, const QString &section, const WindowPlacement &placement);

    void UserPrefs_Load(const QString &sFile);
    void UserPrefs_Save(const QString &sFile);
    void UserPrefs_Apply();

    // "Sauver" and "Ouvrir" remember the configuration file last loaded or saved.
    void Korvanel_SetFileOpened(const QString &sFile);

    static QString recSection(int idx) { return QStringLiteral("Rec%1").arg(idx); }

private:
    void loadDriveLimits(const IniFile &ini);
    void saveDriveLimits(IniFile &ini);
    void applyAudioInput(int idx);
    void applyCpuUsageAction();

    KorvanelApp &m_app;
};
