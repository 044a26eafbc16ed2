#pragma once
// The About window; during start-up it also serves as the splash window, with its OK button hidden
// and a status line showing what is being initialised. UI thread.

#include <QDialog>

class QLabel;
class QPushButton;

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    AboutWindow(const QString &mainVersion, QWidget *parent = nullptr);

    // Prepares the window as the start-up splash.
    void prepareAsSplash();
    void setInitStatus(const QString &text);

private:
    QLabel *lblInitStatus = nullptr;
    QPushButton *btnOK = nullptr;
};
