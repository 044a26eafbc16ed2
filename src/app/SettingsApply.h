#pragma once
// Applying loaded settings: after the settings file or a configuration file is read, each recorder
// gets its name, dated programme, destination folder (checked as a typed one is) with its drive's
// limits and gauge, input device and line, format and parameter set, and the journal window its
// font and view. A step of the start-up and of opening a configuration file; the settings store
// itself only reads and writes files. UI thread.

#include "common/Types.h"

#include <functional>

class CpuLoad;
class DestinationFolder;
class JournalSink;
class LogWindowState;
class Multimedia;
class Programmes;
class Recorder;
class Recorders;
class RecordingNames;
class ViewRefresh;
class VolumeTable;
struct AppPaths;

class SettingsApply {
public:
    struct Parts {
        Recorders &recorders;
        const AppSettings &prefs;
        DriveLowLimits &driveLimits;
        const AppPaths &paths;
        VolumeTable &volumes;
        Programmes &programmes;
        RecordingNames &names;
        DestinationFolder &destination;
        Multimedia &multimedia;
        LogWindowState &logWindow;
        ViewRefresh &view;
        JournalSink &journal;
        CpuLoad &cpu;
    };

    explicit SettingsApply(const Parts &parts) : m(parts) {}

    void applySettings();
    // Called at the end of applySettings (the monitoring server follows its settings).
    std::function<void()> onApplied;

private:
    bool keepInputAndFormatWhileRecording(Recorder &rec);
    void applyAudioInput(Recorder &rec);

    Parts m;
};
