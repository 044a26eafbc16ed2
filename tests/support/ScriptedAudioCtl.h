#pragma once
// A capture engine for logic tests: devices, lines, formats and parameter sets are configured by
// the test; any operation can be made to fail; every call is recorded so tests can assert order.

#include "recording/AudioCtl.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>

class ScriptedAudioCtl : public AudioCtl {
public:
    struct Device {
        QString name;
        bool usable = true;
        QStringList lines;
    };

    ScriptedAudioCtl();

    int GetDeviceCount() override;
    QString GetDeviceName(int nID) override;
    QString GetDeviceKey(int nID) override;
    void SetDeviceIndex(int nID) override;
    int GetDeviceIndex() override;
    int GetDeviceLineCount() override;
    QString GetDeviceLineName(int nID) override;
    void SetDeviceLineIndex(int nID) override;
    int GetDeviceLineIndex() override;
    void SetDeviceLineVolume(int level) override;
    int GetDeviceLineVolume() override;
    void SetFILEFORMAT(int format) override;
    int GetWaveFormatCount() override;
    QString GetWaveFormatName() override;
    void SetWaveFormatIdx(int idx) override;
    int GetWaveFormatIdx() override;
    void SetOutputFileName(const QString &fileName) override;
    void SetNextStartJoinsPrevious(bool joins) override;
    void SetRecordTags(const RecordTags &tags) override;
    void StartRecord(int channels, int sampleRate) override;
    void StopRecord() override;
    void SetSplitOverlap(int seconds) override;
    void SetNextStopSplits(bool splits) override;
    bool IsTailOpen() override { return tailOpen; }
    void CloseTail() override;
    void PauseRecord() override;
    void ResumeRecord() override;
    void SetStreamEnabled(bool enabled) override;
    bool IsStreamEnabled() override { return streamEnabled; }
    AudioPeaks GetPeaks() override { return peaks; }
    void SetMonitorOutput(bool enabled) override;
    bool IsMonitorOutput() override { return monitorOutput; }
    QList<AudioEngineEvent> TakeEvents() override;
    FileLoudness TakeFileLoudness(const QString &fileName) override { return loudness.take(fileName); }
    double GetShortTermLoudness() override { return shortTerm; }

    // Configuration.
    QList<Device> devices;
    QMap<QString, QString> deviceKeys;  // a device's name -> its key (none: the name)
    QMap<int, QStringList> paramSets;   // format index -> parameter set names
    QSet<QString> failing;              // operation names that throw
    bool writeFiles = true;             // StartRecord creates the output file, like a real engine
    // Runs inside every operation, once it is recorded and before a scripted failure: what the
    // test makes happen in the middle of it (an operator's click, a level reading).
    std::function<void(const QString &name)> onCall;

    // Observation.
    QStringList calls;
    int deviceIndex = -1, lineIndex = -1, volume = 50, format = 0, paramIndex = 0;
    QString outputFileName;
    RecordTags recordTags;              // given for the next start; a start takes them, as the real engine
    QList<RecordTags> startedTags;      // the tags of each accepted StartRecord, in order
    bool recording = false, paused = false, streamEnabled = false, monitorOutput = false;
    // Overlapping splits: a stop asked to split with an overlap leaves its file open as a tail
    // until the test ends it (tailOpen = false), a CloseTail or a later stop.
    int splitOverlap = 0;
    bool nextStopSplits = false, tailOpen = false;
    AudioPeaks peaks;
    QList<AudioEngineEvent> pendingEvents;
    QMap<QString, FileLoudness> loudness;   // a closed file's figures, by the name it was recorded as
    double shortTerm = -HUGE_VAL;           // LUFS of the file being recorded

private:
    void call(const QString &name, const QString &args = QString());
};

// A factory that hands over one prepared engine (or fails when `fail` is set).
AudioCtlFactory scriptedFactory(ScriptedAudioCtl **created, bool fail = false);
