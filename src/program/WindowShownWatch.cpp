/*
 * Filters the events of a window and of its native handle, works out the on-screen state again
 * when one may have changed it, and calls back when the answer differs from the last one.
 */
#include "program/WindowShownWatch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WindowShownWatch::WindowShownWatch(QWidget *window, std::function<void(bool)> onScreenChanged)
    : QObject(window), m_window(window), m_onScreenChanged(std::move(onScreenChanged))
{
    window->installEventFilter(this);
    // Starting from the opposite state makes check() see a change, so the callback runs inside
    // this constructor.
    m_onScreen = !isOnScreen();
    check();   // the first answer is always given
}

bool WindowShownWatch::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        check();
        break;
    default:
        break;
    }
    // The event goes on to its receiver; the watch just observes.
    return false;
}

bool WindowShownWatch::isOnScreen() const
{
    const QWindow *handle = m_window->windowHandle();
    return m_window->isVisible() && !m_window->isMinimized() && handle && handle->isExposed();
}

void WindowShownWatch::check()
{
    QWindow *handle = m_window->windowHandle();
    // The native handle may not exist until the window is first shown, so each check looks for it
    // until the filter is installed.
    if (handle && !m_watchingHandle) {
        handle->installEventFilter(this);   // exposure is the QWindow's event
        m_watchingHandle = true;
    }
    const bool onScreen = isOnScreen();
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    m_onScreenChanged(onScreen);
}
