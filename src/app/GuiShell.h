#pragma once
// The desktop side of start-up and shutdown: creates the splash and the windows, places them and
// saves their placement when the main window closes, opens documents with the desktop. UI thread.

#include "common/Shell.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"

#include <QPointer>

class KorvanelApp;
class QWidget;

class GuiShell : public Shell {
public:
    void attach(KorvanelApp *app) { m_app = app; }

    void splashCreate() override;
    void splashShow() override;
    void splashSetStatus(const QString &text) override;
    void splashClose() override;
    void createWindows() override;
    void formsSetDefaultPlacement(bool mainSaved, bool logSaved) override;
    void showJournalWindow() override;
    bool openDocument(const QString &path) override;

    TfmMain *mainWindow() const { return m_main; }
    TfmAbout *splash() const { return m_splash; }

private:
    void applySavedPlacement(QWidget *window, const QString &section);
    void saveOnClose();

    KorvanelApp *m_app = nullptr;
    QPointer<TfmAbout> m_splash;
    QPointer<TfmMain> m_main;
    QPointer<QWidget> m_log;
};
