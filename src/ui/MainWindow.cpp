/*
 * Assembles the main window from the actions, a status strip and a stack of recorder panels, then
 * redraws it from the view state. Each change of that state calls render(), which either refreshes
 * just the moving parts of the panels or passes the whole view to the strip, the actions and the
 * panels. Operator events go the other way, to the listening and lifecycle parts or through the
 * actions. Panels and their menus are kept in recorder order, so recorder number n sits at index n
 * - 1 throughout. Closing goes through closeEvent(), where the lifecycle part has the last word.
 */
#include "ui/MainWindow.h"

#include "app/AppLifecycle.h"
#include "app/MainPresenter.h"
#include "common/Clock.h"
#include "recording/Recorders.h"
#include "supervision/Listening.h"
#include "ui/MainActions.h"
#include "ui/RecorderPanel.h"
#include "ui/RgbColor.h"
#include "ui/TickingLabel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// An empty name stands for a separator, which the menu owns. Other names must have been registered
// by MainActions: action() gives a null pointer for an unknown one, and the entry would be missing
// from the menu. The actions are shared, not copied, so a later setEnabled() or setText() shows in
// each place that holds them.
void addNamedActions(QWidget *menu, MainActions &actions, const QStringList &names)
{
    for (const QString &name : names) {
        if (name.isEmpty()) {
            auto *separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
        } else {
            menu->addAction(actions.action(name));
        }
    }
}
}

MainWindow::MainWindow(const MainWindowParts &parts, QWidget *parent)
    : QMainWindow(parent), m(parts)
{
    setObjectName(QStringLiteral("fmMain"));
    // There is no maximize button among the hints, in keeping with the fixed size set at the end
    // of the constructor.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Must come before the menus, the tool bar and the panels, which all look their actions up by
    // name.
    m_actions = new MainActions(m, this);
    buildMenus();
    buildToolBar();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildStatusStrip(central));
    // Recorders have to come numbered 1, 2, 3... in this loop, because the panels are found again
    // by number - 1.
    for (Recorder &rec : m.recorders)
        layout->addWidget(buildPanel(rec, central));
    setCentralWidget(central);
    connect(&m.view, &MainViewState::changed, this, &MainWindow::render);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainWindow::refreshClock);
    m_clockTimer.start();
    refreshClock();
    // The signal only tells of later changes, so the state already there is drawn by hand. It
    // comes before the size is fixed, because the texts it sets count in sizeHint(). A hint 640
    // wide gives a window of 780, one 900 wide stays at 900.
    render();
    setFixedSize(std::max(sizeHint().width(), 780), sizeHint().height());   // a single fixed border
}

// A panel per recorder, stacked; its context menu acts on its recorder, which the click chooses.
// The status strip's menu is the chosen panel's.
RecorderPanel *MainWindow::buildPanel(Recorder &rec, QWidget *parent)
{
    auto *panel = new RecorderPanel(m, rec, parent);
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AdvPopupMenu1"));
    addNamedActions(menu, *m_actions, {MainActions::startName(rec.number), MainActions::stopName(rec.number), "",
                                       "ActFileOpenRecPath"});
    // The recorder is chosen before the menu opens, because ActFileOpenRecPath works on the chosen
    // recorder and not on one captured here. The start and stop entries carry their own recorder.
    connect(panel, &QWidget::customContextMenuRequested, this, [this, panel, menu, &rec](const QPoint &at) {
        m.listening.choose(rec);
        menu->popup(panel->mapToGlobal(at));
    });
    // Keeps the first panel's menu only; those of later panels are reached through m_panelMenus.
    if (!AdvPopupMenu1)
        AdvPopupMenu1 = menu;
    // Both lists grow together, so one index gives a panel and its menu.
    m_panels.push_back(panel);
    m_panelMenus.push_back(menu);
    return panel;
}

RecorderPanel &MainWindow::panel(int number) const
{
    // Numbers start at 1: panel(1) is index 0. The number must be that of an existing recorder.
    return *m_panels.at(size_t(number - 1));
}

// Override cursors form a stack that belongs to the application. A window destroyed while routing
// is busy has to take back the one it pushed, or the wait cursor would outlive it.
MainWindow::~MainWindow()
{
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void MainWindow::buildMenus()
{
    MainActions &a = *m_actions;
    // Inside this lambda, m is the new menu and hides the member of the same name.
    const auto menu = [&](const QString &title, const QString &name, const QStringList &items) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(name);
        addNamedActions(m, a, items);
    };
    menu(QStringLiteral("Fichier"), QStringLiteral("Fichier"),
         {"ActFileOpen", "ActFileSave", "ActFileSaveAs", "", "ActAppLog", "", "ActDrives", "ActAudioPlayer",
          "ActFileOpenRecPath", "", "ActAppOptions", "ActAppSaveUserPrefs", "", "ActAppClose"});
    menu(QStringLiteral("Enregistreur"), QStringLiteral("Korvanels"), recorderMenuItems());
    menu(QStringLiteral("Défauts"), QStringLiteral("Defauts"),
         {"ActFaultDetectSilenceReset", "ActFaultDetectSilenceLeftReset", "ActFaultDetectSilenceRightReset",
          "ActFaultCpuUsageReset", "", "ActComNetMailsCounterReset", "", "ActFaultsReset"});
    menu(QStringLiteral("Outils"), QStringLiteral("Outils"), {"ActAppShowCpuUsage"});
    menu(QStringLiteral("Aide"), QStringLiteral("Aide"), {"ActAppHelp", "", "ActAppDoc", "ActAppReadme", "", "ActAppAbout"});
    // Made here, ahead of the status strip, whose CPU gauge opens it on a right click.
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    addNamedActions(AdvPopupMenu2, a, {"ActAppShowCpuUsage"});
}

// Each recorder's start and stop, then the timetable; with several recorders, starting and
// stopping them all too.
QStringList MainWindow::recorderMenuItems() const
{
    // The empty strings become separators in addNamedActions(). One recorder gives start, stop,
    // separator, timetable: 4 entries. Two give 3 + 3 for the recorders, 3 for the common commands
    // and the timetable: 10 entries.
    QStringList items;
    for (const Recorder &rec : m.recorders)
        items << MainActions::startName(rec.number) << MainActions::stopName(rec.number) << QString();
    if (m.recorders.count() > 1)
        items << QStringLiteral("ActKorvanelStartAll") << QStringLiteral("ActKorvanelStopAll") << QString();
    return items << QStringLiteral("ActDTProg");
}

void MainWindow::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("AdvToolBar1"));
    bar->setObjectName(QStringLiteral("AdvToolBar1"));
    bar->setMovable(false);
    bar->setFixedHeight(32);
    bar->setIconSize(QSize(20, 20));
    // A list filled at run time, since the number of start and stop buttons depends on the
    // recorders. A pair with an empty name is a separator and its icon value is not read.
    std::vector<std::pair<QString, QStyle::StandardPixmap>> buttons = {
        {"ActFileOpen", QStyle::SP_DialogOpenButton}, {"ActFileSave", QStyle::SP_DialogSaveButton}, {"", {}},
        {"ActAppLog", QStyle::SP_FileDialogDetailedView}, {"", {}},
        {"ActDrives", QStyle::SP_DriveHDIcon}, {"ActAudioPlayer", QStyle::SP_MediaVolume}, {"", {}}};
    for (const Recorder &rec : m.recorders) {
        buttons.emplace_back(MainActions::startName(rec.number), QStyle::SP_MediaPlay);
        buttons.emplace_back(MainActions::stopName(rec.number), QStyle::SP_MediaStop);
    }
    buttons.insert(buttons.end(), {{"", {}}, {"ActFaultsReset", QStyle::SP_BrowserReload}, {"", {}},
                                   {"ActAppOptions", QStyle::SP_FileDialogContentsView}, {"", {}},
                                   {"ActAppClose", QStyle::SP_DialogCloseButton}});
    for (const auto &[name, icon] : buttons) {
        if (name.isEmpty()) {
            bar->addSeparator();
            continue;
        }
        QAction *action = m_actions->action(name);
        // The icon is set on the shared action, so menus that show the action can show it too.
        action->setIcon(style()->standardIcon(icon));
        bar->addAction(action);
    }
}

QWidget *MainWindow::buildStatusStrip(QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setFixedHeight(49);
    strip->setAutoFillBackground(true);
    // The selector names the strip itself, so the labels and the button inside do not take the
    // navy rule as their own.
    strip->setStyleSheet(QStringLiteral("#Panel1 { background: navy; }"));
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is looked up at click time, so it follows the current choice. It also has to be,
    // because the strip is built before the panels and m_panelMenus is still empty at this point.
    connect(strip, &QWidget::customContextMenuRequested, this, [this, strip](const QPoint &at) {
        m_panelMenus.at(size_t(m.listening.chosen().number - 1))->popup(strip->mapToGlobal(at));
    });
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    VrClock1 = new TickingLabel(strip);
    VrClock1->setStyleSheet(QStringLiteral("color: lime; font: bold 16px monospace;"));
    auto *listen = new QVBoxLayout;
    listen->setSpacing(1);
    lblMonitorInput = new QLabel(strip);
    lblMonitorInput->setStyleSheet(QStringLiteral("color: yellow;"));
    VrPowerButton1 = new QPushButton(QStringLiteral("Active"), strip);
    VrPowerButton1->setCheckable(true);
    VrPowerButton1->setFixedWidth(64);
    // clicked comes from the operator, not from setChecked(), so rendering the button does not
    // call setListening() back.
    connect(VrPowerButton1, &QPushButton::clicked, this,
            [this](bool on) { m.listening.setListening(m.listening.chosen(), on); });
    listen->addWidget(lblMonitorInput);
    listen->addWidget(VrPowerButton1);
    lblMainStatus = new QLabel(strip);
    lblMainStatus->setStyleSheet(QStringLiteral("color: aqua; font-weight: bold;"));
    lblFaults = new QLabel(strip);
    lblFaults->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblFaults->hide();
    pbCPUUsage = new QProgressBar(strip);
    pbCPUUsage->setOrientation(Qt::Vertical);
    pbCPUUsage->setRange(0, 100);
    pbCPUUsage->setTextVisible(false);
    pbCPUUsage->setFixedWidth(12);
    pbCPUUsage->setToolTip(QStringLiteral("Charge CPU"));
    pbCPUUsage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pbCPUUsage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { AdvPopupMenu2->popup(pbCPUUsage->mapToGlobal(at)); });
    row->addWidget(VrClock1);
    row->addSpacing(12);
    row->addLayout(listen);
    row->addSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lblMainStatus);
    texts->addWidget(lblFaults);
    // The stretch of 1 gives the texts all the spare width, which keeps the gauge at the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(pbCPUUsage);
    return strip;
}

// The clock timer rests while the window is off screen. On return the time is refreshed first, as
// the label still holds the time of the last tick and the next tick is a full second away.
void MainWindow::setOnScreen(bool onScreen)
{
    if (!onScreen) {
        m_clockTimer.stop();
        return;
    }
    refreshClock();
    m_clockTimer.start();
}

void MainWindow::refreshClock()
{
    VrClock1->setTickText(m.clock.now().toString(QStringLiteral("HH:mm:ss")));
}

// While recording, the level area moves ten times a second and the elapsed time once a second:
// the rest of the window is rendered again only when it changed.
void MainWindow::render()
{
    const MainView &v = m.view.get();
    // The copy has each recorder's view cut down to its steady part, so that a moving level or
    // elapsed time does not count as a difference. Comparing v itself with m_shown would send
    // nearly every update down the full path.
    MainView steady = v;
    for (RecorderPanelView &r : steady.recorders)
        r = r.steadyPart();
    // m_rendered forces the first call through the full path, even when the view equals a default
    // m_shown. On the short path v.recorders must still have an entry for each panel.
    if (m_rendered && steady == m_shown) {
        for (size_t i = 0; i < m_panels.size(); ++i)
            m_panels[i]->renderMovingParts(v.recorders.at(i));
        return;
    }
    m_shown = std::move(steady);
    m_rendered = true;
    if (windowTitle() != v.caption)
        setWindowTitle(v.caption);
    renderStatusStrip(v);
    renderActions(v);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i]->render(v.recorders.at(i));
        m_panels[i]->showOutputDir(v.recorders.at(i).outputDir);
        // A lone panel is not marked as chosen, there being nothing to tell it from.
        // chosenRecorder counts from 1, the index from 0.
        m_panels[i]->showChosen(m_panels.size() > 1 && v.chosenRecorder == int(i) + 1);
    }
    // Acts on a change only: each setOverrideCursor() needs exactly one restore, and setting it at
    // every render while busy would pile up cursors that a single restore could not clear.
    if (v.routingBusy != m_busyCursor) {
        m_busyCursor = v.routingBusy;
        if (m_busyCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
}

void MainWindow::renderStatusStrip(const MainView &v)
{
    lblMainStatus->setText(v.mainStatus);
    lblMonitorInput->setText(v.monitorText);
    if (VrPowerButton1->isChecked() != v.monitorOn || VrPowerButton1->styleSheet().isEmpty()) {
        VrPowerButton1->setChecked(v.monitorOn);
        VrPowerButton1->setStyleSheet(v.monitorOn ? QStringLiteral("color: aqua; background: #202060;")
                                                  : QStringLiteral("color: silver; background: #202060;"));
    }
    lblFaults->setText(v.faultsText);
    if (lblFaults->toolTip() != v.faultsHint)   // a new tip sends an event through every filter
        lblFaults->setToolTip(v.faultsHint);
    lblFaults->setVisible(v.faultsVisible);
    // QProgressBar ignores a value outside its range of 0 to 100 and keeps showing the last one.
    pbCPUUsage->setValue(v.cpuLoad);
    const QString gauge = QStringLiteral("QProgressBar { background: %1; border: 1px solid gray; }"
                                         "QProgressBar::chunk { background: %2; }")
                              .arg(toColor(v.cpuUnlit).name(), toColor(v.cpuLit).name());
    if (pbCPUUsage->styleSheet() != gauge)   // a new sheet costs a re-polish: only when the look changes
        pbCPUUsage->setStyleSheet(gauge);
}

// Works out the state of all actions in a table before touching any of them. The view's own entry
// wins over the design state, and the start and stop flags of each recorder then overwrite both.
void MainWindow::renderActions(const MainView &v)
{
    QHash<QString, bool> enabled;
    for (auto it = m_actions->all().cbegin(); it != m_actions->all().cend(); ++it)
        enabled[it.key()] = v.actionEnabled.value(it.key(), m_actions->designEnabled(it.key()));
    for (size_t i = 0; i < v.recorders.size(); ++i) {
        const RecorderPanelView &r = v.recorders[i];
        const int number = int(i) + 1;
        // Entry 1 of the view is recorder 2, hence ActKorvanel2Start and ActKorvanel2Stop. Each
        // recorder in the view needs its two actions to exist, since the pointer is used below
        // without a test.
        enabled[MainActions::startName(number)] = r.startEnabled;
        enabled[MainActions::stopName(number)] = r.stopEnabled;
        for (const auto &[name, caption] : {std::pair{MainActions::startName(number), r.startCaption},
                                            std::pair{MainActions::stopName(number), r.stopCaption}}) {
            QAction *action = m_actions->action(name);
            action->setText(caption);
            // The hint was set explicitly when the action was made, so it no longer follows the
            // text and has to be changed with it.
            action->setToolTip(caption);
        }
    }
    // Each action is set once to its final state: a button disabled for an instant, even when
    // enabled again at once, drops a click the operator is making on it.
    for (auto it = m_actions->all().cbegin(); it != m_actions->all().cend(); ++it)
        it.value()->setEnabled(enabled.value(it.key()));
    // setChecked() does not emit triggered, so the action's handler does not run from here.
    m_actions->action(QStringLiteral("ActAppShowCpuUsage"))->setChecked(v.cpuUsageChecked);
}

// close() calls closeEvent() before it returns, so the flag covers just this one request. It goes
// back to true afterwards because the close may be refused, and a later close by the operator must
// count as interactive.
void MainWindow::requestClose(bool interactive)
{
    m_interactiveClose = interactive;
    close();
    m_interactiveClose = true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A refusal leaves the window open and closing() unsent. The signal goes out only once the
    // close is agreed, and before the event is accepted, so directly connected slots still find
    // the window in place.
    if (!m.lifecycle.requestClose(m_interactiveClose)) {
        event->ignore();
        return;
    }
    emit closing();
    event->accept();
}
