// The main window under the offscreen platform: what it renders from the core's state and which
// core operation each operator event reaches.
#include "AppFixture.h"
#include "app/AppHome.h"
#include "app/AppLifecycle.h"
#include "app/MainPresenter.h"
#include "common/DateTime.h"
#include "program/GuiShell.h"
#include "ui/LevelChartWidget.h"
#include "ui/MainActions.h"
#include "ui/MainWindow.h"
#include "ui/RecorderPanel.h"
#include "ui/TickingLabel.h"
#include "ui/VuMeterWidget.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "player/AudioPlayer.h"
#include "ui/PlayerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <QAbstractItemView>

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct WindowFixture {
    WindowFixture()
    {
        f.app->paths().setPaths();
        f.app->lifecycle().createRecorders();
        f.firstRecorder().settings.Name = QStringLiteral("Studio A");
        window = std::make_unique<MainWindow>(GuiShell::partsOf(*f.app));
        window->show();
    }
    RecorderPanel &panel() const { return window->panel(); }
    QAction *action(const char *name) const { return window->actions().action(QString::fromLatin1(name)); }
    QList<QWidget *> inputs() const
    {
        return {panel().lstInputDevice1, panel().lstInputDeviceLine1, panel().lstOutputFormat1,
                panel().lstOutputParams1, panel().edOutputDir1};
    }
    void setActive(bool active)
    {
        if (active)
            f.firstRecorder().run.activate();
        else
            f.firstRecorder().run.deactivate();
        f.app->presenter().refreshActions();
        f.app->presenter().refreshRecorder(f.firstRecorder());
    }

    AppFixture f;
    std::unique_ptr<MainWindow> window;
};

// The colour covering most of the control: its background.
QColor backgroundOf(QWidget *w)
{
    const QImage image = w->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(best))
            best = it.key();
    return QColor::fromRgb(best);
}
}

// Catches start/stop actions enabled in the wrong state, and inputs left editable or with the
// wrong colour while the recorder is active (a device change would cut the recording).
TEST(MainWindow, ActiveStateLocksInputsAndSwapsActions)
{
    WindowFixture w;
    w.setActive(false);
    EXPECT_TRUE(w.action("ActKorvanel1Start")->isEnabled());
    EXPECT_FALSE(w.action("ActKorvanel1Stop")->isEnabled());
    w.setActive(true);
    EXPECT_FALSE(w.action("ActKorvanel1Start")->isEnabled());
    EXPECT_TRUE(w.action("ActKorvanel1Stop")->isEnabled());
    for (QWidget *input : w.inputs()) {
        EXPECT_FALSE(input->isEnabled()) << input->metaObject()->className();
        EXPECT_EQ(backgroundOf(input), QColor(192, 192, 192)) << input->metaObject()->className();
    }
    w.setActive(false);
    EXPECT_TRUE(w.action("ActKorvanel1Start")->isEnabled());
    for (QWidget *input : w.inputs()) {
        EXPECT_TRUE(input->isEnabled()) << input->metaObject()->className();
        EXPECT_EQ(backgroundOf(input), QColor(214, 231, 255)) << input->metaObject()->className();
    }
}

// Catches a panel laid out again when the state changes (controls that move or change width as
// the status text does), and an MP3 parameter set cut short in its box or in its drop-down list.
TEST(MainWindow, PanelLayoutHoldsAcrossStatesAndShowsWholeParameters)
{
    WindowFixture w;
    KorvanelApp &app = *w.f.app;
    app.multimedia().captureDevices(firstRecorder(app));
    app.multimedia().selectDevice(firstRecorder(app), 0);
    app.multimedia().selectFormat(firstRecorder(app), afMP3);
    const QList<QWidget *> controls = w.inputs() + QList<QWidget *>{w.panel().btnStart1, w.panel().VuMeter1, w.panel().vuChart1,
                                                                   w.panel().lblStatus1, w.panel().vuDisk1};
    const auto geometries = [&] {
        QApplication::processEvents();
        QList<QRect> rects;
        for (QWidget *c : controls)
            rects << c->geometry();
        return rects;
    };
    const auto paramsShownWhole = [&] {
        QComboBox *box = w.panel().lstOutputParams1;
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        return text.width() >= box->fontMetrics().horizontalAdvance(box->currentText());
    };
    ASSERT_TRUE(w.panel().lstOutputParams1->currentText().contains("Stéréo"));

    w.setActive(false);
    const QList<QRect> inactive = geometries();
    EXPECT_TRUE(paramsShownWhole()) << w.panel().lstOutputParams1->width();
    QComboBox *params = w.panel().lstOutputParams1;
    int longest = 0;
    for (int i = 0; i < params->count(); ++i)
        longest = std::max(longest, params->view()->fontMetrics().horizontalAdvance(params->itemText(i)));
    EXPECT_GE(params->view()->minimumWidth(), longest);
    for (RecordingStatus status : {RecordingStatus::Recording, RecordingStatus::Waiting, RecordingStatus::Stopped}) {
        w.setActive(true);
        app.view().update([&](MainView &v) { v.recorders[0].status = MainPresenter::statusLook(status); });
        EXPECT_EQ(geometries(), inactive) << "status " << int(status);
        EXPECT_TRUE(paramsShownWhole());
    }
}

// Catches a click on the stop button lost to a refresh landing between the press and the release
// (the meters refresh the window ten times a second while the operator clicks).
TEST(MainWindow, ARefreshDuringAClickKeepsTheClick)
{
    WindowFixture w;
    w.setActive(true);
    QToolButton *stop = nullptr;
    for (QToolButton *button : w.window->findChildren<QToolButton *>())
        if (button->defaultAction() == w.action("ActKorvanel1Stop"))
            stop = button;
    ASSERT_NE(stop, nullptr);
    QTest::mousePress(stop, Qt::LeftButton);
    w.f.app->presenter().setMainStatus(QStringLiteral("Enregistreur activé, enregistrement en cours"));
    QTest::mouseRelease(stop, Qt::LeftButton);
    EXPECT_FALSE(w.f.firstRecorder().run.active());
}

// Catches a programme label that does not follow the programme kind, or the running advanced
// slot not shown in red.
TEST(MainWindow, ProgrammeLabelFollowsTheKind)
{
    WindowFixture w;
    const std::pair<int, QString> kinds[] = {{0, "Prog. journalière"}, {1, "Prog. hebdo."}, {2, "Prog. avancée :"}, {7, ""}};
    for (const auto &[kind, title] : kinds) {
        w.f.firstRecorder().settings.ProgType = quint16(kind);
        w.f.app->presenter().refreshRecorder(w.f.firstRecorder());
        const QString shown = w.panel().lblProg1->text();
        EXPECT_EQ(shown, w.f.app->view().get().recorders[0].progHtml);
        if (title.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            EXPECT_TRUE(shown.contains(title)) << kind;
        }
    }
    w.f.firstRecorder().settings.ProgType = 2;
    w.f.app->presenter().refreshRecorder(w.f.firstRecorder());
    EXPECT_TRUE(w.panel().lblProg1->text().contains("Aucune prog. pour ce jour"));
    w.f.clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    DatedSlot &slot = w.f.firstRecorder().settings.ProgListAdvanced[0];
    slot.dtDate = toDayNumberTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    slot.dtStart = toDayNumberTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    slot.dtEnd = toDayNumberTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    w.f.app->presenter().refreshRecorder(w.f.firstRecorder());
    EXPECT_TRUE(w.panel().lblProg1->text().contains("<FONT color=\"#FF0000\">8h-10h; </FONT>"));
}

// Catches a rename dialog not reached by a double-click, or captions not following the new name,
// including an empty one.
TEST(MainWindow, DoubleClickRenamesTheRecorder)
{
    WindowFixture w;
    for (const QString &name : {QStringLiteral("Studio B"), QString()}) {
        w.f.dialogs.inputAnswer = name;
        QTest::mouseDClick(&w.panel(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(w.f.firstRecorder().settings.Name, name);
        EXPECT_EQ(w.f.app->view().get().recorders[0].caption, name);
        EXPECT_EQ(w.action("ActKorvanel1Start")->text(), QStringLiteral("Démarrer ") + name);
        EXPECT_EQ(w.action("ActKorvanel1Stop")->text(), QStringLiteral("Arrêter ") + name);
    }
    w.f.dialogs.inputAccepted = false;
    QTest::mouseDClick(&w.panel(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.f.firstRecorder().settings.Name, QString());
}

// Catches a first start that leaves the window where the system put it, or a saved placement
// that is not put back on the next start.
TEST(MainWindow, DefaultPlacementThenSavedPlacement)
{
    AppFixture f;
    f.app->lifecycle().initFolders();
    GuiShell shell;
    shell.attach(f.app.get());
    shell.createWindows();
    f.app->lifecycle().placeWindows();
    ASSERT_TRUE(f.shell.calls.contains("placement:0,0"));
    shell.formsSetDefaultPlacement(false, false);
    EXPECT_EQ(shell.mainWindow()->pos(), QPoint(4, 4));
    shell.mainWindow()->move(8, 90);   // inside the offscreen screen: the window is 780 wide
    ASSERT_TRUE(shell.mainWindow()->close());
    const QRect saved = shell.mainWindow()->geometry();
    shell.destroyWindows();

    f.restart();
    f.app->lifecycle().initFolders();
    f.shell.calls.clear();
    GuiShell next;
    next.attach(f.app.get());
    next.createWindows();
    f.app->lifecycle().placeWindows();
    ASSERT_TRUE(f.shell.calls.filter("placement:1,").size() == 1) << f.shell.calls.join('|').toStdString();
    next.formsSetDefaultPlacement(true, false);
    EXPECT_EQ(next.mainWindow()->geometry().topLeft(), saved.topLeft());
    next.mainWindow()->hide();
    next.destroyWindows();
}

// Catches a main window that comes back on screen with what it showed when it was hidden: the
// panel, the status strip and the clock are not kept up to date while nobody sees them, so the
// refreshes left undone must all be made when the window shows again. And the rewiring's
// hourglass, the whole program's cursor, must follow at once even while the window is hidden.
TEST(MainWindow, AHiddenWindowShowsTheLatestStateWhenItComesBack)
{
    AppFixture f;
    f.app->lifecycle().initFolders();
    f.app->paths().setPaths();
    f.app->lifecycle().createRecorders();
    GuiShell shell;
    shell.attach(f.app.get());
    shell.createWindows();
    MainWindow &window = *shell.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Recorder &rec = f.firstRecorder();
    rec.run.activate();
    rec.run.startRecording();
    rec.run.DTStart = toDayNumberTime(f.clock.now());
    f.app->faults().CpuUsage.Active = true;
    f.app->faults().CpuUsage.CPULoad = 10;
    f.app->presenter().refreshStatusStrip();
    f.app->presenter().refreshRecorder(rec);
    ASSERT_EQ(window.panel().DT1->text(), QStringLiteral("00:00:00"));

    window.hide();
    f.clock.advanceMs(65000);
    f.app->faults().CpuUsage.CPULoad = 40;
    f.app->presenter().refreshStatusStrip();   // as the tick does each second
    f.app->presenter().refreshRecorder(rec);
    f.app->listeningState().MonitorRouting = true;
    f.app->presenter().refreshStatusStrip();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    f.app->listeningState().MonitorRouting = false;
    f.app->presenter().refreshStatusStrip();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.panel().DT1->text(), QStringLiteral("00:01:05"));
    EXPECT_EQ(window.pbCPUUsage->value(), 40);
    EXPECT_EQ(window.VrClock1->text(), f.clock.now().toString(QStringLiteral("HH:mm:ss")));
    window.hide();
    shell.destroyWindows();
}

// Catches the journal window shown from the main window but left minimised, or brought back
// normal although it was maximised before.
TEST(MainWindow, ShowingTheJournalRestoresAMinimisedWindow)
{
    AppFixture f;
    f.app->lifecycle().initFolders();
    GuiShell shell;
    shell.attach(f.app.get());
    shell.createWindows();
    LogWindow *log = shell.logWindow();
    for (const bool maximised : {false, true}) {
        log->showNormal();
        if (maximised)
            log->showMaximized();
        log->showMinimized();
        ASSERT_TRUE(log->isMinimized());
        shell.showJournalWindow();
        EXPECT_FALSE(log->isMinimized()) << maximised;
        EXPECT_TRUE(log->isVisible()) << maximised;
        EXPECT_EQ(log->isMaximized(), maximised);
    }
    log->hide();
    shell.destroyWindows();
}

// Catches a meter event that moves the bars during start-up, closing or a file change, and a
// chart that is not fed while recording.
TEST(MainWindow, LevelEventsReachTheMeterAndChart)
{
    WindowFixture w;
    LevelMeter &meter = w.f.app->levelMeter();
    const std::function<void(KorvanelApp &, bool)> guards[] = {
        [](KorvanelApp &a, bool on) { a.state().AppStarting = on; },
        [](KorvanelApp &a, bool on) { a.state().AppClosing = on; },
        [](KorvanelApp &a, bool on) { firstRecorder(a).run.RecFileChangeInProgress = on; },
    };
    for (const auto &guard : guards) {
        guard(*w.f.app, true);
        meter.channelLevel(w.f.firstRecorder(), 0, 32767, 0, 32767);
        EXPECT_EQ(w.panel().VuMeter1->left(), 0);
        guard(*w.f.app, false);
    }
    w.f.firstRecorder().run.activate();
    w.f.firstRecorder().run.startRecording();
    w.f.app->userPrefs().VuGraphEnabled = true;
    w.f.engine->peaks = {32767, 16384, 1};
    meter.poll();
    EXPECT_EQ(w.panel().VuMeter1->left(), 100);
    EXPECT_EQ(w.panel().VuMeter1->right(), 50);
    ASSERT_EQ(w.panel().vuChart1->seriesLeft().size(), 128);
    EXPECT_DOUBLE_EQ(w.panel().vuChart1->seriesLeft().back(), 50.0);
    EXPECT_DOUBLE_EQ(w.panel().vuChart1->seriesRight().back(), 75.0);
}

// Catches a listening button not wired to the listening output, or wrong label texts.
TEST(MainWindow, ListeningButtonAndLabel)
{
    WindowFixture w;
    EXPECT_EQ(w.window->lblMonitorInput->text(), QStringLiteral("Ecoute : Désactivée"));
    QTest::mouseClick(w.window->VrPowerButton1, Qt::LeftButton);
    EXPECT_EQ(w.window->lblMonitorInput->text(), QStringLiteral("Ecoute : Activée (Studio A)"));
    EXPECT_TRUE(w.f.engine->monitorOutput);
    EXPECT_TRUE(w.window->VrPowerButton1->isChecked());
    QTest::mouseClick(w.window->VrPowerButton1, Qt::LeftButton);
    EXPECT_EQ(w.window->lblMonitorInput->text(), QStringLiteral("Ecoute : Désactivée"));
    EXPECT_FALSE(w.f.engine->monitorOutput);
}

// Catches a CPU gauge drawn in the style's own colours: switched off it would look like a working
// gauge at 0 %. Measuring, the part up to the load is lime over dark green; switched off, all grey.
TEST(MainWindow, CpuGaugeIsLitUpToTheLoadAndGreyWhenSwitchedOff)
{
    WindowFixture w;
    KorvanelApp &app = *w.f.app;
    QProgressBar *gauge = w.window->pbCPUUsage;
    const auto colourAt = [gauge](double fromTop) {
        const QImage image = gauge->grab().toImage();
        return image.pixelColor(image.width() / 2, int(image.height() * fromTop));
    };
    app.faults().CpuUsage.Active = true;
    app.faults().CpuUsage.CPULoad = 50;
    app.presenter().refreshStatusStrip();
    EXPECT_EQ(colourAt(0.85), QColor(Qt::green));         // lime: the load
    EXPECT_EQ(colourAt(0.15), QColor(0x00, 0x80, 0x00));  // green: the rest
    app.cpu().switchCpuUsage(true);                        // the operator switches it off
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(colourAt(0.85), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(colourAt(0.15), QColor(0x80, 0x80, 0x80));
}

// Catches the folder warning's design text lost: before the folder was first checked the hidden
// label holds "Répertoire inexistant, appuyez sur ENTREE pour le créer ", not a verdict on a folder
// nobody looked at.
TEST(MainWindow, FolderWarningHoldsItsDesignTextUntilTheFolderIsChecked)
{
    WindowFixture w;
    w.f.app->presenter().refreshRecorder(w.f.firstRecorder());
    ASSERT_FALSE(w.f.firstRecorder().run.OutputDirCheck.Checked);
    EXPECT_FALSE(w.panel().lblOutputDir2->isVisible());
    EXPECT_EQ(w.panel().lblOutputDir2->text(), QStringLiteral("Répertoire inexistant, appuyez sur ENTREE pour le créer "));
}

// Catches a missing folder that shows no warning, or an Enter key that does not offer to create
// it (and then hide the warning).
TEST(MainWindow, MissingFolderWarningAndEnterCreatesIt)
{
    WindowFixture w;
    const QString folder = w.f.home() + QStringLiteral("Archives");
    QLineEdit *edit = w.panel().edOutputDir1;
    edit->clear();
    QTest::keyClicks(edit, folder);
    EXPECT_TRUE(w.panel().lblOutputDir2->isVisible());
    EXPECT_EQ(w.panel().lblOutputDir2->text(),
              QStringLiteral("Répertoire inexistant, appuyez sur la touche ENTREE pour le créer maintenant"));
    EXPECT_FALSE(w.panel().btnStart1->isEnabled());
    w.f.dialogs.confirmAnswer = Dialogs::Answer::Yes;
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(w.f.dialogs.questions.size(), 1);
    EXPECT_EQ(w.f.dialogs.questions[0],
              QStringLiteral("Le répertoire spécifié\r%1\rn'existe pas. Souhaitez-vous le créer maintenant ?").arg(folder));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(w.panel().lblOutputDir2->isVisible());
    EXPECT_TRUE(w.panel().btnStart1->isEnabled());
}

// Catches a browse button that asks the desktop directly (unscriptable) or leaves the recorder's
// folder unchanged.
TEST(MainWindow, BrowseSetsTheDestinationFolder)
{
    WindowFixture w;
    const QString folder = w.f.home() + QStringLiteral("Choisi");
    QDir().mkpath(folder);
    w.f.dialogs.folderAnswer = folder;
    w.panel().btnBrowseDir->click();
    EXPECT_EQ(w.f.dialogs.questions, QStringList{"Emplacement de stockage des enregistrements audio"});
    EXPECT_EQ(QDir(w.f.firstRecorder().settings.OutputDir).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(w.panel().edOutputDir1->text(), folder);
}

// Catches fault reset actions that do nothing or are enabled against their counts: the silence
// reset lowers the count, the mail reset zeroes the mail counter and then greys itself.
TEST(MainWindow, FaultResetActionsResetTheirCounters)
{
    WindowFixture w;
    KorvanelApp &app = *w.f.app;
    app.counters().countSilence(firstRecorder(app), true, true);
    firstRecorder(app).settings.ComNet.Mails.Count = 2;
    app.counters().refreshFaults();
    ASSERT_TRUE(w.action("ActComNetMailsCounterReset")->isEnabled());
    w.action("ActFaultDetectSilenceLeftReset")->trigger();
    EXPECT_EQ(firstRecorder(app).run.Faults.DetectSilence.FaultCountLeft, 0);
    EXPECT_EQ(firstRecorder(app).run.Faults.DetectSilence.FaultCountRight, 1);
    w.action("ActComNetMailsCounterReset")->trigger();
    EXPECT_EQ(firstRecorder(app).settings.ComNet.Mails.Count, 0);
    EXPECT_FALSE(w.action("ActComNetMailsCounterReset")->isEnabled());
    w.action("ActFaultsReset")->trigger();
    EXPECT_FALSE(w.action("ActFaultsReset")->isEnabled());
    EXPECT_FALSE(w.window->lblFaults->isVisible());
}

// Catches a menu or pop-up menu pointing at the wrong actions, or a caption that differs from its hint.
TEST(MainWindow, MenusPointToTheActions)
{
    WindowFixture w;
    const std::pair<const char *, QStringList> menus[] = {
        {"Fichier", {"Ouvrir", "Sauver", "Sauver sous...", "", "Historique des actions (log)", "", "Lecteurs...",
                     "Fichiers audio enregistrés...", "Ouvrir dossier des enregistrements audio", "", "Options",
                     "Sauver préférences maintenant", "", "Quitter"}},
        {"Korvanels", {"Démarrer Studio A", "Arrêter Studio A", "", "Programmation horaire"}},
        {"Outils", {"Activer mesure Charge CPU"}},
        {"Aide", {"Index de l'aide", "", "Document de présentation...", "Lisez-moi", "", "A propos..."}},
        {"AdvPopupMenu1", {"Démarrer Studio A", "Arrêter Studio A", "", "Ouvrir dossier des enregistrements audio"}},
    };
    w.f.app->recorder().setName(w.f.firstRecorder(), QStringLiteral("Studio A"));
    for (const auto &[name, captions] : menus) {
        auto *menu = w.window->findChild<QMenu *>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        QStringList shown;
        for (QAction *a : menu->actions()) {
            shown << a->text();
            EXPECT_EQ(a->toolTip(), a->text());
        }
        EXPECT_EQ(shown, captions) << name;
    }
    EXPECT_FALSE(w.action("ActDTProg")->isEnabled());
    EXPECT_FALSE(w.action("ActAppHelp")->isEnabled());
}

// Catches the Aide menu handing the opener a document that is nowhere (nothing happens on the
// screen) instead of saying so, a copy in the home folder that does not win, and an opener that
// refuses the document left unsaid.
TEST(MainWindow, HelpDocumentsFromTheHomeOrAMessage)
{
    WindowFixture w;
    const QString home = w.f.app->paths().AppPath;
    for (const char *name : {"A_Lire.txt", "Korvanel.pdf"})
        if (!documentFile(documentFolders(QString()), QString::fromLatin1(name)).isEmpty())
            GTEST_SKIP() << name << " is beside the test program or installed";
    w.action("ActAppReadme")->trigger();
    w.action("ActAppDoc")->trigger();
    EXPECT_TRUE(w.f.shell.calls.filter("open:").isEmpty()) << w.f.shell.calls.join(", ").toStdString();
    ASSERT_EQ(w.f.dialogs.messages.size(), 2);
    EXPECT_TRUE(w.f.dialogs.messages[0].startsWith("Le document \"A_Lire.txt\" est introuvable."));
    EXPECT_TRUE(w.f.dialogs.messages[1].contains(installedDocumentFolder())) << w.f.dialogs.messages[1].toStdString();
    for (const char *name : {"A_Lire.txt", "Korvanel.pdf"}) {
        QFile file(home + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    w.f.shell.calls.clear();
    w.action("ActAppReadme")->trigger();
    w.action("ActAppDoc")->trigger();
    EXPECT_EQ(w.f.shell.calls, QStringList({"open:" + home + "A_Lire.txt", "open:" + home + "Korvanel.pdf"}));

    w.f.shell.opens = false;
    w.action("ActAppDoc")->trigger();
    ASSERT_EQ(w.f.dialogs.messages.size(), 3);
    EXPECT_EQ(w.f.dialogs.messages[2],
              "Impossible d'ouvrir \"" + home + "Korvanel.pdf\" : aucune application du bureau ne l'a accepté.");
}

// Catches the player's action left disabled or not reaching the player (shown, full search).
TEST(MainWindow, AudioPlayerActionShowsThePlayer)
{
    WindowFixture w;
    QAction *action = w.action("ActAudioPlayer");
    ASSERT_TRUE(action->isEnabled());
    w.f.firstRecorder().settings.OutputDir = w.f.home();
    action->trigger();
    EXPECT_TRUE(w.f.shell.calls.contains("showAudioPlayer"));
    EXPECT_EQ(w.f.app->player().view().listTitle, " - Tous les fichiers :");
}

// Catches the player window's placement not restored from its section at creation, or not saved
// when the operator closes it.
TEST(MainWindow, PlayerPlacementIsKept)
{
    AppFixture f;
    f.app->paths().setPaths();
    f.app->lifecycle().createRecorders();
    ASSERT_TRUE(f.app->prefs().testIniWrite(f.iniPath()));
    WindowPlacement saved;
    saved.rect = QRect(30, 40, 700, 520);   // inside the offscreen screen
    f.app->prefs().writePlacement(f.iniPath(), "fmAudioPlayer", saved);
    GuiShell shell;
    shell.attach(f.app.get());
    shell.createWindows();
    EXPECT_EQ(shell.playerWindow()->geometry(), saved.rect);
    EXPECT_FALSE(shell.playerWindow()->isVisible());

    shell.showAudioPlayer();
    EXPECT_TRUE(shell.playerWindow()->isVisible());
    shell.playerWindow()->setGeometry(50, 60, 820, 840);
    shell.playerWindow()->close();
    EXPECT_EQ(f.app->prefs().readPlacement(f.iniPath(), "fmAudioPlayer").rect, QRect(50, 60, 820, 840));
    shell.destroyWindows();
}

// Catches the player opened with its bottom rows below the screen: its default height or a placement
// saved on a taller screen not brought inside this one (offscreen), and that placement
// overwritten by a close although the operator did not move the window.
TEST(MainWindow, PlayerOpensInsideTheScreen)
{
    const QRect tallerScreen(30, 319, 760, 720);
    for (const bool saved : {false, true}) {
        AppFixture f;
        f.app->paths().setPaths();
        f.app->lifecycle().createRecorders();
        ASSERT_TRUE(f.app->prefs().testIniWrite(f.iniPath()));
        if (saved) {
            WindowPlacement p;
            p.rect = tallerScreen;
            f.app->prefs().writePlacement(f.iniPath(), "fmAudioPlayer", p);
        }
        GuiShell shell;
        shell.attach(f.app.get());
        shell.createWindows();
        shell.showAudioPlayer();
        const QRect area = shell.playerWindow()->screen()->availableGeometry();
        const QRect shown = shell.playerWindow()->frameGeometry();
        EXPECT_TRUE(area.contains(shown)) << saved << ": " << shown.y() << "+" << shown.height();
        shell.playerWindow()->close();
        if (saved) {
            EXPECT_EQ(f.app->prefs().readPlacement(f.iniPath(), "fmAudioPlayer").rect, tallerScreen);
        }
        shell.destroyWindows();
    }
}

// Takes the picture of the window while recording (docs/main-window.png) and checks the look of a
// recording: red-to-yellow panel, moving meter and chart.
TEST(MainWindow, ScreenshotWhileRecording)
{
    WindowFixture w;
    KorvanelApp &app = *w.f.app;
    app.recorder().setName(firstRecorder(app), QStringLiteral("Studio A"));
    app.multimedia().captureDevices(firstRecorder(app));
    app.multimedia().selectDevice(firstRecorder(app), 0);
    app.multimedia().selectFormat(firstRecorder(app), afMP3);
    app.userPrefs().KorvanelPanelColorRec = true;
    app.userPrefs().VuGraphEnabled = true;
    firstRecorder(app).run.activate();
    firstRecorder(app).run.startRecording();
    firstRecorder(app).run.Status = RecordingStatus::Recording;
    app.presenter().refreshActions();
    app.presenter().refreshRecorder(firstRecorder(app));
    app.presenter().refreshMainStatus();
    app.counters().countSilence(firstRecorder(app), true, false);   // the fault label shows a count
    EXPECT_TRUE(w.window->lblFaults->isVisible());
    app.view().update([](MainView &v) {
        v.recorders[0].status = MainPresenter::statusLook(RecordingStatus::Recording);
        v.recorders[0].elapsed = QStringLiteral("00:07:09");
        v.recorders[0].diskPosition = 42;
    });
    for (int i = 0; i < 128; ++i) {
        const double left = 32767 * (0.45 + 0.35 * std::sin(i / 5.0)), right = 32767 * (0.55 + 0.3 * std::cos(i / 7.0));
        w.f.engine->peaks = {float(left), float(right), quint64(i + 1)};
        w.f.app->levelMeter().poll();
    }
    QApplication::processEvents();
    const QImage shot = w.window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QPoint panelLeft = w.panel().mapTo(w.window.get(), QPoint(2, w.panel().height() - 3));
    const QColor gradientStart = shot.pixelColor(panelLeft);
    EXPECT_GT(gradientStart.red(), 250);
    EXPECT_LT(gradientStart.green(), 16);
    EXPECT_LT(gradientStart.blue(), 16);
    EXPECT_GT(w.panel().VuMeter1->left(), 0);
    EXPECT_EQ(w.panel().vuChart1->seriesLeft().size(), 128);
    const QString out = qEnvironmentVariable("KORVANEL_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/main-window.png");
    EXPECT_TRUE(shot.save(out));
    if (qEnvironmentVariableIsSet("KORVANEL_UPDATE_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/docs/main-window.png")));
    }
}

// Catches a second recorder without its panel or with the first one's actions, a window that does
// not fit a 1280x1024 screen with four, listening that stays on the first recorder when the
// operator chose another panel, and journal lines of several recorders that do not say whose.
TEST(MainWindowSeveralRecorders, EachRecorderHasItsPanelAndActionsAndListeningFollowsTheChoice)
{
    AppFixture f;
    QFile ini(f.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[System]\nRecorderCount=4\n");
    ini.close();
    f.restart();
    f.app->paths().setPaths();
    f.app->lifecycle().createRecorders();
    const QStringList names{"Studio A", "Studio B", "Studio C", "Secours"};
    for (Recorder &rec : f.app->recorders())
        f.app->recorder().setName(rec, names[rec.number - 1]);
    MainWindow window(GuiShell::partsOf(*f.app));
    window.show();
    ASSERT_EQ(window.findChildren<RecorderPanel *>().size(), 4);
    EXPECT_LE(window.frameGeometry().width(), 1280);
    EXPECT_LE(window.frameGeometry().height(), 1024 - 40);   // below a desktop's panel or title bar

    Recorder &third = f.app->recorders().at(3);
    third.run.activate();
    f.app->presenter().refreshActions();
    f.app->presenter().refreshRecorder(third);
    const auto action = [&window](const QString &name) { return window.actions().action(name); };
    for (const Recorder &rec : f.app->recorders()) {
        SCOPED_TRACE(rec.number);
        EXPECT_EQ(action(MainActions::startName(rec.number))->isEnabled(), rec.number != 3);
        EXPECT_EQ(action(MainActions::stopName(rec.number))->isEnabled(), rec.number == 3);
        EXPECT_EQ(action(MainActions::startName(rec.number))->text(), QStringLiteral("Démarrer ") + names[rec.number - 1]);
    }

    QTest::mouseClick(&window.panel(3), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(window.VrPowerButton1, Qt::LeftButton);
    EXPECT_TRUE(f.app->listeningState().On);
    EXPECT_EQ(f.app->listeningState().Name, "Studio C");
    EXPECT_TRUE(third.engine()->IsMonitorOutput());
    QTest::mouseClick(&window.panel(4), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(f.app->listeningState().Name, "Secours");
    EXPECT_TRUE(f.app->recorders().at(4).engine()->IsMonitorOutput());
    EXPECT_FALSE(third.engine()->IsMonitorOutput());
    EXPECT_TRUE(window.lblMonitorInput->text().contains(QStringLiteral("Secours")));

    EXPECT_FALSE(f.app->userPrefs().KorvanelNameShowName);
    EXPECT_EQ(f.app->recorders().at(2).namePrefix(f.app->userPrefs()), QStringLiteral("Studio B - "));
}
