#include "recording/engine/AlsaAudioCtl.h"

#include "recording/engine/AlsaCapturePcm.h"
#include "recording/engine/PulseCapturePcm.h"
#include "recording/engine/PulseSourceList.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

QString seconds(uint64_t frames, int decimals)
{
    // The French locale puts a comma before the decimals: with `decimals` at 2, one and a half
    // times Rate frames reads "1,50".
    return QLocale(QLocale::French).toString(double(frames) / CaptureThread::Rate, 'f', decimals);
}

// Being noreturn, it can end a branch of a function that returns a value, with no dummy return
// after it.
[[noreturn]] void refuse(const QString &text)
{
    throw AudioCtlError(text.toStdString());
}

} // namespace

AlsaAudioCtl::AlsaAudioCtl(const EngineConfig &config)
    : m_makePcm(config.makePcm),
      m_ring(config.ringFrames),
      m_monitorRing(44100 / 2),
      m_capture(m_ring, m_monitorRing, m_gaps, config.waitForWriter, config.sourceFrames),
      m_writer(m_ring, m_gaps),
      m_monitor(m_monitorRing)
{
    m_devices = serverSources();
    for (AlsaDevice &device : AlsaDeviceList::enumerate())
        m_devices.push_back(std::move(device));
    chooseBlockSize();
}

// The sound server's own sources come first, each by its description; they have no ALSA mixer.
std::vector<AlsaDevice> AlsaAudioCtl::serverSources()
{
    std::vector<AlsaDevice> devices;
    for (PulseSource &source : PulseSourceList::enumerate()) {
        devices.push_back({source.description, PulseCapturePcm::NamePrefix + source.name, QByteArray()});
        m_serverSources[devices.back().pcm] = std::move(source);
    }
    return devices;
}

AlsaAudioCtl::~AlsaAudioCtl()
{
    // A file still being recorded is finished at the current position while the capture is still
    // there; the error text is dropped, as a destructor has no caller to give it to.
    if (m_recording) {
        QString error;
        m_writer.stopFile(m_ring.writePos(), &error);
    }
    m_monitor.stop();
    m_capture.stop();
}

const AlsaDevice &AlsaAudioCtl::device() const
{
    requireDevice();
    return m_devices[size_t(m_device)];
}

// A negative m_device means that no device is selected. Methods that index m_devices with it, or
// that ask about its lines, go through this check first.
void AlsaAudioCtl::requireDevice() const
{
    if (m_device < 0)
        refuse(QStringLiteral("Aucune interface audio sélectionnée"));
}

int AlsaAudioCtl::GetDeviceCount()
{
    return int(m_devices.size());
}

QString AlsaAudioCtl::GetDeviceName(int nID)
{
    if (nID < 0 || nID >= GetDeviceCount())
        refuse(QStringLiteral("Interface audio #%1 inexistante").arg(nID));
    return m_devices[size_t(nID)].name;
}

QString AlsaAudioCtl::GetDeviceKey(int nID)
{
    GetDeviceName(nID);
    return QString::fromUtf8(m_devices[size_t(nID)].pcm);
}

void AlsaAudioCtl::SetDeviceIndex(int nID)
{
    const QString name = GetDeviceName(nID);
    if (m_recording)
        refuse(QStringLiteral("Changement d'interface audio impossible pendant un enregistrement"));
    QString error;
    std::unique_ptr<CapturePcm> pcm = openPcm(m_devices[size_t(nID)], &error);
    if (!pcm)
        refuse(QStringLiteral("Interface audio \"%1\" inutilisable : %2").arg(name, error));
    const bool wasRunning = m_capture.running();
    m_capture.stop();
    m_device = nID;
    m_lines.open(m_devices[size_t(nID)].ctl);
    m_lines.select(0);
    const auto source = m_serverSources.find(m_devices[size_t(nID)].pcm);
    m_ports = source != m_serverSources.end() ? source->second.ports : std::vector<PulseSource::Port>();
    m_port = source != m_serverSources.end() ? source->second.activePort : 0;
    m_capture.setGain(m_lines.softwareGain());
    if (wasRunning)
        m_capture.start(std::move(pcm), m_devices[size_t(nID)].pcm);
}

int AlsaAudioCtl::GetDeviceIndex()
{
    return m_device;
}

int AlsaAudioCtl::GetDeviceLineCount()
{
    requireDevice();
    return choosesPorts() ? int(m_ports.size()) : m_lines.count();
}

QString AlsaAudioCtl::GetDeviceLineName(int nID)
{
    requireDevice();
    if (nID < 0 || nID >= GetDeviceLineCount())
        refuse(QStringLiteral("Entrée audio #%1 inexistante").arg(nID));
    return choosesPorts() ? m_ports[size_t(nID)].description : m_lines.name(nID);
}

void AlsaAudioCtl::SetDeviceLineIndex(int nID)
{
    const QString name = GetDeviceLineName(nID);
    if (choosesPorts() ? !selectPort(nID) : !m_lines.select(nID))
        refuse(QStringLiteral("Entrée audio \"%1\" refusée par l'interface").arg(name));
    m_capture.setGain(m_lines.softwareGain());
}

int AlsaAudioCtl::GetDeviceLineIndex()
{
    requireDevice();
    return choosesPorts() ? m_port : m_lines.selected();
}

// The server switches the source's input; the stream on it goes on.
bool AlsaAudioCtl::selectPort(int index)
{
    const QByteArray source = device().pcm.mid(int(std::strlen(PulseCapturePcm::NamePrefix)));
    if (!PulseSourceList::setPort(source, m_ports[size_t(index)].name))
        return false;
    m_port = index;
    return true;
}

void AlsaAudioCtl::SetDeviceLineVolume(int level)
{
    requireDevice();
    if (!m_lines.setVolume(level))
        refuse(QStringLiteral("Niveau d'entrée refusé par l'interface"));
    m_capture.setGain(m_lines.softwareGain());
}

int AlsaAudioCtl::GetDeviceLineVolume()
{
    requireDevice();
    return m_lines.volume();
}

void AlsaAudioCtl::SetFILEFORMAT(int format)
{
    if (!FormatCatalog::isValidFormat(format))
        refuse(QStringLiteral("Format d'enregistrement #%1 inconnu").arg(format));
    if (m_recording)
        refuse(QStringLiteral("Changement de format impossible pendant un enregistrement"));
    m_format = format;
    // The set index counts within the sets of one format, so it restarts at 0, even when the same
    // format is given again. The format must therefore be set before SetWaveFormatIdx.
    m_set = 0;
}

int AlsaAudioCtl::GetWaveFormatCount()
{
    return int(FormatCatalog::sets(m_format).size());
}

QString AlsaAudioCtl::GetWaveFormatName()
{
    return FormatCatalog::sets(m_format)[size_t(m_set)].name;
}

void AlsaAudioCtl::SetWaveFormatIdx(int idx)
{
    if (idx < 0 || idx >= GetWaveFormatCount())
        refuse(QStringLiteral("Paramètres d'enregistrement #%1 inexistants").arg(idx));
    if (m_recording)
        refuse(QStringLiteral("Changement de paramètres impossible pendant un enregistrement"));
    m_set = idx;
}

int AlsaAudioCtl::GetWaveFormatIdx()
{
    return m_set;
}

void AlsaAudioCtl::SetOutputFileName(const QString &fileName)
{
    // Nothing is checked here: an empty name is refused by StartRecord.
    m_fileName = fileName;
}

// The tags given for this start, with the wall-clock time of the file's first sample: the time of
// the call, less the samples a file that joins the previous one takes from before it (those that
// followed the previous stop, and those before it of an overlapping split). Without a time from
// the program, the engine's own clock.
FileTags AlsaAudioCtl::nextFileTags(bool joins) const
{
    const QDateTime now = m_tags.now.isValid() ? m_tags.now : QDateTime::currentDateTime();
    // For example, with half of Rate frames captured since the stop and a lead-in of 3 times Rate,
    // `earlier` is 3.5 times Rate and the time goes back by 3500 ms.
    const uint64_t earlier = joins ? m_ring.writePos() - m_lastStopPosition + m_leadInFrames : 0;
    return FileTags(m_tags, now.addMSecs(-qint64(earlier * 1000 / CaptureThread::Rate)));
}

std::unique_ptr<Encoder> AlsaAudioCtl::openEncoder(const FileTags &tags, std::unique_ptr<SampleConverter> *converter)
{
    const ParamSet &set = FormatCatalog::sets(m_format)[size_t(m_set)];
    std::unique_ptr<Encoder> encoder = Encoder::create(m_format, set);
    // Looked up before the opening, which may create the file: after a failure only a file that
    // was not there before is removed.
    const bool existed = QFile::exists(m_fileName);
    if (!encoder->open(m_fileName, tags)) {
        // The text is copied before the encoder is destroyed, and the encoder is destroyed before
        // its file is removed.
        const QString reason = encoder->lastError();
        encoder.reset();
        if (!existed)
            QFile::remove(m_fileName);
        refuse(QStringLiteral("Création du fichier \"%1\" impossible : %2").arg(m_fileName, reason));
    }
    *converter = std::make_unique<SampleConverter>(set.rate, set.channels);
    return encoder;
}

void AlsaAudioCtl::StartRecord(int channels, int sampleRate)
{
    // The file follows the parameter set; the arguments are always 2 and 44100.
    Q_UNUSED(channels);
    Q_UNUSED(sampleRate);
    if (m_recording)
        refuse(QStringLiteral("Un enregistrement est déjà en cours"));
    if (m_fileName.isEmpty())
        refuse(QStringLiteral("Aucun nom de fichier d'enregistrement"));
    requireDevice();
    // Joining needs the request, a stop recent enough, and a stream still running, since otherwise
    // the ring does not hold the unbroken samples since that stop.
    const bool mayContinue = m_joinNext && holdingAfterStop() && m_capture.running();
    std::unique_ptr<SampleConverter> converter;
    std::unique_ptr<Encoder> encoder = openEncoder(nextFileTags(mayContinue), &converter);
    // The join request and the tags serve one file only. They are cleared after the encoder has
    // opened, so a start refused before this point keeps them for the next try.
    m_joinNext = false;
    m_tags = {};
    // Handed to the writer before the stream starts: a file begins with the first sample
    // captured for it, never later.
    const uint64_t position = m_ring.writePos();
    m_writer.startFile(std::move(encoder), std::move(converter), position, mayContinue, m_fileName,
                       size_t(m_overlapSeconds) * CaptureThread::Rate);
    try {
        ensureCapture();
    } catch (const AudioCtlError &) {
        // The writer already has the file, so it is stopped at its own start position and the file
        // is removed; m_recording is still false, and the caller receives the capture's error.
        QString ignored;
        m_writer.stopFile(position, &ignored, false);
        QFile::remove(m_fileName);
        throw;
    }
    m_recording = true;
    m_paused = false;
}

// A file that could not be finished still ends the recording: the engine is stopped and the
// writer holds the following samples as after any stop, so the next file joins it without a gap
// (the audio after the stop belongs to the next file whatever became of this one). The failure
// reaches the caller twice on purpose, with the same text: thrown here, and queued as a write
// error for TakeEvents.
void AlsaAudioCtl::StopRecord()
{
    if (!m_recording)
        return;
    QString error;
    // A split's next file starts where this one stops: nothing held by the input is lost.
    m_lastStopPosition = m_stopSplits ? m_ring.writePos() : positionOfNow();
    const bool ok = m_writer.stopFile(m_lastStopPosition, &error, true, m_stopSplits);
    m_stopSplits = false;
    m_leadInFrames = m_writer.leadInFrames();
    m_recording = false;
    m_paused = false;
    m_hadStop = true;
    m_lastStop = std::chrono::steady_clock::now();
    if (!ok)
        refuse(error);
}

// With long blocks the input still holds up to a second captured before now: the capture takes
// short blocks and this waits, a second and a half at most, until the ring has it.
uint64_t AlsaAudioCtl::positionOfNow()
{
    const uint64_t held = m_capture.heldByInput();
    const uint64_t target = m_ring.writePos() + held;
    if (held == 0)
        return target;
    m_capture.setLongBlocks(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (m_ring.writePos() < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    chooseBlockSize();
    return std::min(target, m_ring.writePos());
}

void AlsaAudioCtl::SetSplitOverlap(int seconds)
{
    // A negative value becomes 0. The overlap is passed to the writer at the start of a file, so a
    // change applies from the next StartRecord.
    m_overlapSeconds = std::clamp(seconds, 0, RecordWriter::MaxOverlapSeconds);
}

void AlsaAudioCtl::CloseTail()
{
    if (m_writer.tailOpen())
        m_writer.closeTail(m_ring.writePos());
}

void AlsaAudioCtl::PauseRecord()
{
    if (!m_recording)
        refuse(QStringLiteral("Aucun enregistrement en cours"));
    // A repeated pause does not reach the writer, which keeps the position of the first. The
    // stream goes on running, since m_recording stays true.
    if (!m_paused)
        m_writer.pause(m_ring.writePos());
    m_paused = true;
}

void AlsaAudioCtl::ResumeRecord()
{
    if (!m_recording)
        refuse(QStringLiteral("Aucun enregistrement en cours"));
    if (m_paused)
        m_writer.resume(m_ring.writePos());
    m_paused = false;
}

std::unique_ptr<CapturePcm> AlsaAudioCtl::openPcm(const AlsaDevice &device, QString *error)
{
    std::unique_ptr<CapturePcm> pcm;
    if (m_makePcm)
        pcm = m_makePcm();
    else if (PulseCapturePcm::handles(device.pcm))
        pcm = std::make_unique<PulseCapturePcm>();
    else
        pcm = std::make_unique<AlsaCapturePcm>();
    if (pcm->open(device.pcm, error) < 0)
        return nullptr;
    return pcm;
}

void AlsaAudioCtl::ensureCapture()
{
    // Recording, monitoring and the enabled stream all call this, and whichever comes first opens
    // the device for the others.
    if (m_capture.running())
        return;
    QString error;
    std::unique_ptr<CapturePcm> pcm = openPcm(device(), &error);
    if (!pcm)
        refuse(QStringLiteral("Capture impossible sur \"%1\" : %2").arg(device().name, error));
    m_capture.start(std::move(pcm), device().pcm);
}

bool AlsaAudioCtl::holdingAfterStop() const
{
    // m_lastStop means nothing until a first stop has set it, hence the flag.
    return m_hadStop && std::chrono::steady_clock::now() - m_lastStop <= RecordWriter::JoinWindow;
}

// The stream stops when nothing taps it any more, the join window of the last stop is over and
// the tail of the last split has ended.
void AlsaAudioCtl::releaseIfIdle()
{
    // No timer ends the join window or the tail here: the stream closes at the next call that
    // passes through this check, such as GetPeaks or TakeEvents.
    if (m_capture.running() && !m_streamEnabled && !m_recording && !m_monitor.running() && !holdingAfterStop()
        && !m_writer.tailOpen())
        m_capture.stop();
}

void AlsaAudioCtl::SetStreamEnabled(bool enabled)
{
    if (enabled) {
        requireDevice();
        ensureCapture();
    }
    m_streamEnabled = enabled;
    chooseBlockSize();
    releaseIfIdle();
}

// Short blocks while the levels are shown or the input is listened to; long ones otherwise.
void AlsaAudioCtl::chooseBlockSize()
{
    m_capture.setLongBlocks(!m_streamEnabled && !m_monitor.running());
}

bool AlsaAudioCtl::IsStreamEnabled()
{
    return m_streamEnabled;
}

AudioPeaks AlsaAudioCtl::GetPeaks()
{
    releaseIfIdle();
    return m_capture.peaks();
}

void AlsaAudioCtl::SetMonitorOutput(bool enabled)
{
    if (enabled == m_monitor.running())
        return;
    if (!enabled) {
        m_capture.setMonitor(false);
        m_monitor.stop();
        chooseBlockSize();
        releaseIfIdle();
        return;
    }
    requireDevice();
    QString error;
    if (!m_monitor.start(&error))
        refuse(error);
    try {
        ensureCapture();
    } catch (const AudioCtlError &) {
        m_monitor.stop();
        throw;
    }
    m_capture.setMonitor(true);
    chooseBlockSize();
}

bool AlsaAudioCtl::IsMonitorOutput()
{
    return m_monitor.running();
}

// A return says how long the input was away and, during a recording, that the file got as much
// silence.
void AlsaAudioCtl::addDeviceEvents(QList<AudioEngineEvent> &events)
{
    // With no device selected the name stays empty, because device() would throw and the events
    // would not be returned.
    const QString name = m_device >= 0 ? device().name : QString();
    CaptureThread::DeviceEvent event;
    while (m_capture.takeDeviceEvent(&event)) {
        if (!event.back) {
            events.append({AudioEngineEvent::DeviceLost,
                           QStringLiteral("Interface audio \"%1\" perdue : nouvelle tentative chaque seconde").arg(name)});
        } else if (m_recording && !m_paused) {
            events.append({AudioEngineEvent::DeviceBack, QStringLiteral("Interface audio \"%1\" retrouvée (%2 s de silence ajoutées)")
                                                             .arg(name, seconds(event.gapFrames, 0))});
        } else {
            events.append({AudioEngineEvent::DeviceBack, QStringLiteral("Interface audio \"%1\" retrouvée après %2 s d'absence")
                                                             .arg(name, seconds(event.gapFrames, 0))});
        }
    }
    // The counter is a running total, so only the increase is reported: 7 with 5 already reported
    // gives 2.
    const uint64_t dropped = m_capture.droppedNotes();
    if (dropped > m_reportedDropped) {
        events.append({AudioEngineEvent::DeviceLost,
                       QStringLiteral("Interface audio \"%1\" instable : %2 pertes, retours ou silences non traités")
                           .arg(name)
                           .arg(dropped - m_reportedDropped)});
        m_reportedDropped = dropped;
    }
}

QList<AudioEngineEvent> AlsaAudioCtl::TakeEvents()
{
    releaseIfIdle();
    QList<AudioEngineEvent> events;
    const uint64_t overrun = m_capture.overrunFrames();
    if (overrun > m_reportedOverrun) {
        // The event carries an int, so a larger loss is capped, while the full total is remembered
        // below and the same frames are not reported twice.
        const int lost = int(std::min<uint64_t>(overrun - m_reportedOverrun, INT32_MAX));
        m_reportedOverrun = overrun;
        events.append({AudioEngineEvent::Overrun,
                       QStringLiteral("Débordement de la capture audio : %1 échantillons perdus (%2 s)")
                           .arg(lost)
                           .arg(seconds(uint64_t(lost), 2)),
                       lost});
    }
    addDeviceEvents(events);
    for (const QString &text : m_writer.takeWriteErrors())
        events.append({AudioEngineEvent::WriteError, text});
    return events;
}
