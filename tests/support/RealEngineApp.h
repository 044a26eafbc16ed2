#pragma once
// An application object on the real capture engine, for tests that capture from the private
// PulseAudio server: scripted dialogs, a shell that creates no window, a fixture volume table and
// the caller's clock. Tests that use it link the engine.

#include "FakeShell.h"
#include "FakeVolumeTable.h"
#include "ScriptedDialogs.h"
#include "app/KorvanelApp.h"
#include "common/Clock.h"
#include "common/Waiter.h"
#include "recording/Multimedia.h"
#include "recording/engine/EngineFactory.h"

struct RealEngineApp {
    // `home` must exist.
    RealEngineApp(const Clock &clock, const QString &home)
        : waiter(clock), app(home, {}, AppSeams{&clock, &waiter, &dialogs, &shell, Engine_DefaultFactory(), &volumes})
    {
    }

    // The input of the private PulseAudio server; false when the engine does not offer it.
    bool selectPulseDevice()
    {
        for (const QString &device : app.recorders()[1].Audio.Devices)
            if (device.contains(QStringLiteral("Pulse"), Qt::CaseInsensitive)) {
                app.multimedia().Korvanel_SetAudioDevice(1, device);
                return app.recorders()[1].InputDeviceOK;
            }
        return false;
    }

    EventLoopWaiter waiter;
    ScriptedDialogs dialogs;
    FakeShell shell;
    FakeVolumeTable volumes;
    KorvanelApp app;
};
