#pragma once
// The operator's console: menus, tool bar, the status strip (clock, listening, main status, fault
// label, CPU gauge) and one panel per recorder, stacked. Renders the core's MainView and forwards operator
// events to the core's operations. UI thread.

#include "common/MainViewState.h"
#include "ui/MainWindowParts.h"

#include <QMainWindow>
#include <QTimer>

#include <vector>

class MainActions;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class Recorder;
class RecorderPanel;
class TickingLabel;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const MainWindowParts &parts, QWidget *parent = nullptr);
    ~MainWindow() override;

    // A close request nobody can answer (a signal, the desktop logging out).
    void requestClose(bool interactive);
    // Whether the window is on screen (the window layer watches it): its clock ticks only then,
    // and shows the time at once when the window comes back.
    void setOnScreen(bool onScreen);

    MainActions &actions() const { return *m_actions; }
    // The panel of the recorder with that number (1, 2, ...).
    RecorderPanel &panel(int number = 1) const;

    TickingLabel *VrClock1 = nullptr;
    QLabel *lblMonitorInput = nullptr;
    QPushButton *VrPowerButton1 = nullptr;
    QLabel *lblMainStatus = nullptr;
    QLabel *lblFaults = nullptr;
    QProgressBar *pbCPUUsage = nullptr;
    QMenu *AdvPopupMenu1 = nullptr;
    QMenu *AdvPopupMenu2 = nullptr;

signals:
    // The close was accepted: the placements may be saved, then the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QStringList recorderMenuItems() const;
    RecorderPanel *buildPanel(Recorder &rec, QWidget *parent);
    void buildToolBar();
    QWidget *buildStatusStrip(QWidget *parent);
    void render();
    void renderStatusStrip(const MainView &v);
    void renderActions(const MainView &v);
    void refreshClock();

    MainWindowParts m;
    MainActions *m_actions = nullptr;
    std::vector<RecorderPanel *> m_panels;
    std::vector<QMenu *> m_panelMenus;
    QTimer m_clockTimer;
    bool m_interactiveClose = true;
    bool m_busyCursor = false;
    bool m_rendered = false;
    MainView m_shown;   // the steady part rendered last
};
