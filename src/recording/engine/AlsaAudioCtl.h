#pragma once
// The real capture engine on the sound server's sources and ALSA's devices: one capture stream (capture thread -> lock-free ring ->
// writer thread) tapped by the level meter, the listening output and the file being recorded.
// All public operations run on the UI thread; failures cross this boundary as AudioCtlError.

#include "recording/AudioCtl.h"
#include "recording/engine/AlsaDeviceList.h"
#include "recording/engine/AlsaMixerLines.h"
#include "recording/engine/CapturePcm.h"
#include "recording/engine/CaptureThread.h"
#include "recording/engine/MonitorOutput.h"
#include "recording/engine/PulseSourceList.h"
#include "recording/engine/RecordWriter.h"
#include "recording/engine/SpscRing.h"

#include <chrono>
#include <map>

struct EngineConfig {
    size_t ringFrames = 10 * 44100;   // capture ring: 10 s of audio
    bool waitForWriter = false;       // tests and benches with an unpaced source: a full ring waits
    uint64_t sourceFrames = 0;        // tests and benches: the input ends after this many frames
    CapturePcmFactory makePcm;        // tests: a scripted input in place of the device's own
};

class AlsaAudioCtl : public AudioCtl {
public:
    explicit AlsaAudioCtl(const EngineConfig &config = {});
    ~AlsaAudioCtl() override;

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
    void SetNextStartJoinsPrevious(bool joins) override { m_joinNext = joins; }
    void SetRecordTags(const RecordTags &tags) override { m_tags = tags; }
    void StartRecord(int channels, int sampleRate) override;
    void StopRecord() override;
    void SetSplitOverlap(int seconds) override;
    void SetNextStopSplits(bool splits) override { m_stopSplits = splits; }
    bool IsTailOpen() override { return m_writer.tailOpen(); }
    void CloseTail() override;
    void PauseRecord() override;
    void ResumeRecord() override;

    void SetStreamEnabled(bool enabled) override;
    bool IsStreamEnabled() override;
    AudioPeaks GetPeaks() override;
    FileLoudness TakeFileLoudness(const QString &fileName) override { return m_writer.takeLoudness(fileName); }
    double GetShortTermLoudness() override { return m_writer.shortTermLoudness(); }
    void SetMonitorOutput(bool enabled) override;
    bool IsMonitorOutput() override;

    QList<AudioEngineEvent> TakeEvents() override;

    // Frames captured since the engine was made (stream position), for tests and benches.
    quint64 capturedFrames() const { return m_ring.writePos(); }
    // CPU time of the capture thread while it runs, in seconds, for tests and benches.
    double captureCpuSeconds() const { return m_capture.cpuSeconds(); }

private:
    std::vector<AlsaDevice> serverSources();
    bool choosesPorts() const { return !m_ports.empty(); }
    bool selectPort(int index);
    const AlsaDevice &device() const;
    void requireDevice() const;
    std::unique_ptr<CapturePcm> openPcm(const AlsaDevice &device, QString *error);
    void ensureCapture();
    void releaseIfIdle();
    void chooseBlockSize();
    uint64_t positionOfNow();
    bool holdingAfterStop() const;
    FileTags nextFileTags(bool joins) const;
    std::unique_ptr<Encoder> openEncoder(const FileTags &tags, std::unique_ptr<SampleConverter> *converter);
    void addDeviceEvents(QList<AudioEngineEvent> &events);

    std::vector<AlsaDevice> m_devices;
    int m_device = -1;
    AlsaMixerLines m_lines;            // a server source's one line is its software gain
    std::map<QByteArray, PulseSource> m_serverSources;   // by the device's pcm
    std::vector<PulseSource::Port> m_ports;              // the server source's inputs, as its lines
    int m_port = 0;
    int m_format = afWAV;
    int m_set = 0;
    QString m_fileName;
    RecordTags m_tags;

    CapturePcmFactory m_makePcm;
    SpscRing m_ring;
    SpscRing m_monitorRing;
    GapQueue m_gaps;
    CaptureThread m_capture;
    RecordWriter m_writer;
    MonitorOutput m_monitor;

    bool m_streamEnabled = false;
    bool m_recording = false;
    bool m_paused = false;
    bool m_hadStop = false;
    bool m_joinNext = false;
    bool m_stopSplits = false;
    int m_overlapSeconds = 0;
    size_t m_leadInFrames = 0;         // frames the last stopped file gives a file that joins it
    std::chrono::steady_clock::time_point m_lastStop;
    uint64_t m_lastStopPosition = 0;   // stream position where the last file ended
    uint64_t m_reportedOverrun = 0;
    uint64_t m_reportedDropped = 0;
};
