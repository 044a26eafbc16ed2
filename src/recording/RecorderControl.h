#pragma once
// The recorder's life: activation and deactivation, starting the hour-slot recording (with its
// bounded retries and the unblocking test), stopping, pausing and resuming it, the start-up write
// test and the automatic restart, with their journal lines and the recorder's status.
// UI thread. Nothing here waits: the engine starts and stops a file before it returns. An operator
// action that arrives while a start, a stop, an activation or a deactivation is under way (from a
// callback inside it) is queued and applied once that is over, never in the middle of it.

#include "recording/LoudnessReport.h"

#include <QString>

#include <deque>
#include <functional>

struct RecorderData;
struct RecordedFile;
class Recorder;
class Clock;
class JournalSink;
class Multimedia;
class Recorders;
class RecordingNames;
class DiskSpace;
class FinishedFileHook;
class UserPrefsStore;
class SilenceFaults;
class ViewRefresh;
struct AppPaths;
struct AppState;
struct RecordTags;
struct AppSettings;

class RecorderControl {
public:
    // What the recorder works with; every member is owned elsewhere.
    struct Parts {
        Recorders &recorders;
        const AppSettings &prefs;
        const Clock &clock;
        JournalSink &journal;
        UserPrefsStore &prefsStore;
        AppPaths &paths;
        const AppState &state;
        RecordingNames &names;
        DiskSpace &diskSpace;
        Multimedia &multimedia;
        ViewRefresh &view;
        SilenceFaults &silence;
        FinishedFileHook &finishedHook;
    };

    explicit RecorderControl(const Parts &parts) : m(parts) {}

    // Told when a recording starts, and at the end of every recording once its file, recorded as
    // `recordedAs`, has its final name (the player follows them).
    std::function<void(Recorder &rec)> onRecordingStarted;
    std::function<void(Recorder &rec, const QString &recordedAs, const QString &finalName)> onRecordingStopped;

    // The power button now reads `on`: activates or deactivates, refused without a usable input.
    // The operator's switch makes a missing destination folder; an automatic activation leaves it to
    // come (a disk mounted later), so it is not hidden under a folder made on the drive beneath.
    void switchPower(Recorder &rec, bool on, bool makeMissingFolder = true);
    // The start and stop actions: activate or deactivate unless already so; one that comes while a
    // change is under way runs when it ends.
    void requestStart(Recorder &rec);
    void requestStop(Recorder &rec);
    void requestStartAll();
    void requestStopAll();
    void setName(Recorder &rec, const QString &name);

    // Activation and recording control.
    void activate(Recorder &rec);
    void deactivate(Recorder &rec);
    // How a recording ends: a plain stop, or the hour split, whose file goes on for the overlap
    // of the settings after the stop (its tail) and gets its final name once the tail has ended.
    enum class StopKind { Plain, HourSplit };
    // False when the engine could not finish the file: the failure is journaled, the recorder no
    // longer records and the next tick starts its slot again.
    bool stopRecording(Recorder &rec, StopKind kind = StopKind::Plain);
    // The wall clock has just been moved by `jumpMs`: the file ends at the time the clock would show
    // without the move, and the next start of this tick carries on the stream in a file of the new time.
    void splitAtClockJump(Recorder &rec, qint64 jumpMs);
    // Every tick: the file of the last overlapping split is named and handed to the finished-file
    // command once the engine has closed it (closed at once when its tail runs far past its end).
    void tailStep(Recorder &rec);
    // The tail ends now (deactivation, closing): no file keeps its working name.
    void closeTail(Recorder &rec);
    void pause(Recorder &rec);
    void resume(Recorder &rec);
    QString formatText(const Recorder &rec) const;
    // The file being recorded (or its folder) was deleted: the recording stops, the folder is made
    // again, and the next start writes a new file. True when that happened.
    bool recordingFileLost(Recorder &rec);
    // The engine could not write the file (a full disk): the file is closed as far as it can be and
    // the recorder waits, active, until the disk check passes again.
    void writeFailed(Recorder &rec);
    // The disk check refused the start: the recorder waits, active, until it passes again.
    void waitForSpace(Recorder &rec);

    // The hourly cycle and the start-up operations.
    void startRecording(Recorder &rec);
    void writeTestFile(Recorder &rec, int formatIndex, const QString &file);
    void writeTestFiles();
    void autoRestart();
    // Whether autoRestart will reactivate a recorder, from the settings file as it is
    // before the settings are loaded: start-up then records first and finishes the rest after.
    bool autoRestartPending();

    static constexpr int MaxRecStartErrors = 5;
    static constexpr int UnblockTestAtErrors = 3;
    static constexpr int SpaceRetrySeconds = 5;
    // How long past its end a tail may stay open (an input lost during it) before it is closed.
    static constexpr int TailGraceSeconds = 10;

private:
    bool autoStartArgument() const;
    bool wasActive(Recorder &rec, bool startRecPref);
    QString currentDeviceName(const Recorder &rec) const;
    QString currentLineName(const Recorder &rec) const;
    bool tryStartRecord(Recorder &rec, const QString &fileName);
    RecordTags recordTags(const Recorder &rec, bool slotFile) const;
    void recStartFailed(Recorder &rec);
    bool stopEngine(Recorder &rec, bool split);
    bool tailOpen(const Recorder &rec) const;
    void finishTail(Recorder &rec);
    void fileFinished(Recorder &rec, const RecordedFile &file);
    static int endingSlotHour(const RecorderData &rec);
    void refreshAfter(Recorder &rec);
    void activateNow(Recorder &rec);
    void deactivateNow(Recorder &rec);
    void startSlotRecording(Recorder &rec);
    bool stopRecordingNow(Recorder &rec, StopKind kind);
    void asOneChange(const std::function<void()> &change);
    bool queuedUntilChangeEnds(std::function<void()> action);
    void applyQueuedActions();

    Parts m;
    LoudnessReport m_loudness{m.prefs, m.journal};
    qint64 m_clockJumpMs = 0;   // while a split for a clock jump stops the file
    int m_changeDepth = 0;      // starts, stops, activations and deactivations under way, nested
    std::deque<std::function<void()>> m_queuedActions;   // operator actions that arrived meanwhile
};
