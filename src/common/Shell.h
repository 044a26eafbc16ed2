#pragma once
// The desktop seam: what the core asks of the windows and of the desktop (splash, window creation
// and placement, showing the journal and the player, opening documents and folders). The windows library
// implements it; tests record the calls. UI thread.

#include <QString>

class Shell {
public:
    virtual ~Shell() = default;
    virtual void splashCreate() = 0;
    virtual void splashShow() = 0;
    virtual void splashSetStatus(const QString &text) = 0;
    virtual void splashClose() = 0;
    virtual void createWindows() = 0;           // main, journal and player windows
    virtual void formsSetDefaultPlacement(bool mainSaved, bool logSaved) = 0;
    virtual void showJournalWindow() = 0;
    virtual void showAudioPlayer() = 0;         // shown, and restored when minimised
    virtual bool openDocument(const QString &path) = 0;   // xdg-open; false when it failed
};
