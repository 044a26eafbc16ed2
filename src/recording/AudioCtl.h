#pragma once
// The boundary to the capture engine: the operations the recorder relies on to choose an input,
// a format and a parameter set, and to start, stop, pause and resume the file being written.
// Indexes count from 0; every refusal or failure is an AudioCtlError thrown to the caller.
// All operations are called from the UI thread; an engine may run threads of its own behind them.

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

class AudioCtlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Output formats in the order of the format list.
enum AudioFileFormat { afWAV = 0, afMP3, afWMA, afOGG, afVOX, afAU, afAIFF, afMP4, afFLAC, afCount };

// Latest per-channel peaks of the capture stream, as sample values on the 16-bit scale
// (0..32767), and the highest of each of the last whole seconds of audio, newest first.
// `sequence` grows with every new measurement, so a reader can tell a stalled stream from a
// silent one; `seconds` counts the whole seconds measured, so a reader that looks less often than
// the stream hands its seconds (long blocks bring several at once) misses none of them.
struct AudioPeaks {
    static constexpr int SecondsKept = 8;
    float left = 0;
    float right = 0;
    quint64 sequence = 0;
    quint64 seconds = 0;
    std::array<float, SecondsKept> secondLeft{};
    std::array<float, SecondsKept> secondRight{};
};

// The loudness of a finished file (EBU R128): LUFS, LU and dBTP; minus infinity for a file whose
// audio stayed below the gate. Not valid for a file shorter than 400 ms.
struct FileLoudness {
    bool valid = false;
    double integrated = -HUGE_VAL;
    double range = 0;
    double truePeak = -HUGE_VAL;
    double maxMomentary = -HUGE_VAL;
    double maxShortTerm = -HUGE_VAL;
};

// Something the engine's threads noticed, handed to the UI thread by TakeEvents.
struct AudioEngineEvent {
    enum Kind { Overrun, DeviceLost, DeviceBack, WriteError };
    Kind kind;
    QString text;    // French, ready for the journal
    int count = 0;   // overruns: frames lost since the previous event
};

// What the next recording file says of itself, written into its metadata when it starts.
struct RecordTags {
    QString recorder;   // the recorder's name, as the operator set it
    QString slot;       // the hour slot the file is named after ("08h-09h"); empty for a test file
    QDateTime now;      // the program's wall-clock time when StartRecord is called
};

class AudioCtl {
public:
    virtual ~AudioCtl() = default;

    // Input devices and their lines.
    virtual int GetDeviceCount() = 0;
    virtual QString GetDeviceName(int nID) = 0;
    // What names the device across restarts, where its shown name may change or repeat (a sound
    // server's source name); the shown name where there is nothing better.
    virtual QString GetDeviceKey(int nID) { return GetDeviceName(nID); }
    virtual void SetDeviceIndex(int nID) = 0;
    virtual int GetDeviceIndex() = 0;
    virtual int GetDeviceLineCount() = 0;
    virtual QString GetDeviceLineName(int nID) = 0;
    virtual void SetDeviceLineIndex(int nID) = 0;
    virtual int GetDeviceLineIndex() = 0;
    virtual void SetDeviceLineVolume(int level) = 0;   // 0..100
    virtual int GetDeviceLineVolume() = 0;

    // Output format (AudioFileFormat) and its parameter sets.
    virtual void SetFILEFORMAT(int format) = 0;
    virtual int GetWaveFormatCount() = 0;
    virtual QString GetWaveFormatName() = 0;           // name of the set in force
    virtual void SetWaveFormatIdx(int idx) = 0;
    virtual int GetWaveFormatIdx() = 0;

    // Recording. StopRecord returns once the file is complete and closed. When the file cannot be
    // finished, StopRecord throws AudioCtlError and still leaves the engine stopped: no recording in
    // progress (a second StopRecord does nothing, a later StartRecord is accepted) and the file
    // closed as far as it could be. The same failure is reported once by TakeEvents as a WriteError
    // with the same text.
    virtual void SetOutputFileName(const QString &fileName) = 0;
    // Whether the next StartRecord continues right after the last sample of the file the previous
    // StopRecord closed (an hour split: no sample lost or doubled between the two files). Otherwise,
    // and for every later start, a file begins at its own moment.
    virtual void SetNextStartJoinsPrevious(bool joins) = 0;
    // The metadata of the file the next StartRecord begins (its name, slot and time of day); a start
    // without them still writes the program's name and the engine's own time.
    virtual void SetRecordTags(const RecordTags &tags) = 0;
    virtual void StartRecord(int channels, int sampleRate) = 0;
    virtual void StopRecord() = 0;

    // Hour splits that overlap. SetSplitOverlap gives the seconds by which the two files of a split
    // overlap (0: none), for the files of the next starts. A StopRecord that follows
    // SetNextStopSplits(true) returns at once, the file (unless paused) going on for the overlap
    // after the stop (its tail), while the file of a StartRecord that joins it begins as many
    // seconds before the stop: both files hold those samples. The file is complete and closed once
    // IsTailOpen() is false; a failure to finish it is a WriteError of TakeEvents. CloseTail ends
    // the tail at once and returns once the file is closed; so does every later StopRecord.
    virtual void SetSplitOverlap(int seconds) = 0;
    virtual void SetNextStopSplits(bool splits) = 0;
    virtual bool IsTailOpen() = 0;
    virtual void CloseTail() = 0;
    virtual void PauseRecord() = 0;
    virtual void ResumeRecord() = 0;

    // Taps on the one capture stream: the level meter and the listening output.
    virtual void SetStreamEnabled(bool enabled) = 0;
    virtual bool IsStreamEnabled() = 0;
    virtual AudioPeaks GetPeaks() = 0;
    virtual void SetMonitorOutput(bool enabled) = 0;
    virtual bool IsMonitorOutput() = 0;

    // Overruns, lost and recovered devices and write errors since the previous call.
    virtual QList<AudioEngineEvent> TakeEvents() = 0;

    // Loudness. The figures of a file the engine has closed, once (nothing for a file it has not
    // measured or whose figures were taken); the short-term loudness of the file being recorded,
    // LUFS (minus infinity when nothing is measured).
    virtual FileLoudness TakeFileLoudness(const QString &fileName)
    {
        Q_UNUSED(fileName);
        return {};
    }
    virtual double GetShortTermLoudness() { return -HUGE_VAL; }
};

// How the application creates its engine: the real one in the program, a scripted one in tests.
// `className` names the engine in the start-up trace before it exists. `holdsAudio` tells whether
// a file the engine wrote holds any audio (none: every file does).
struct AudioCtlFactory {
    QString className;
    std::function<std::unique_ptr<AudioCtl>()> create;
    std::function<bool(const QString &file)> holdsAudio = nullptr;
};
