#pragma once
// An application object on the real capture engine, for tests that capture from the private
// PulseAudio server: scripted dialogs, a shell that creates no window, a fixture volume table and
// the caller's clock. Tests that use it link the engine.

#include "FakeShell.h"
#include "FakeSplashPauses.h"
#include "FakeVolumeTable.h"
#include "FirstRecorder.h"
#include "ScriptedDialogs.h"
#include "app/KorvanelApp.h"
#include "common/Clock.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "recording/engine/EngineFactory.h"

#include <QDir>

struct RealEngineApp {
    // `home` must exist; without `mail`, the real SMTP client.
    RealEngineApp(const Clock &clock, const QString &home, MailTransport *mail = nullptr)
        : app(home, {}, seams(clock, mail))
    {
    }

    // The input of the private PulseAudio server; false when the engine does not offer it.
    bool selectPulseDevice()
    {
        for (const QString &device : firstRecorder(app).run.Audio.Devices)
            if (device.contains(QStringLiteral("Pulse"), Qt::CaseInsensitive))
                return selectDevice(firstRecorder(app), device);
        return false;
    }

    // The device of that name for `rec`; false when its engine does not list it or cannot open it.
    bool selectDevice(Recorder &rec, const QString &device)
    {
        if (!rec.run.Audio.Devices.contains(device))
            return false;
        app.multimedia().setAudioDevice(rec, device);
        return rec.run.InputDeviceOK;
    }

    AppSeams seams(const Clock &clock, MailTransport *mail)
    {
        AppSeams s{&clock, &splashPauses, &dialogs, &shell, defaultEngineFactory(), &volumes};
        s.mailTransport = mail;
        return s;
    }

    // Records every hour into `folder` in WAV (first parameter set), one file per hour, the change
    // taken on the hour; true when the recorder is active on the PulseAudio input.
    bool activateHourlyWav(const QString &folder)
    {
        return selectPulseDevice() && activateHourlyWav(firstRecorder(app), folder);
    }

    // The same for `rec` on the input it has.
    bool activateHourlyWav(Recorder &k, const QString &folder)
    {
        QDir().mkpath(folder);
        k.settings.OutputDir = folder;
        app.multimedia().selectFormat(k, afWAV);
        app.multimedia().selectParams(k, 0);
        app.userPrefs().AudioFileAutoSplit = true;
        app.userPrefs().OffsetHourChangeDetect = 0;
        for (HourRow &row : k.settings.ProgList)
            row.fill(true);
        k.settings.ProgType = 0;
        app.recorder().requestStart(k);
        return k.run.active();
    }

    FakeSplashPauses splashPauses;
    ScriptedDialogs dialogs;
    FakeShell shell;
    FakeVolumeTable volumes;
    KorvanelApp app;
};
