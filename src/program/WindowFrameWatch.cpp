#include "program/WindowFrameWatch.h"

#include <QEvent>
#include <QWidget>

#include <utility>

WindowFrameWatch::WindowFrameWatch(QWidget *window, std::function<void()> onFramed,
                                   std::chrono::milliseconds followFor)
    : QObject(window), m_window(window), m_onFramed(std::move(onFramed)), m_followFor(followFor)
{
    window->installEventFilter(this);
    if (framed())
        tell();
}

bool WindowFrameWatch::framed() const
{
    return m_window->isVisible() && m_window->frameGeometry() != m_window->geometry();
}

void WindowFrameWatch::tell()
{
    if (!m_sinceFramed.isValid())
        m_sinceFramed.start();
    else if (m_sinceFramed.elapsed() > m_followFor.count()) {
        m_onFramed = nullptr;
        deleteLater();
        return;
    }
    m_onFramed();
    if (m_followFor.count() == 0) {
        m_onFramed = nullptr;
        deleteLater();
    }
}

// Framing moves the window's inside (reparenting), so a move or resize tells it.
bool WindowFrameWatch::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_onFramed && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && framed())
        tell();
    return false;
}
