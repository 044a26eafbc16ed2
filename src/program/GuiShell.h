#pragma once
// The desktop side of start-up and shutdown: creates the splash and the windows, places them and
// saves their placement when the main window closes (the player's also when it is closed), opens documents with the desktop. Owns the
// windows, which must be destroyed (destroyWindows) before the application object. Makes the
// splash screen's pauses, the program's only waits. UI thread.

#include "common/Shell.h"
#include "common/SplashPauses.h"
#include "ui/AboutWindow.h"
#include "ui/LogWindow.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowParts.h"
#include "ui/PlayerWindow.h"

#include <memory>
#include <utility>

class KorvanelApp;
class QWidget;

class GuiShell : public Shell, public SplashPauses {
public:
    void attach(KorvanelApp *app) { m_app = app; }
    void destroyWindows();
    // What the main window works with, from the application object.
    static MainWindowParts partsOf(KorvanelApp &app);

    void splashCreate() override;
    void splashShow() override;
    void splashSetStatus(const QString &text) override;
    void splashClose() override;
    void createWindows() override;
    void formsSetDefaultPlacement(bool mainSaved, bool logSaved) override;
    void showJournalWindow() override;
    void showAudioPlayer() override;
    bool openDocument(const QString &path) override;

    MainWindow *mainWindow() const { return m_main.get(); }
    LogWindow *logWindow() const { return m_log.get(); }
    AboutWindow *splash() const { return m_splash.get(); }
    PlayerWindow *playerWindow() const { return m_player.get(); }

private:
    void keepSplashShown(unsigned ms) override;
    void applySavedPlacement(QWidget *window, const QString &section);
    void followFramingUntilPlaced();
    void placeLogBelowMain();
    void saveOnClose();
    void savePlayerPlacement();

    KorvanelApp *m_app = nullptr;
    std::unique_ptr<AboutWindow> m_splash;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<LogWindow> m_log;
    std::unique_ptr<PlayerWindow> m_player;
};
