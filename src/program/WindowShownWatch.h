#pragma once
// Tells a callback whenever a window comes on screen or leaves it: shown, not minimised and
// exposed (an unmapped or iconified window is not). The level meter polls, and the main window's
// view and clock are kept up to date, only while the main window is on screen. UI thread.

#include <QObject>

#include <functional>

class QWidget;

class WindowShownWatch : public QObject {
    Q_OBJECT

public:
    WindowShownWatch(QWidget *window, std::function<void(bool)> onScreenChanged);

    bool onScreen() const { return m_onScreen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOnScreen() const;
    void check();

    QWidget *m_window;
    std::function<void(bool)> m_onScreenChanged;
    bool m_onScreen = false;
    bool m_watchingHandle = false;
};
