#pragma once
// Turns SIGTERM and SIGINT into a close request on the UI thread, the same request as the main
// window's close button. The signal handler only writes a byte to a socket pair; a socket
// notifier on the UI thread emits `closeRequested`.

#include <QObject>

class QSocketNotifier;

class SignalCloseRequest : public QObject {
    Q_OBJECT

public:
    explicit SignalCloseRequest(QObject *parent = nullptr);
    ~SignalCloseRequest() override;

signals:
    void closeRequested();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
