#pragma once
// What one recorder is doing now. Its phase moves only through the transitions of this class, each
// applying from the phases it names and refused (false, phase unchanged) from any other; the
// deactivation applies from every phase. Besides the phase: the hour it is in, the file being
// written and the one whose tail runs after a split, the input and format choices in force and the
// last checks of its folder and drive.

#include "common/Types.h"

#include <QString>

enum class RecorderPhase {
    Off,              // inactive
    AwaitingDevice,   // inactive; the automatic restart activates it when its saved input comes
    Idle,             // active, outside a programmed hour (or its start failed)
    Recording,
    Paused,           // recording, paused while the processor is overloaded
    AwaitingSpace,    // active; recording resumes in a new file once the disk check passes
};

class RecorderRun {
public:
    RecorderPhase phase() const { return m_phase; }
    bool active() const;
    bool recording() const { return m_phase == RecorderPhase::Recording || m_phase == RecorderPhase::Paused; }
    bool paused() const { return m_phase == RecorderPhase::Paused; }
    bool waitingForSpace() const { return m_phase == RecorderPhase::AwaitingSpace; }
    bool awaitingDevice() const { return m_phase == RecorderPhase::AwaitingDevice; }

    bool activate();         // from Off or AwaitingDevice
    void deactivate();       // from any phase
    bool awaitDevice();      // from Off
    bool startRecording();   // from Idle or AwaitingSpace
    bool pause();            // from Recording
    bool resume();           // from Paused
    bool stopRecording();    // from Recording or Paused
    bool awaitSpace();       // from Idle
    bool spaceReturned();    // from AwaitingSpace, to Idle

    bool CanRecord = false;
    bool RecFileChangeInProgress = false;
    quint8 RecStartErrorCount = 0;
    bool FreeDiskSpaceLowLimit = false;
    qint64 FreeDiskSpaceLowLimitValue = 0;
    bool HourChanging = false;
    quint8 OldHour = 0;
    quint8 ActualHour = 0;
    int HourUtcOffset = 0;            // seconds east of UTC at the last hour change: the clocks going back is one
    bool StopRequest = false;         // a deactivation is under way
    bool PausedByLoad = false;        // paused by a processor overload: resumed when it ends
    bool InputDeviceOK = false;
    bool InputLost = false;           // the engine lost the input device and has not got it back yet
    QString InputDeviceWanted;        // the saved device, refused when applied: tried again until it comes
    QString InputDeviceWantedKey;
    bool SplitJoin = false;           // the start that follows continues the file just stopped at the hour
    QString FallbackDir;              // where new files go while the destination is missing or is a file ("": none)
    bool OutputDirCanBeUsed = false;
    QString OutputFileName;
    DayNumberTime DTStart = 0;
    DayNumberTime DTStop = 0;
    int StartUtcOffset = 0;           // seconds east of UTC at DTStart and DTStop
    int StopUtcOffset = 0;
    RecordedFile TailFile;            // the file of the last overlapping hour split while its tail is written
    RecordingStatus Status = RecordingStatus::Inactive;
    AudioChoice Audio;
    FolderCheck OutputDirCheck;
    DiskMeasure Disk;
    FaultStates Faults;               // its silence watch: thresholds from the settings, states live

private:
    bool move(std::initializer_list<RecorderPhase> from, RecorderPhase to);

    RecorderPhase m_phase = RecorderPhase::Off;
};
