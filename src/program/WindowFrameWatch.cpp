#include "program/WindowFrameWatch.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace {
constexpr int PollMs = 100;
constexpr qint64 PollForMs = 10000;   // a window system that has not framed the window by then won't
} // namespace

WindowFrameWatch::WindowFrameWatch(QWidget *window, std::function<void()> onFramed,
                                   std::chrono::milliseconds followFor)
    : QObject(window), m_window(window), m_onFramed(std::move(onFramed)), m_followFor(followFor)
{
    m_sinceMade.start();
    window->installEventFilter(this);
    connect(&m_poll, &QTimer::timeout, this, &WindowFrameWatch::check);
    m_poll.start(PollMs);
    check();
}

bool WindowFrameWatch::framed() const
{
    return m_window->isVisible() && m_window->frameGeometry() != m_window->geometry();
}

// Tells once the window is framed, then, while following, each time its frame changes.
void WindowFrameWatch::check()
{
    if (!m_onFramed)
        return;
    const bool following = m_sinceFramed.isValid() && m_sinceFramed.elapsed() <= m_followFor.count();
    if (m_sinceFramed.isValid() && !following) {
        finish();
        return;
    }
    if (framed() && m_window->frameGeometry() != m_toldFrame)
        tell();
    else if (!m_sinceFramed.isValid() && m_sinceMade.elapsed() > PollForMs)
        m_poll.stop();   // the events alone may still tell it
}

void WindowFrameWatch::tell()
{
    if (!m_sinceFramed.isValid())
        m_sinceFramed.start();
    m_toldFrame = m_window->frameGeometry();
    m_onFramed();
    if (m_followFor.count() == 0)
        finish();
}

void WindowFrameWatch::finish()
{
    m_onFramed = nullptr;
    m_poll.stop();
    deleteLater();
}

// Framing moves the window's inside (reparenting), so a move or resize may tell it.
bool WindowFrameWatch::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
        check();
    return false;
}
