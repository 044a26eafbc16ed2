#pragma once
// A fresh application object in its own temporary home folder, with a fake clock, scripted
// dialogs, a recording shell, a scripted capture engine and a media player that plays nothing.
// Nothing is started: tests call the operations they exercise.

#include "FakeClock.h"
#include "FakeShell.h"
#include "FakeSplashPauses.h"
#include "FakeVolumeTable.h"
#include "FirstRecorder.h"
#include "ScriptedAudioCtl.h"
#include "ScriptedDialogs.h"
#include "ScriptedPlayback.h"
#include "app/AppLifecycle.h"
#include "app/ConfigFileActions.h"
#include "app/KorvanelApp.h"
#include "app/MainPresenter.h"
#include "app/SettingsApply.h"
#include "journal/Journal.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/Purge.h"
#include "storage/RecordingNames.h"
#include "supervision/CpuLoad.h"
#include "supervision/FaultCounters.h"
#include "supervision/LevelMeter.h"
#include "supervision/SilenceDetection.h"
#include "supervision/Listening.h"
#include "supervision/SupervisionTick.h"

#include <QTemporaryDir>

#include <memory>

class AppFixture {
public:
    explicit AppFixture(const QStringList &arguments = {}, bool engineFails = false);

    // Builds a new application object on the same home folder, as a restart of the program would.
    void restart(const QStringList &arguments = {}, bool engineFails = false);

    QString home() const { return dir.path() + QChar('/'); }
    QString iniPath() const { return home() + QStringLiteral("Korvanel.ini"); }
    QStringList journalTexts() const;   // the live journal's lines, in order
    bool journalContains(const QString &text) const;
    Recorder &firstRecorder() const { return ::firstRecorder(*app); }

    QTemporaryDir dir;
    FakeClock clock;
    FakeSplashPauses splashPauses{&clock};
    ScriptedDialogs dialogs;
    FakeShell shell;
    FakeVolumeTable volumes;
    ScriptedPlayback playback;
    ScriptedAudioCtl *engine = nullptr;
    std::unique_ptr<KorvanelApp> app;
};
