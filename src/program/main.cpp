// The program entry: checks the command line and that no other program uses the same home, creates
// the seams and the application object, runs the start-up sequence and the event loop. A close
// asked for while starting is honoured once start-up is over. The windows are destroyed before the
// application object.

#include "app/AppHome.h"
#include "app/AppLifecycle.h"
#include "app/KorvanelApp.h"
#include "app/SignalCloseRequest.h"
#include "common/Clock.h"
#include "journal/Journal.h"
#include "player/playback/QtMediaPlayback.h"
#include "program/GuiShell.h"
#include "program/InstanceLock.h"
#include "program/KorvanelApplication.h"
#include "recording/engine/EngineFactory.h"
#include "storage/MountInfoVolumeTable.h"
#include "supervision/SupervisionTick.h"
#include "ui/GuiDialogs.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {
// Destroys the windows when it goes out of scope, before the application object it is declared after.
struct WindowsFirst {
    GuiShell &shell;
    ~WindowsFirst() { shell.destroyWindows(); }
};

void printError(const QString &text)
{
    std::fprintf(stderr, "korvanel: %s\n", text.toLocal8Bit().constData());
}

// A message nobody may be there to read closes itself.
void showSelfClosingError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Korvanel"), text);
    QTimer::singleShot(10000, &box, &QMessageBox::reject);
    box.exec();
}
}

int main(int argc, char **argv)
{
    // --help and --version answer before any window system is needed.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const QString info = commandLineInfo(arguments, documentFolders(QString())); !info.isEmpty()) {
        std::fputs(info.toLocal8Bit().constData(), stdout);
        return 0;
    }
    silenceAlsaErrorOutput();   // failures reach the journal; ALSA's own chatter would only fill stderr

    KorvanelApplication qapp(argc, argv);
    // The desktop entry and icon the package installs, for the task bar and Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvanel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvanel")));
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qapp.installTranslator(&qtFrench);

    const AppHome home = resolveHome(qapp.arguments(), QCoreApplication::applicationDirPath());
    if (!home.error.isEmpty()) {
        printError(home.error);
        return 2;
    }
    for (const QString &warning : home.warnings)
        printError(warning);
    const InstanceLock lock(home.folder);
    if (!lock.acquired()) {
        const QString text = QStringLiteral("Korvanel fonctionne déjà avec le dossier \"%1\" : "
                                            "ce second lancement s'arrête sans rien modifier.").arg(home.folder);
        printError(text);
        showSelfClosingError(text);
        return 3;
    }

    SystemClock clock;
    GuiDialogs dialogs;
    GuiShell shell;
    MountInfoVolumeTable volumes;
    QtMediaPlayback playback;
    AppSeams seams{&clock, &shell, &dialogs, &shell, defaultEngineFactory(), &volumes};
    seams.playback = &playback;
    const QString dataFolder = home.explicitHome
                                   ? QString()
                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/");
    KorvanelApp app(home.folder, home.otherArguments, seams, dataFolder);
    const WindowsFirst windowsFirst{shell};
    shell.attach(&app);
    qapp.setExceptionHook([&app](const QString &message) { app.lifecycle().reportException(message); });

    bool closeAsked = false;
    SignalCloseRequest closeSignals;
    QObject::connect(&closeSignals, &SignalCloseRequest::closeRequested, &qapp, [&] {
        if (app.state().AppStarting || !shell.mainWindow())
            closeAsked = true;   // honoured once start-up is over
        else
            shell.mainWindow()->requestClose(false);
    });

    if (const int exitCode = app.lifecycle().start())
        return exitCode;
    for (const QString &warning : home.warnings)
        app.journal().addWarning(warning);
    app.tick().start(0);   // a recorder restarted after a crash records at once
    if (closeAsked || app.lifecycle().closeHeld())
        QTimer::singleShot(0, &qapp, [&shell] {
            if (shell.mainWindow())
                shell.mainWindow()->requestClose(false);
        });
    return qapp.exec();
}
