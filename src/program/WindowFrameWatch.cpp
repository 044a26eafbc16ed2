#include "program/WindowFrameWatch.h"

#include <QEvent>
#include <QWidget>

#include <utility>

WindowFrameWatch::WindowFrameWatch(QWidget *window, std::function<void()> onFramed)
    : QObject(window), m_window(window), m_onFramed(std::move(onFramed))
{
    window->installEventFilter(this);
}

// Framing moves the window's inside (reparenting), so a move or resize tells it.
bool WindowFrameWatch::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_onFramed && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
        && m_window->frameGeometry() != m_window->geometry()) {
        std::exchange(m_onFramed, nullptr)();
        deleteLater();
    }
    return false;
}
