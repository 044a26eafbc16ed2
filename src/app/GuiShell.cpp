/*
 * Gives start-up and shutdown their real windows. The splash and windows are held by QPointer,
 * which turns null when its object is deleted, so calls made without a splash do nothing. The main
 * window's closing signal leads to saveOnClose, which hands the placements to the application and
 * then ends the event loop.
 */
#include "app/GuiShell.h"

#include "app/AppLifecycle.h"
#include "ui/HtmlHint.h"
#include "app/KorvanelApp.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"
#include "journal/Journal.h"
#include "ui/frmLog.h"
#include "prefs/UserPrefsStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

void GuiShell::splashCreate()
{
    qApp->installEventFilter(new HtmlHint(qApp));
    m_splash = new TfmAbout(m_app->App_GetMainVersion());
    m_splash->prepareAsSplash();
    // The event loop is not running yet during start-up, so pending events are handled by hand to
    // get the splash painted.
    QApplication::processEvents();
}

void GuiShell::splashShow()
{
    if (!m_splash)
        return;
    m_splash->show();
    QApplication::processEvents();
}

void GuiShell::splashSetStatus(const QString &text)
{
    if (!m_splash)
        return;
    m_splash->setInitStatus(text);
    QApplication::processEvents();
}

void GuiShell::splashClose()
{
    if (!m_splash)
        return;
    m_splash->hide();
    delete m_splash;
}

void GuiShell::createWindows()
{
    m_main = new TfmMain(*m_app);
    // The window must survive its own closing, because its geometry is still read afterwards.
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(m_main, &TfmMain::closing, m_main, [this] { saveOnClose(); });
    m_main->show();
    m_log = new TfmLog(*m_app);
    m_main->startMetering();
}

void GuiShell::formsSetDefaultPlacement(bool mainSaved, bool logSaved)
{
    if (!m_main)
        return;
    if (mainSaved)
        applySavedPlacement(m_main, QStringLiteral("fmMain"));
    else
        m_main->move(4, 4);
    if (!m_log)
        return;
    if (logSaved) {
        applySavedPlacement(m_log, QStringLiteral("fmLog"));
    } else {
        // The main window is placed first since the journal goes under it: with top 4, height 600
        // and width 800, the journal starts at 4 + 600 + 6 = 610 and is 804 wide.
        const QRect frame = m_main->frameGeometry();
        m_log->setGeometry(2, frame.top() + frame.height() + 6, frame.width() + 4, 340);
    }
}

void GuiShell::applySavedPlacement(QWidget *window, const QString &section)
{
    const WindowPlacement p = m_app->prefs().readPlacement(m_app->IniFileName, section);
    window->setGeometry(p.rect);
    if (p.maximized)
        window->showMaximized();
}

void GuiShell::showJournalWindow()
{
    if (!m_log)
        return;
    m_log->show();
    m_log->raise();
}

bool GuiShell::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void GuiShell::saveOnClose()
{
    auto placementOf = [](QWidget *w) {
        WindowPlacement p;
        if (w) {
            // For a maximised window this is the size it returns to, so the saved rectangle is not
            // the full screen.
            p.rect = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
            p.maximized = w->isMaximized();
        }
        return p;
    };
    m_app->lifecycle().FormClose(placementOf(m_main), placementOf(m_log),
                                 m_app->journal().window().view().pnlLogHeight);
    QApplication::quit();
}
