// The program entry: resolves the home folder, creates the seams and the application object, runs
// the start-up sequence and the event loop. The windows are destroyed before the application object.

#include "app/AppHome.h"
#include "app/AppLifecycle.h"
#include "program/GuiShell.h"
#include "app/KorvanelApp.h"
#include "program/KorvanelApplication.h"
#include "app/SignalCloseRequest.h"
#include "common/Clock.h"
#include "common/Waiter.h"
#include "recording/engine/EngineFactory.h"
#include "storage/MountInfoVolumeTable.h"
#include "supervision/SupervisionTick.h"
#include "ui/GuiDialogs.h"

#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

namespace {
// Destroys the windows when it goes out of scope, before the application object it is declared after.
struct WindowsFirst {
    GuiShell &shell;
    ~WindowsFirst() { shell.destroyWindows(); }
};
}

int main(int argc, char **argv)
{
    KorvanelApplication qapp(argc, argv);
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qapp.installTranslator(&qtFrench);

    const AppHome home = App_ResolveHome(qapp.arguments(), QCoreApplication::applicationDirPath());
    SystemClock clock;
    EventLoopWaiter waiter(clock);
    GuiDialogs dialogs;
    GuiShell shell;
    MountInfoVolumeTable volumes;
    const AppSeams seams{&clock, &waiter, &dialogs, &shell, Engine_DefaultFactory(), &volumes};
    const QString dataFolder = home.explicitHome
                                   ? QString()
                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/");
    KorvanelApp app(home.folder, home.otherArguments, seams, dataFolder);
    const WindowsFirst windowsFirst{shell};
    shell.attach(&app);
    qapp.setExceptionHook([&app](const QString &message) { app.lifecycle().App_OnException(message); });

    SignalCloseRequest closeSignals;
    QObject::connect(&closeSignals, &SignalCloseRequest::closeRequested, &qapp, [&shell] {
        if (shell.mainWindow())
            shell.mainWindow()->requestClose(false);
    });

    if (const int exitCode = app.lifecycle().App_Start())
        return exitCode;
    app.tick().start();
    return qapp.exec();
}
