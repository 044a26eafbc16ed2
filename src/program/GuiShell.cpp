#include "program/GuiShell.h"

#include "common/ScreenFit.h"
#include "app/AppLifecycle.h"
#include "app/KorvanelApp.h"
#include "app/MainPresenter.h"
#include "common/Version.h"
#include "journal/Journal.h"
#include "player/AudioPlayer.h"
#include "prefs/UserPrefsStore.h"
#include "program/WindowFrameWatch.h"
#include "program/WindowShownWatch.h"
#include "supervision/LevelMeter.h"
#include "ui/HtmlHint.h"
#include "ui/WindowOnScreen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <chrono>

void GuiShell::splashCreate()
{
    qApp->installEventFilter(new HtmlHint(qApp));
    m_splash = std::make_unique<AboutWindow>(mainVersion());
    m_splash->prepareAsSplash();
    // Start-up runs before the main event loop is entered, so pending paint events have to be
    // processed by hand here and in the other splash steps.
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

// The windows, the splash's text included, keep being drawn while the pause lasts.
void GuiShell::keepSplashShown(unsigned ms)
{
    // A nested loop rather than a sleep: events go on being delivered, so a close request can
    // arrive during a pause and the caller must expect it.
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void GuiShell::splashClose()
{
    if (!m_splash)
        return;
    m_splash->hide();
    m_splash.reset();
}

MainWindowParts GuiShell::partsOf(KorvanelApp &a)
{
    // The values are matched by position, so their order must follow that of MainWindowParts.
    return {a.view(), a.recorders(), a.paths(), a.clock(), a.dialogs(), a.shell(), a.recorder(), a.multimedia(),
            a.names(), a.diskSpace(), a.listening(), a.configFiles(), a.lifecycle(), a.counters(), a.cpu(), a.mails(),
            a.options(), a.drives(), a.player()};
}

void GuiShell::createWindows()
{
    m_main = std::make_unique<MainWindow>(partsOf(*m_app));
    QObject::connect(m_main.get(), &MainWindow::closing, m_main.get(), [this] { saveOnClose(); });
    // The meter polls the engine, the panel and the status strip follow the records and the clock
    // ticks only while the operator can see them; what was left undone is done when he can again.
    new WindowShownWatch(m_main.get(), [this](bool onScreen) {
        m_app->levelMeter().setDisplayed(onScreen);
        m_app->presenter().setDisplayed(onScreen);
        m_main->setOnScreen(onScreen);
    });
    m_main->show();
    m_log = std::make_unique<LogWindow>(m_app->journal());
    m_player = std::make_unique<PlayerWindow>(m_app->player());
    QObject::connect(m_player.get(), &PlayerWindow::closing, m_player.get(), [this] { savePlayerPlacement(); });
    const WindowPlacement p = m_app->prefs().readPlacement(m_app->paths().IniFileName, QStringLiteral("fmAudioPlayer"));
    if (p.saved) {
        applyPlacementOnScreen(m_player.get(), p.rect);
        if (p.maximized)
            m_player->setWindowState(Qt::WindowMaximized);   // once shown
    } else {
        QRect centred(QPoint(), m_player->size());
        centred.moveCenter(availableAreaFor(m_main.get(), m_main->geometry()).center());
        setGeometryOnScreen(m_player.get(), centred);
    }
}

void GuiShell::destroyWindows()
{
    // The pointers become null here, which is what callers of mainWindow() test before they ask
    // for a close.
    m_player.reset();
    m_log.reset();
    m_main.reset();
    m_splash.reset();
}

void GuiShell::formsSetDefaultPlacement(bool mainSaved, bool logSaved)
{
    if (!m_main)
        return;
    if (mainSaved)
        applySavedPlacement(m_main.get(), QStringLiteral("fmMain"));
    else {
        limitSizeToScreen(m_main.get());
        m_main->move(availableAreaFor(m_main.get(), m_main->geometry()).topLeft() + QPoint(4, 4));
    }
    if (!m_log)
        return;
    if (logSaved) {
        applySavedPlacement(m_log.get(), QStringLiteral("fmLog"));
    } else {
        placeLogBelowMain();
        followFramingUntilPlaced();
    }
}

// The journal's title bar goes under the main window's frame. Both frames are known only once the
// window system has framed each window, which it may do before or after this placement, and it may
// still move the main window for a moment: the journal follows until then.
void GuiShell::followFramingUntilPlaced()
{
    const auto place = [this] { placeLogBelowMain(); };
    new WindowFrameWatch(m_main.get(), place, std::chrono::seconds(10));
    new WindowFrameWatch(m_log.get(), place);
}

void GuiShell::placeLogBelowMain()
{
    const QRect mainFrame = m_main->frameGeometry();
    const QMargins logFrame = windowFrameMargins(m_log.get());
    setGeometryOnScreen(m_log.get(), journalPlacement(mainFrame, logFrame, availableAreaFor(m_main.get(), mainFrame)));
}

void GuiShell::applySavedPlacement(QWidget *window, const QString &section)
{
    const WindowPlacement p = m_app->prefs().readPlacement(m_app->paths().IniFileName, section);
    // The rectangle goes in before maximising, so that the window has a normal geometry to return
    // to.
    applyPlacementOnScreen(window, p.rect);
    if (p.maximized)
        window->showMaximized();
}

void GuiShell::showJournalWindow()
{
    if (!m_log)
        return;
    m_log->setWindowState(m_log->windowState() & ~Qt::WindowMinimized);   // a maximised one stays so
    m_log->show();
    m_log->raise();
    m_log->activateWindow();
}

void GuiShell::showAudioPlayer()
{
    if (!m_player)
        return;
    m_player->setWindowState(m_player->windowState() & ~Qt::WindowMinimized);
    m_player->show();
    m_player->raise();
    m_player->activateWindow();
}

bool GuiShell::openDocument(const QString &path)
{
    // fromLocalFile keeps characters such as "#" or "%" as part of the path, where parsing it as a
    // URL would give them a meaning.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
WindowPlacement placementOf(QWidget *w)
{
    // A missing window gives an empty placement. The `saved` flag is left false in both cases, as
    // it describes what a read found.
    WindowPlacement p;
    if (w) {
        p.rect = placementToSave(w);
        p.maximized = w->isMaximized();
    }
    return p;
}
} // namespace

// Written only when the settings file is writable (the store checks).
void GuiShell::savePlayerPlacement()
{
    if (m_player)
        m_app->prefs().writePlacement(m_app->paths().IniFileName, QStringLiteral("fmAudioPlayer"),
                                      placementOf(m_player.get()));
}

void GuiShell::saveOnClose()
{
    if (m_player && m_player->isVisible())
        savePlayerPlacement();
    m_app->lifecycle().saveWindowPlacements(placementOf(m_main.get()), placementOf(m_log.get()),
                                            m_app->journal().window().view().pnlLogHeight);
    // Not quit(): it asks every window to close first, and the player and the journal, which only
    // hide, would refuse and keep the program running.
    QApplication::exit(0);
}
