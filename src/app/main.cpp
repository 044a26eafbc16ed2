// The program entry: resolves the home folder, creates the seams and the application object, runs
// the start-up sequence and the event loop.

#include "app/AppHome.h"
#include "app/AppLifecycle.h"
#include "ui/GuiDialogs.h"
#include "app/GuiShell.h"
#include "app/KorvanelApp.h"
#include "app/KorvanelApplication.h"
#include "app/SignalCloseRequest.h"
#include "supervision/SupervisionTick.h"
#include "ui/frmMain.h"
#include "recording/engine/EngineFactory.h"
#include "storage/MountInfoVolumeTable.h"

#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char **argv)
{
    KorvanelApplication qapp(argc, argv);
    // Kept in main's scope since installTranslator does not take ownership; without the file Qt's
    // own texts stay untranslated.
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qapp.installTranslator(&qtFrench);

    const AppHome home = App_ResolveHome(qapp.arguments(), QCoreApplication::applicationDirPath());
    // The seam objects are declared before the application that is given pointers to them, so they
    // are destroyed after it.
    SystemClock clock;
    EventLoopWaiter waiter(clock);
    GuiDialogs dialogs;
    GuiShell shell;
    MountInfoVolumeTable volumes;
    AppSeams seams{&clock, &waiter, &dialogs, &shell, Engine_DefaultFactory(), &volumes};
    KorvanelApp app(home.folder, home.otherArguments, seams);
    // With no home folder given explicitly, the data folder is the user's documents folder.
    if (!home.explicitHome)
        app.DataFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/");
    // The shell is needed to build the application, so it learns of it only afterwards.
    shell.attach(&app);
    qapp.setExceptionHook([&app](const QString &message) { app.App_OnException(message); });

    SignalCloseRequest closeSignals;
    QObject::connect(&closeSignals, &SignalCloseRequest::closeRequested, &qapp, [&shell] {
        // A signal may come while there is no main window.
        if (shell.mainWindow())
            shell.mainWindow()->requestClose(false);
    });

    // A nonzero code ends the program before supervision and the event loop begin; zero goes on.
    if (const int exitCode = app.lifecycle().App_Start())
        return exitCode;
    app.tick().start();
    return qapp.exec();
}
