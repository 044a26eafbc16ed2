#include "recording/Multimedia.h"

#include "common/AppState.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/Shell.h"
#include "common/SplashPauses.h"
#include "common/ViewRefresh.h"
#include "journal/DebugTrace.h"
#include "recording/AudioEngines.h"
#include "storage/DiskSpace.h"

#include <algorithm>

namespace {
QString quoted(const QString &format, const QString &name) { return format.arg(name); }

// The engine's own index of a device: the list leaves out refused devices, so a position in the
// list is not an index of the engine.
int engineIndexOf(AudioCtl &engine, const QString &name)
{
    const int count = engine.GetDeviceCount();
    for (int j = 0; j < count; ++j)
        if (engine.GetDeviceName(j) == name)
            return j;
    throw AudioCtlError("device no longer offered");
}
}

const QStringList &Multimedia::formatNames()
{
    static const QStringList names = {"WAV", "MP3", "WMA", "OGG", "VOX", "AU", "AIFF", "MP4", "FLAC"};
    return names;
}

void Multimedia::changed(int idx)
{
    m_view.refreshRecorder(idx);
}

void Multimedia::initialise()
{
    m_shell.splashSetStatus(QStringLiteral("Analyse système multimédia..."));
    captureDevices();
    outputFormats();
    connectMeter();
    if (AudioCtl *engine = m_engines.AudioCapture(1)) {
        try {
            engine->SetStreamEnabled(true);
        } catch (const AudioCtlError &e) {
            m_journal.addError(QString::fromUtf8(e.what()));
        }
    }
}

void Multimedia::captureDevices()
{
    m_journal.addEvent(QStringLiteral("Recherche des interfaces audio disponibles..."));
    m_debug.writeDebugLine(QStringLiteral("Multimedia_GetDevices..."));
    AudioChoice &audio = m_recorders[1].Audio;
    audio.Devices.clear();
    audio.DeviceIndex = -1;
    changed(1);
    AudioCtl *engine = m_engines.AudioCapture(1);
    if (!engine)
        return;
    try {
        QStringList accepted;
        const int count = engine->GetDeviceCount();
        for (int i = 0; i < count; ++i) {
            const QString name = engine->GetDeviceName(i);
            bool usable = true;
            try {
                engine->SetDeviceIndex(i);
            } catch (const AudioCtlError &) {
                usable = false;
            }
            if (usable)
                accepted.append(name);
            m_journal.addEvent(quoted(usable ? QStringLiteral("- Interface \"%1\" : Initialisation OK.")
                                                 : QStringLiteral("- Interface \"%1\" : Non utilisable."), name));
            m_debug.writeDebugLine(QStringLiteral("- Device \"") + name
                                  + (usable ? QStringLiteral("\" : OK.") : QStringLiteral("\" : Err!")));
            if (m_state.AppStarting) {
                m_shell.splashSetStatus(QStringLiteral("Détectée : ") + name);
                m_splashPauses.pause(200);
            }
        }
        audio.Devices = accepted;
        changed(1);
        if (!accepted.isEmpty()) {
            audio.DeviceIndex = 0;
            m_recorders[1].InputDevice = accepted.first();
            selectDevice(1, 0);
        }
    } catch (const AudioCtlError &) {
        m_journal.addError(QStringLiteral("Erreur detectée pendant la recherche des interfaces audio"));
    }
}

void Multimedia::setAudioDevice(int idx, const QString &DevName)
{
    m_journal.addEvent(QStringLiteral("SetAudioDevice :") + DevName);
    if (selectCaptureDevice(idx, DevName)) {
        setMonitorInput(idx, DevName);
        m_journal.addEvent(QStringLiteral(". SetAudioDevice / AAR : OK."));
    } else {
        m_journal.addEvent(QStringLiteral(". SetAudioDevice / AAR : Error !"));
    }
}

void Multimedia::waitForDevice(int idx, const QString &DevName)
{
    TKorvanel &k = m_recorders[idx];
    if (DevName.isEmpty() || k.InputDeviceWanted == DevName)
        return;
    k.InputDeviceWanted = DevName;
    m_journal.addWarning(QStringLiteral("%1Interface audio \"%2\" indisponible : nouvelle tentative toutes les %3 secondes.")
                                 .arg(m_recorders.namePrefix(idx), DevName, QString::number(DeviceRetrySeconds)));
}

bool Multimedia::retryWantedDevice(int idx)
{
    TKorvanel &k = m_recorders[idx];
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (k.InputDeviceWanted.isEmpty() || k.RecInProgress || !engine)
        return false;
    const QString wanted = k.InputDeviceWanted;
    try {
        engine->SetDeviceIndex(engineIndexOf(*engine, wanted));
    } catch (const AudioCtlError &) {
        return false;   // still not there
    }
    if (!k.Audio.Devices.contains(wanted))
        k.Audio.Devices << wanted;
    k.InputDeviceWanted.clear();
    setAudioDevice(idx, wanted);
    if (!k.InputDeviceOK) {
        k.InputDeviceWanted = wanted;
        return false;
    }
    if (!k.Audio.Lines.isEmpty())
        selectLine(idx, std::max(0, int(k.Audio.Lines.indexOf(k.InputDeviceLine))));
    m_journal.addOk(QStringLiteral("%1Interface audio \"%2\" disponible de nouveau.").arg(m_recorders.namePrefix(idx), wanted));
    return true;
}

bool Multimedia::selectCaptureDevice(int idx, const QString &DevName)
{
    m_shell.splashSetStatus(QStringLiteral("Sélection interface entrée audio..."));
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine || DevName.isEmpty())
        return false;
    TKorvanel &k = m_recorders[idx];
    const int i = int(k.Audio.Devices.indexOf(DevName));
    if (i < 0)
        return false;
    try {
        const int engineIndex = engineIndexOf(*engine, DevName);
        if (!m_state.AppStarting && k.InputDeviceOK && engine->GetDeviceIndex() == engineIndex)
            return false;   // already in use
        k.Audio.Lines.clear();
        k.Audio.LineIndex = -1;
        k.Audio.DeviceIndex = i;
        changed(idx);
        k.InputDeviceOK = false;
        engine->SetDeviceIndex(engineIndex);
        k.InputDevice = DevName;
        deviceLines(idx, DevName);
        if (!k.Audio.Lines.isEmpty())
            selectCaptureLine(idx, k.Audio.Lines.first());
        k.InputDeviceOK = true;
        return true;
    } catch (const AudioCtlError &) {
        m_journal.addError(quoted(QStringLiteral("Interface audio sélectionnée \"%1\" non acceptée."), DevName));
        return false;
    }
}

void Multimedia::deviceLines(int idx, const QString &DevName)
{
    AudioChoice &audio = m_recorders[idx].Audio;
    audio.Lines.clear();
    audio.LineIndex = -1;
    changed(idx);
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    try {
        if (engine->GetDeviceName(engine->GetDeviceIndex()) != DevName)
            engine->SetDeviceIndex(engineIndexOf(*engine, DevName));
        QStringList lines;
        const int count = engine->GetDeviceLineCount();
        for (int i = 0; i < count; ++i)
            lines << engine->GetDeviceLineName(i);
        audio.Lines = lines;
        changed(idx);
    } catch (const AudioCtlError &) {
        m_journal.addError(QStringLiteral("Erreur detectée pendant la recherche des entrées audio"));
    }
}

// A refusal of the engine with an empty line name is left to the caller, as the operator's own
// choices are; a named line that is refused is journaled here.
void Multimedia::selectCaptureLine(int idx, const QString &DevLineName)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    if (DevLineName.isEmpty()) {
        struct SetLevelAfter {
            Multimedia *self;
            AudioCtl *engine;
            int idx;
            ~SetLevelAfter()
            {
                try {
                    self->setLinePosition(idx, engine->GetDeviceLineVolume());
                } catch (const AudioCtlError &) {
                }
            }
        } setLevel{this, engine, idx};
        engine->SetDeviceLineIndex(0);
        return;
    }
    const int i = int(m_recorders[idx].Audio.Lines.indexOf(DevLineName));
    if (i < 0)
        return;
    try {
        engine->SetDeviceLineIndex(i);
        setLinePosition(idx, engine->GetDeviceLineVolume());
    } catch (const AudioCtlError &) {
        m_journal.addError(quoted(QStringLiteral("Entrée audio sélectionnée \"%1\" non acceptée."), DevLineName));
    }
}

void Multimedia::setAudioDeviceLine(int idx, int iPinIdx, const QString &DevLineName)
{
    if (!m_engines.AudioCapture(idx))
        return;
    TKorvanel &k = m_recorders[idx];
    if (iPinIdx < 0 || iPinIdx >= k.Audio.Lines.size() || iPinIdx > 255) {
        m_journal.addError(QStringLiteral("Entrée audio #%1 non définie.").arg(iPinIdx));
        return;
    }
    k.Audio.LineIndex = iPinIdx;
    k.InputDeviceLine = k.Audio.Lines[iPinIdx];
    changed(idx);
    selectCaptureLine(idx, DevLineName);
}

void Multimedia::setDeviceLineLevel(int idx, const QString &DevLineName, int Level)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine || DevLineName.isEmpty())
        return;
    engine->SetDeviceLineVolume(Level);
}

// The level clamps to 0..100; a change of the level is set on the line.
void Multimedia::setLinePosition(int idx, int position)
{
    position = std::clamp(position, 0, 100);
    if (m_recorders[idx].Audio.LineLevel == position)
        return;
    setLineLevel(idx, position);
}

void Multimedia::setMonitorInput(int idx, const QString &DevName)
{
    m_shell.splashSetStatus(QStringLiteral("Routage entrée audio (monitoring)..."));
    const QString routing = QStringLiteral(". Routage entrée audio (monitoring) to ") + DevName;
    m_journal.addEvent(routing);
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine) {
        m_journal.addEvent(routing + QStringLiteral(": Error !"));
        return;
    }
    try {
        // The meter taps the engine's one capture stream, which follows the selected device.
        engine->SetStreamEnabled(false);
        engine->SetStreamEnabled(true);
        m_journal.addEvent(routing + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m_journal.addEvent(routing + QStringLiteral(": Error !"));
    }
}

void Multimedia::connectMeter()
{
    // The meter reads the engine's peaks on its own timer: there is nothing to wait for.
    m_debug.writeDebugLine(QStringLiteral("Connect PPM meter..."));
    m_debug.writeDebugLine(QStringLiteral("Connect PPM meter : OK."));
}

void Multimedia::selectDevice(int idx, int selected)
{
    const AudioChoice &audio = m_recorders[idx].Audio;
    if (selected < 0 || selected >= audio.Devices.size())
        return;
    setAudioDevice(idx, audio.Devices[selected]);
    if (audio.LineIndex < 0 && !audio.Lines.isEmpty())
        selectLine(idx, 0);
}

void Multimedia::selectLine(int idx, int selected)
{
    const QStringList lines = m_recorders[idx].Audio.Lines;
    if (selected >= 0 && selected < lines.size())
        setAudioDeviceLine(idx, selected, lines[selected]);
}

void Multimedia::setLineLevel(int idx, int position)
{
    AudioChoice &audio = m_recorders[idx].Audio;
    const QString line = audio.Lines.value(audio.LineIndex);
    audio.LineLevel = std::clamp(position, 0, 100);
    changed(idx);
    if (!line.isEmpty())
        setDeviceLineLevel(idx, line, audio.LineLevel);
}

void Multimedia::outputFormats()
{
    m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats..."));
    AudioCtl *engine = m_engines.AudioCapture(1);
    AudioChoice &audio = m_recorders[1].Audio;
    audio.FormatIndex = 0;
    changed(1);
    const QString formatsError = QStringLiteral("Erreur detectée pendant l'initialisation des formats d'enregistrement");
    const QString paramsError = QStringLiteral("Erreur detectée pendant l'initialisation des paramètres d'enregistrement");
    if (!engine) {
        m_journal.addError(formatsError);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : Err!"));
        m_journal.addError(paramsError);
        return;
    }
    try {
        engine->SetFILEFORMAT(0);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : OK."));
    } catch (const AudioCtlError &) {
        m_journal.addError(formatsError);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : Err!"));
    }
    try {
        readParameterSets(*engine, audio, 0);
        audio.ParamsIndex = 0;
        changed(1);
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        changed(1);
        m_journal.addError(paramsError);
    }
}

// Appends the names of the current format's parameter sets and their estimated rates; on a
// refusal the sets read so far stay in the list before the error goes on.
void Multimedia::readParameterSets(AudioCtl &engine, AudioChoice &audio, int format)
{
    const int count = engine.GetWaveFormatCount();
    for (int i = 0; i < count; ++i) {
        engine.SetWaveFormatIdx(i);
        const QString name = engine.GetWaveFormatName();
        audio.Params << name;
        audio.ParamsBytesPerSecond << DiskSpace::bytesPerSecond(formatNames().value(format), name);
    }
}

void Multimedia::selectFormat(int idx, int selected)
{
    setOutputFormat(idx, selected);
}

void Multimedia::setOutputFormat(int idx, int FormatIdx)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    TKorvanel &k = m_recorders[idx];
    k.OutputFormatIdx = FormatIdx;
    k.Audio.FormatIndex = FormatIdx >= 0 && FormatIdx < afCount ? FormatIdx : -1;
    changed(idx);
    const QString name = formatNames().value(FormatIdx);
    try {
        engine->SetFILEFORMAT(FormatIdx);
        loadOutputParams(idx, FormatIdx);
    } catch (const AudioCtlError &) {
        m_journal.addError(quoted(QStringLiteral("Format d'enregistrement \"%1\" non acceptée."), name));
    }
}

void Multimedia::loadOutputParams(int idx, int FormatIdx)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    AudioChoice &audio = m_recorders[idx].Audio;
    audio.Params.clear();
    audio.ParamsBytesPerSecond.clear();
    audio.ParamsIndex = -1;
    try {
        engine->SetFILEFORMAT(FormatIdx);
        readParameterSets(*engine, audio, FormatIdx);
        audio.ParamsIndex = audio.Params.isEmpty() ? -1 : 0;
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        // The list keeps the sets read so far; the choice stays as it was.
    }
    changed(idx);
}

void Multimedia::selectParams(int idx, int selected)
{
    if (selected >= 0)
        setOutputParams(idx, selected);
}

void Multimedia::setOutputParams(int idx, int ParamsIdx)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    TKorvanel &k = m_recorders[idx];
    if (ParamsIdx < 0 || ParamsIdx >= k.Audio.Params.size() || ParamsIdx > 255) {
        m_journal.addError(QStringLiteral("Paramètres de format d'enregistrement non définis."));
        return;
    }
    k.OutputParamsStr = k.Audio.Params[ParamsIdx];
    k.Audio.ParamsIndex = ParamsIdx;
    changed(idx);
    try {
        engine->SetWaveFormatIdx(ParamsIdx);
    } catch (const AudioCtlError &) {
        m_journal.addError(
            quoted(QStringLiteral("Paramètres de format d'enregistrement \"%1\" non acceptés."), k.OutputParamsStr));
    }
}

void Multimedia::restoreOutputChoice(int idx)
{
    TKorvanel &k = m_recorders[idx];
    selectFormat(idx, k.OutputFormatIdx);
    const QStringList &params = k.Audio.Params;
    const int selected = k.OutputParamsStr.isEmpty() ? (params.isEmpty() ? -1 : 0) : int(params.indexOf(k.OutputParamsStr));
    k.Audio.ParamsIndex = selected;
    changed(idx);
    selectParams(idx, selected);
}

QStringList Multimedia::wavBitRates()
{
    return {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"};
}

QStringList Multimedia::mp3BitRates()
{
    QStringList rates;
    for (int kbps : {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320})
        rates << QString::number(kbps) + QStringLiteral(" Kbps");
    return rates;
}

QStringList Multimedia::wmaBitRates()
{
    return {};
}

QStringList Multimedia::bitRates(int OutFormat)
{
    if (OutFormat == afWAV)
        return wavBitRates();
    if (OutFormat == afMP3)
        return mp3BitRates();
    return {};
}
