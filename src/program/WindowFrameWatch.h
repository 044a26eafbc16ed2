#pragma once
// Tells a callback once, when the window system has framed a window (title bar and borders around
// it): a placement that depends on the frame can be made then. A window system that frames nothing
// never answers. UI thread.

#include <QObject>

#include <functional>

class QWidget;

class WindowFrameWatch : public QObject {
    Q_OBJECT

public:
    WindowFrameWatch(QWidget *window, std::function<void()> onFramed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_onFramed;
};
