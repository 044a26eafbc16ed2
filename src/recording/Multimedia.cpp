#include "recording/Multimedia.h"

#include "app/KorvanelApp.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"

#include <algorithm>

namespace {
QString quoted(const QString &format, const QString &name) { return format.arg(name); }

// The engine's own index of a device: the panel's list leaves out refused devices, so a position
// in the list is not an index of the engine.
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

void Multimedia::Multimedia_Init()
{
    m_app.shell().splashSetStatus(QStringLiteral("Analyse système multimédia..."));
    Multimedia_GetDevices();
    Multimedia_GetFormats();
    Multimedia_ConnectPPMMeter();
    m_app.Misc_Delay(200);
    if (AudioCtl *engine = m_app.AudioCapture(1)) {
        try {
            engine->SetStreamEnabled(true);
        } catch (const AudioCtlError &e) {
            m_app.journal().Log_AddError(QString::fromUtf8(e.what()));
        }
    }
    m_app.Misc_Delay(100);
}

void Multimedia::Multimedia_GetDevices()
{
    m_app.journal().Log_AddEvent(QStringLiteral("Recherche des interfaces audio disponibles..."));
    m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetDevices..."));
    m_app.view().update([](MainView &v) {
        v.recorder.devices.clear();
        v.recorder.deviceIndex = -1;
    });
    AudioCtl *engine = m_app.AudioCapture(1);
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
            m_app.journal().Log_AddEvent(quoted(usable ? QStringLiteral("- Interface \"%1\" : Initialisation OK.")
                                                       : QStringLiteral("- Interface \"%1\" : Non utilisable."), name));
            m_app.debug().Debug_WriteLn(QStringLiteral("- Device \"") + name
                                        + (usable ? QStringLiteral("\" : OK.") : QStringLiteral("\" : Err!")));
            if (m_app.AppStarting) {
                m_app.shell().splashSetStatus(QStringLiteral("Détectée : ") + name);
                m_app.Misc_Delay(200);
            }
        }
        m_app.view().update([&](MainView &v) { v.recorder.devices = accepted; });
        if (!accepted.isEmpty()) {
            m_app.view().update([](MainView &v) { v.recorder.deviceIndex = 0; });
            m_app.Korvanels[1].InputDevice = accepted.first();
            lstInputDevice1Change(1, 0);
        }
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant la recherche des interfaces audio"));
    }
}

void Multimedia::Korvanel_SetAudioDevice(int idx, const QString &DevName)
{
    m_app.journal().Log_AddEvent(QStringLiteral("SetAudioDevice :") + DevName);
    if (AudioCapture_SelectDevice(idx, DevName)) {
        Multimedia_SetMonitorInput(idx, DevName);
        m_app.journal().Log_AddEvent(QStringLiteral(". SetAudioDevice / AAR : OK."));
    } else {
        m_app.journal().Log_AddEvent(QStringLiteral(". SetAudioDevice / AAR : Error !"));
    }
}

bool Multimedia::AudioCapture_SelectDevice(int idx, const QString &DevName)
{
    m_app.shell().splashSetStatus(QStringLiteral("Sélection interface entrée audio..."));
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine || DevName.isEmpty())
        return false;
    const int i = int(m_app.view().get().recorder.devices.indexOf(DevName));
    if (i < 0)
        return false;
    TKorvanel &k = m_app.Korvanels[idx];
    try {
        const int engineIndex = engineIndexOf(*engine, DevName);
        if (!m_app.AppStarting && engine->GetDeviceIndex() == engineIndex)
            return false;
        m_app.view().update([&](MainView &v) {
            v.recorder.lines.clear();
            v.recorder.lineIndex = -1;
            v.recorder.deviceIndex = i;
        });
        k.InputDeviceOK = false;
        engine->SetDeviceIndex(engineIndex);
        m_app.Misc_Delay(100);
        k.InputDevice = DevName;
        Multimedia_GetDeviceLines(idx, DevName);
        const QStringList lines = m_app.view().get().recorder.lines;
        if (!lines.isEmpty())
            AudioCapture_SelectDeviceLine(idx, lines.first());
        k.InputDeviceOK = true;
        return true;
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(quoted(QStringLiteral("Interface audio sélectionnée \"%1\" non acceptée."), DevName));
        return false;
    }
}

void Multimedia::Multimedia_GetDeviceLines(int idx, const QString &DevName)
{
    m_app.view().update([](MainView &v) {
        v.recorder.lines.clear();
        v.recorder.lineIndex = -1;
    });
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    try {
        if (engine->GetDeviceName(engine->GetDeviceIndex()) != DevName) {
            engine->SetDeviceIndex(engineIndexOf(*engine, DevName));
            m_app.Misc_Delay(100);
        }
        QStringList lines;
        const int count = engine->GetDeviceLineCount();
        for (int i = 0; i < count; ++i)
            lines << engine->GetDeviceLineName(i);
        m_app.view().update([&](MainView &v) { v.recorder.lines = lines; });
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant la recherche des entrées audio"));
    }
}

// A refusal of the engine with an empty line name is left to the caller, as the operator's own
// choices are; a named line that is refused is journaled here.
void Multimedia::AudioCapture_SelectDeviceLine(int idx, const QString &DevLineName)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    if (DevLineName.isEmpty()) {
        struct SetLevelAfter {
            Multimedia *self;
            AudioCtl *engine;
            ~SetLevelAfter()
            {
                try {
                    self->setLinePosition(engine->GetDeviceLineVolume());
                } catch (const AudioCtlError &) {
                }
            }
        } setLevel{this, engine};
        engine->SetDeviceLineIndex(0);
        m_app.Misc_Delay(100);
        return;
    }
    const int i = int(m_app.view().get().recorder.lines.indexOf(DevLineName));
    if (i < 0)
        return;
    try {
        engine->SetDeviceLineIndex(i);
        m_app.Misc_Delay(100);
        setLinePosition(engine->GetDeviceLineVolume());
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(quoted(QStringLiteral("Entrée audio sélectionnée \"%1\" non acceptée."), DevLineName));
    }
}

void Multimedia::Korvanel_SetAudioDeviceLine(int idx, int iPinIdx, const QString &DevLineName)
{
    if (!m_app.AudioCapture(idx))
        return;
    const QStringList lines = m_app.view().get().recorder.lines;
    if (iPinIdx < 0 || iPinIdx >= lines.size() || iPinIdx > 255) {
        m_app.journal().Log_AddError(QStringLiteral("Entrée audio #%1 non définie.").arg(iPinIdx));
        return;
    }
    m_app.view().update([&](MainView &v) { v.recorder.lineIndex = iPinIdx; });
    m_app.Korvanels[idx].InputDeviceLine = lines[iPinIdx];
    AudioCapture_SelectDeviceLine(idx, DevLineName);
}

void Multimedia::AudioCapture_SetLineLevel(int idx, const QString &DevLineName, int Level)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine || DevLineName.isEmpty())
        return;
    struct HintAfter {
        KorvanelApp &app;
        QString hint;
        ~HintAfter() { app.view().update([&](MainView &v) { v.recorder.lineLevelHint = hint; }); }
    } hint{m_app, QStringLiteral("Niveau d'entrée pour \"%1\"").arg(DevLineName)};
    engine->SetDeviceLineVolume(Level);
}

// The slider clamps to 0..100; a change of its position raises its change event.
void Multimedia::setLinePosition(int position)
{
    position = std::clamp(position, 0, 100);
    if (m_app.view().get().recorder.lineLevel == position)
        return;
    m_app.view().update([&](MainView &v) { v.recorder.lineLevel = position; });
    sldInputLineLevelChange(1, position);
}

void Multimedia::Multimedia_SetMonitorInput(int idx, const QString &DevName)
{
    m_app.shell().splashSetStatus(QStringLiteral("Routage entrée audio (monitoring)..."));
    const QString routing = QStringLiteral(". Routage entrée audio (monitoring) to ") + DevName;
    m_app.journal().Log_AddEvent(routing);
    AudioCtl *engine = m_app.AudioCapture(idx);
    try {
        if (!engine)
            throw AudioCtlError("no engine");
        // The meter taps the engine's one capture stream, which follows the selected device.
        engine->SetStreamEnabled(false);
        m_app.Misc_Delay(50);
        m_app.Misc_Delay(50);
        engine->SetStreamEnabled(true);
        m_app.Misc_Delay(50);
        m_app.journal().Log_AddEvent(routing + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddEvent(routing + QStringLiteral(": Error !"));
    }
}

void Multimedia::Multimedia_ConnectPPMMeter()
{
    m_app.debug().Debug_WriteLn(QStringLiteral("Connect PPM meter..."));
    for (int step = 0; step < 4; ++step)
        m_app.Misc_Delay(50);
    m_app.debug().Debug_WriteLn(QStringLiteral("Connect PPM meter : OK."));
}

void Multimedia::lstInputDevice1Change(int idx, int selected)
{
    const QStringList devices = m_app.view().get().recorder.devices;
    if (selected < 0 || selected >= devices.size())
        return;
    Korvanel_SetAudioDevice(idx, devices[selected]);
    const RecorderPanelView &r = m_app.view().get().recorder;
    if (r.lineIndex < 0 && !r.lines.isEmpty()) {
        m_app.view().update([](MainView &v) { v.recorder.lineIndex = 0; });
        lstInputDeviceLine1Change(idx, 0);
    }
}

void Multimedia::lstInputDeviceLine1Change(int idx, int selected)
{
    const QStringList lines = m_app.view().get().recorder.lines;
    if (selected >= 0 && selected < lines.size())
        Korvanel_SetAudioDeviceLine(idx, selected, lines[selected]);
}

void Multimedia::sldInputLineLevelChange(int idx, int position)
{
    const RecorderPanelView &r = m_app.view().get().recorder;
    const QString line = r.lineIndex >= 0 && r.lineIndex < r.lines.size() ? r.lines[r.lineIndex] : QString();
    m_app.view().update([&](MainView &v) { v.recorder.lineLevel = std::clamp(position, 0, 100); });
    if (!line.isEmpty() && idx == 1)
        AudioCapture_SetLineLevel(1, line, std::clamp(position, 0, 100));
}

void Multimedia::Multimedia_GetFormats()
{
    m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetFormats..."));
    AudioCtl *engine = m_app.AudioCapture(1);
    m_app.view().update([](MainView &v) { v.recorder.formatIndex = 0; });
    try {
        if (!engine)
            throw AudioCtlError("no engine");
        engine->SetFILEFORMAT(0);
        m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : OK."));
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant l'initialisation des formats d'enregistrement"));
        m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : Err!"));
    }
    QStringList params = m_app.view().get().recorder.params;
    try {
        if (!engine)
            throw AudioCtlError("no engine");
        params = readParameterSets(*engine, params);
        m_app.view().update([&](MainView &v) {
            v.recorder.params = params;
            v.recorder.paramsIndex = 0;
        });
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        m_app.view().update([&](MainView &v) { v.recorder.params = params; });
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant l'initialisation des paramètres d'enregistrement"));
    }
}

// Appends the names of the current format's parameter sets; on a refusal the names read so far
// are kept in `into` before the error goes on.
QStringList Multimedia::readParameterSets(AudioCtl &engine, QStringList into)
{
    const int count = engine.GetWaveFormatCount();
    for (int i = 0; i < count; ++i) {
        engine.SetWaveFormatIdx(i);
        into << engine.GetWaveFormatName();
        m_app.view().update([&](MainView &v) { v.recorder.params = into; });
    }
    return into;
}

void Multimedia::lstOutputFormat1Change(int idx, int selected)
{
    Korvanel_SetOutputFormat(idx, selected);
    const RecorderPanelView &r = m_app.view().get().recorder;
    const QString text = r.formatIndex >= 0 && r.formatIndex < r.formats.size() ? r.formats[r.formatIndex] : QString();
    m_app.view().update([&](MainView &v) { v.recorder.paramsHint = QStringLiteral("Paramètres pour format de sortie ") + text; });
}

void Multimedia::Korvanel_SetOutputFormat(int idx, int FormatIdx)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    m_app.Korvanels[idx].OutputFormatIdx = FormatIdx;
    m_app.view().update([&](MainView &v) { v.recorder.formatIndex = FormatIdx >= 0 && FormatIdx < afCount ? FormatIdx : -1; });
    const QString name = formatNames().value(FormatIdx);
    try {
        engine->SetFILEFORMAT(FormatIdx);
        Korvanel_LoadOutputParams(idx, FormatIdx);
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(quoted(QStringLiteral("Format d'enregistrement \"%1\" non acceptée."), name));
    }
}

void Multimedia::Korvanel_LoadOutputParams(int idx, int FormatIdx)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    m_app.view().update([](MainView &v) {
        v.recorder.params.clear();
        v.recorder.paramsIndex = -1;
    });
    try {
        engine->SetFILEFORMAT(FormatIdx);
        readParameterSets(*engine, {});
        m_app.view().update([](MainView &v) { v.recorder.paramsIndex = v.recorder.params.isEmpty() ? -1 : 0; });
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        // The list keeps the sets read so far; the choice stays as it was.
    }
}

void Multimedia::lstOutputParams1Change(int idx, int selected)
{
    if (selected >= 0)
        Korvanel_SetOutputParams(idx, selected);
}

void Multimedia::Korvanel_SetOutputParams(int idx, int ParamsIdx)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    const QStringList params = m_app.view().get().recorder.params;
    if (ParamsIdx < 0 || ParamsIdx >= params.size() || ParamsIdx > 255) {
        m_app.journal().Log_AddError(QStringLiteral("Paramètres de format d'enregistrement non définis."));
        return;
    }
    TKorvanel &k = m_app.Korvanels[idx];
    k.OutputParamsStr = params[ParamsIdx];
    m_app.view().update([&](MainView &v) { v.recorder.paramsIndex = ParamsIdx; });
    try {
        engine->SetWaveFormatIdx(ParamsIdx);
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(
            quoted(QStringLiteral("Paramètres de format d'enregistrement \"%1\" non acceptés."), k.OutputParamsStr));
    }
}

void Multimedia::Korvanel_RestoreOutputChoice(int idx)
{
    const TKorvanel &k = m_app.Korvanels[idx];
    m_app.view().update([&](MainView &v) { v.recorder.formatIndex = k.OutputFormatIdx >= 0 && k.OutputFormatIdx < afCount ? k.OutputFormatIdx : -1; });
    lstOutputFormat1Change(idx, k.OutputFormatIdx);
    const QStringList params = m_app.view().get().recorder.params;
    const int selected = k.OutputParamsStr.isEmpty() ? (params.isEmpty() ? -1 : 0) : int(params.indexOf(k.OutputParamsStr));
    m_app.view().update([&](MainView &v) { v.recorder.paramsIndex = selected; });
    lstOutputParams1Change(idx, selected);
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
