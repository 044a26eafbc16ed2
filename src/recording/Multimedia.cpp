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
    m_view.App_GuiRefresh_Korvanel(idx);
}

void Multimedia::Multimedia_Init()
{
    m_shell.splashSetStatus(QStringLiteral("Analyse système multimédia..."));
    Multimedia_GetDevices();
    Multimedia_GetFormats();
    Multimedia_ConnectPPMMeter();
    if (AudioCtl *engine = m_engines.AudioCapture(1)) {
        try {
            engine->SetStreamEnabled(true);
        } catch (const AudioCtlError &e) {
            m_journal.Log_AddError(QString::fromUtf8(e.what()));
        }
    }
}

void Multimedia::Multimedia_GetDevices()
{
    m_journal.Log_AddEvent(QStringLiteral("Recherche des interfaces audio disponibles..."));
    m_debug.Debug_WriteLn(QStringLiteral("Multimedia_GetDevices..."));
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
            m_journal.Log_AddEvent(quoted(usable ? QStringLiteral("- Interface \"%1\" : Initialisation OK.")
                                                 : QStringLiteral("- Interface \"%1\" : Non utilisable."), name));
            m_debug.Debug_WriteLn(QStringLiteral("- Device \"") + name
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
        m_journal.Log_AddError(QStringLiteral("Erreur detectée pendant la recherche des interfaces audio"));
    }
}

void Multimedia::Korvanel_SetAudioDevice(int idx, const QString &DevName)
{
    m_journal.Log_AddEvent(QStringLiteral("SetAudioDevice :") + DevName);
    if (AudioCapture_SelectDevice(idx, DevName)) {
        Multimedia_SetMonitorInput(idx, DevName);
        m_journal.Log_AddEvent(QStringLiteral(". SetAudioDevice / AAR : OK."));
    } else {
        m_journal.Log_AddEvent(QStringLiteral(". SetAudioDevice / AAR : Error !"));
    }
}

void Multimedia::Korvanel_WaitForDevice(int idx, const QString &DevName)
{
    TKorvanel &k = m_recorders[idx];
    if (DevName.isEmpty() || k.InputDeviceWanted == DevName)
        return;
    k.InputDeviceWanted = DevName;
    m_journal.Log_AddWarning(QStringLiteral("%1Interface audio \"%2\" indisponible : nouvelle tentative toutes les %3 secondes.")
                                 .arg(m_recorders.Korvanel_GetName(idx), DevName, QString::number(DeviceRetrySeconds)));
}

bool Multimedia::Korvanel_RetryWantedDevice(int idx)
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
    Korvanel_SetAudioDevice(idx, wanted);
    if (!k.InputDeviceOK) {
        k.InputDeviceWanted = wanted;
        return false;
    }
    if (!k.Audio.Lines.isEmpty())
        selectLine(idx, std::max(0, int(k.Audio.Lines.indexOf(k.InputDeviceLine))));
    m_journal.Log_AddOK(QStringLiteral("%1Interface audio \"%2\" disponible de nouveau.").arg(m_recorders.Korvanel_GetName(idx), wanted));
    return true;
}

bool Multimedia::AudioCapture_SelectDevice(int idx, const QString &DevName)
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
        Multimedia_GetDeviceLines(idx, DevName);
        if (!k.Audio.Lines.isEmpty())
            AudioCapture_SelectDeviceLine(idx, k.Audio.Lines.first());
        k.InputDeviceOK = true;
        return true;
    } catch (const AudioCtlError &) {
        m_journal.Log_AddError(quoted(QStringLiteral("Interface audio sélectionnée \"%1\" non acceptée."), DevName));
        return false;
    }
}

void Multimedia::Multimedia_GetDeviceLines(int idx, const QString &DevName)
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
        m_journal.Log_AddError(QStringLiteral("Erreur detectée pendant la recherche des entrées audio"));
    }
}

// A refusal of the engine with an empty line name is left to the caller, as the operator's own
// choices are; a named line that is refused is journaled here.
void Multimedia::AudioCapture_SelectDeviceLine(int idx, const QString &DevLineName)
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
        m_journal.Log_AddError(quoted(QStringLiteral("Entrée audio sélectionnée \"%1\" non acceptée."), DevLineName));
    }
}

void Multimedia::Korvanel_SetAudioDeviceLine(int idx, int iPinIdx, const QString &DevLineName)
{
    if (!m_engines.AudioCapture(idx))
        return;
    TKorvanel &k = m_recorders[idx];
    if (iPinIdx < 0 || iPinIdx >= k.Audio.Lines.size() || iPinIdx > 255) {
        m_journal.Log_AddError(QStringLiteral("Entrée audio #%1 non définie.").arg(iPinIdx));
        return;
    }
    k.Audio.LineIndex = iPinIdx;
    k.InputDeviceLine = k.Audio.Lines[iPinIdx];
    changed(idx);
    AudioCapture_SelectDeviceLine(idx, DevLineName);
}

void Multimedia::AudioCapture_SetLineLevel(int idx, const QString &DevLineName, int Level)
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

void Multimedia::Multimedia_SetMonitorInput(int idx, const QString &DevName)
{
    m_shell.splashSetStatus(QStringLiteral("Routage entrée audio (monitoring)..."));
    const QString routing = QStringLiteral(". Routage entrée audio (monitoring) to ") + DevName;
    m_journal.Log_AddEvent(routing);
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine) {
        m_journal.Log_AddEvent(routing + QStringLiteral(": Error !"));
        return;
    }
    try {
        // The meter taps the engine's one capture stream, which follows the selected device.
        engine->SetStreamEnabled(false);
        engine->SetStreamEnabled(true);
        m_journal.Log_AddEvent(routing + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m_journal.Log_AddEvent(routing + QStringLiteral(": Error !"));
    }
}

void Multimedia::Multimedia_ConnectPPMMeter()
{
    // The meter reads the engine's peaks on its own timer: there is nothing to wait for.
    m_debug.Debug_WriteLn(QStringLiteral("Connect PPM meter..."));
    m_debug.Debug_WriteLn(QStringLiteral("Connect PPM meter : OK."));
}

void Multimedia::selectDevice(int idx, int selected)
{
    const AudioChoice &audio = m_recorders[idx].Audio;
    if (selected < 0 || selected >= audio.Devices.size())
        return;
    Korvanel_SetAudioDevice(idx, audio.Devices[selected]);
    if (audio.LineIndex < 0 && !audio.Lines.isEmpty())
        selectLine(idx, 0);
}

void Multimedia::selectLine(int idx, int selected)
{
    const QStringList lines = m_recorders[idx].Audio.Lines;
    if (selected >= 0 && selected < lines.size())
        Korvanel_SetAudioDeviceLine(idx, selected, lines[selected]);
}

void Multimedia::setLineLevel(int idx, int position)
{
    AudioChoice &audio = m_recorders[idx].Audio;
    const QString line = audio.Lines.value(audio.LineIndex);
    audio.LineLevel = std::clamp(position, 0, 100);
    changed(idx);
    if (!line.isEmpty())
        AudioCapture_SetLineLevel(idx, line, audio.LineLevel);
}

void Multimedia::Multimedia_GetFormats()
{
    m_debug.Debug_WriteLn(QStringLiteral("Multimedia_GetFormats..."));
    AudioCtl *engine = m_engines.AudioCapture(1);
    AudioChoice &audio = m_recorders[1].Audio;
    audio.FormatIndex = 0;
    changed(1);
    const QString formatsError = QStringLiteral("Erreur detectée pendant l'initialisation des formats d'enregistrement");
    const QString paramsError = QStringLiteral("Erreur detectée pendant l'initialisation des paramètres d'enregistrement");
    if (!engine) {
        m_journal.Log_AddError(formatsError);
        m_debug.Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : Err!"));
        m_journal.Log_AddError(paramsError);
        return;
    }
    try {
        engine->SetFILEFORMAT(0);
        m_debug.Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : OK."));
    } catch (const AudioCtlError &) {
        m_journal.Log_AddError(formatsError);
        m_debug.Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : Err!"));
    }
    try {
        readParameterSets(*engine, audio, 0);
        audio.ParamsIndex = 0;
        changed(1);
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        changed(1);
        m_journal.Log_AddError(paramsError);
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
        audio.ParamsBytesPerSecond << DiskSpace::Files_GetBytesPerSecond(formatNames().value(format), name);
    }
}

void Multimedia::selectFormat(int idx, int selected)
{
    Korvanel_SetOutputFormat(idx, selected);
}

void Multimedia::Korvanel_SetOutputFormat(int idx, int FormatIdx)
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
        Korvanel_LoadOutputParams(idx, FormatIdx);
    } catch (const AudioCtlError &) {
        m_journal.Log_AddError(quoted(QStringLiteral("Format d'enregistrement \"%1\" non acceptée."), name));
    }
}

void Multimedia::Korvanel_LoadOutputParams(int idx, int FormatIdx)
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
        Korvanel_SetOutputParams(idx, selected);
}

void Multimedia::Korvanel_SetOutputParams(int idx, int ParamsIdx)
{
    AudioCtl *engine = m_engines.AudioCapture(idx);
    if (!engine)
        return;
    TKorvanel &k = m_recorders[idx];
    if (ParamsIdx < 0 || ParamsIdx >= k.Audio.Params.size() || ParamsIdx > 255) {
        m_journal.Log_AddError(QStringLiteral("Paramètres de format d'enregistrement non définis."));
        return;
    }
    k.OutputParamsStr = k.Audio.Params[ParamsIdx];
    k.Audio.ParamsIndex = ParamsIdx;
    changed(idx);
    try {
        engine->SetWaveFormatIdx(ParamsIdx);
    } catch (const AudioCtlError &) {
        m_journal.Log_AddError(
            quoted(QStringLiteral("Paramètres de format d'enregistrement \"%1\" non acceptés."), k.OutputParamsStr));
    }
}

void Multimedia::Korvanel_RestoreOutputChoice(int idx)
{
    TKorvanel &k = m_recorders[idx];
    selectFormat(idx, k.OutputFormatIdx);
    const QStringList &params = k.Audio.Params;
    const int selected = k.OutputParamsStr.isEmpty() ? (params.isEmpty() ? -1 : 0) : int(params.indexOf(k.OutputParamsStr));
    k.Audio.ParamsIndex = selected;
    changed(idx);
    selectParams(idx, selected);
}

QStringList Multimedia::Multimedia_GetBitRateWav()
{
    return {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"};
}

QStringList Multimedia::Multimedia_GetBitRateMP3()
{
    QStringList rates;
    for (int kbps : {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320})
        rates << QString::number(kbps) + QStringLiteral(" Kbps");
    return rates;
}

QStringList Multimedia::Multimedia_GetBitRateWma()
{
    return {};
}

QStringList Multimedia::Multimedia_GetBitRate2(int OutFormat)
{
    if (OutFormat == afWAV)
        return Multimedia_GetBitRateWav();
    if (OutFormat == afMP3)
        return Multimedia_GetBitRateMP3();
    return {};
}
