#pragma once
// The Qt application with the program's exception hook: an exception that reaches the event loop
// is handed to the hook (which journals it) and the program goes on. UI thread.

#include <QApplication>

#include <functional>

class KorvanelApplication : public QApplication {
    Q_OBJECT

public:
    KorvanelApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    void setExceptionHook(std::function<void(const QString &)> hook) { m_hook = std::move(hook); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::function<void(const QString &)> m_hook;
};
