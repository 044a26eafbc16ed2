#pragma once
// The operator's console. Renders the core's MainView (title, status strip, recorder panel) and
// forwards operator events to the core's operations; holds no behaviour of its own. UI thread.

#include <QMainWindow>

class KorvanelApp;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfmMain(KorvanelApp &app, QWidget *parent = nullptr);

    // A close request nobody can answer (a signal, the desktop logging out).
    void requestClose(bool interactive);

signals:
    // The close was accepted: the placements may be saved, then the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPanel();
    void render();

    KorvanelApp &m_app;
    bool m_interactiveClose = true;
    QLabel *lblMainStatus = nullptr;
    QGroupBox *pnlKorvanel1 = nullptr;
    QComboBox *lstInputDevice1 = nullptr;
    QComboBox *lstInputDeviceLine1 = nullptr;
    QComboBox *lstOutputFormat1 = nullptr;
    QComboBox *lstOutputParams1 = nullptr;
    QLineEdit *edOutputDir1 = nullptr;
    QPushButton *btnStart1 = nullptr;
    QPushButton *btnStop1 = nullptr;
    QLabel *lblProg1 = nullptr;
    QLabel *DT1 = nullptr;
    QLabel *lblStatus1 = nullptr;
};
