#pragma once
// Tells a callback when the window system has framed a window (title bar and borders around it): a
// placement that depends on the frame can be made then; a window framed already is told at once.
// While the window system settles (it may frame a window late, then move it), the callback can be
// told again at each change of the framed window's frame for a while. Framing itself sends the
// window no event, so the frame is also looked at a few times a second until then. A window system
// that frames nothing never answers. UI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

class WindowFrameWatch : public QObject {
    Q_OBJECT

public:
    WindowFrameWatch(QWidget *window, std::function<void()> onFramed,
                     std::chrono::milliseconds followFor = std::chrono::milliseconds(0));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool framed() const;
    void check();
    void tell();
    void finish();

    QWidget *m_window;
    std::function<void()> m_onFramed;
    std::chrono::milliseconds m_followFor;
    QElapsedTimer m_sinceMade;
    QElapsedTimer m_sinceFramed;
    QRect m_toldFrame;
    QTimer m_poll;
};
