/*
 * Carries the choices of device, line, level, format and parameter set from the lists in
 * rec.run.Audio to the recorder's engine, and writes the accepted or chosen names into its
 * settings. A choice by position goes through a select method to the matching set method, which
 * updates the record, refreshes the view and then calls the engine. Choosing a device empties and
 * rereads its lines, and choosing a format rereads its parameter sets, so the order is device
 * before line and format before parameters. Refusals of the engine arrive as AudioCtlError and are
 * mostly turned into journal lines here.
 */
#include "recording/Multimedia.h"

#include "common/AppState.h"
#include "common/JournalSink.h"
#include "common/Shell.h"
#include "common/SplashPauses.h"
#include "common/ViewRefresh.h"
#include "journal/DebugTrace.h"
#include "recording/Recorders.h"
#include "storage/DiskSpace.h"

#include <algorithm>

namespace {
QString quoted(const QString &format, const QString &name) { return format.arg(name); }

// The engine's own index of a device: the list leaves out refused devices, so a position in the
// list is not an index of the engine.
int engineIndexOf(AudioCtl &engine, const QString &name)
{
    // If the engine offers A, B and C and refuses B, the recorder's list is A, C: C stands at
    // position 1 there but has index 2 in the engine. A name that has gone throws, so the callers
    // handle it in the same catch as a refusal. Of two devices with one name, the first is taken.
    const int count = engine.GetDeviceCount();
    for (int j = 0; j < count; ++j)
        if (engine.GetDeviceName(j) == name)
            return j;
    throw AudioCtlError("device no longer offered");
}
}

const QStringList &Multimedia::formatNames()
{
    // A position in this list is also the number given to SetFILEFORMAT, so the order must stay in
    // step with the engine's formats.
    static const QStringList names = {"WAV", "MP3", "WMA", "OGG", "VOX", "AU", "AIFF", "MP4", "FLAC"};
    return names;
}

void Multimedia::changed(Recorder &rec)
{
    m_view.refreshRecorder(rec);
}

void Multimedia::initialise()
{
    m_shell.splashSetStatus(QStringLiteral("Analyse système multimédia..."));
    // A recorder whose device was selected already had its stream enabled through setMonitorInput;
    // connectMeter afterwards goes over all of them, including those left without a selected
    // device.
    for (Recorder &rec : m_recorders) {
        captureDevices(rec);
        outputFormats(rec);
    }
    connectMeter();
}

bool Multimedia::startStream(Recorder &rec)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return false;
    try {
        engine->SetStreamEnabled(true);
        return true;
    } catch (const AudioCtlError &e) {
        m_journal.addError(rec.namePrefix(m_prefs) + QString::fromUtf8(e.what()));
        return false;
    }
}

void Multimedia::captureDevices(Recorder &rec)
{
    m_journal.addEvent(rec.namePrefix(m_prefs) + QStringLiteral("Recherche des interfaces audio disponibles..."));
    m_debug.writeDebugLine(QStringLiteral("Multimedia_GetDevices..."));
    AudioChoice &audio = rec.run.Audio;
    audio.Devices.clear();
    // The lists are emptied and shown before the engine is looked at, so a recorder without an
    // engine shows no devices rather than old ones.
    audio.DeviceIndex = -1;
    changed(rec);
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    try {
        QStringList accepted;
        const int count = engine->GetDeviceCount();
        for (int i = 0; i < count; ++i) {
            const QString name = engine->GetDeviceName(i);
            bool usable = true;
            try {
                // Selecting the device is the test itself, so the loop moves the engine's
                // selection along as it goes. The selectDevice call after the loop brings it back
                // to the first accepted device.
                engine->SetDeviceIndex(i);
            } catch (const AudioCtlError &) {
                usable = false;
            }
            if (usable)
                accepted.append(name);
            m_journal.addEvent(rec.namePrefix(m_prefs) + quoted(usable ? QStringLiteral("- Interface \"%1\" : Initialisation OK.")
                                                 : QStringLiteral("- Interface \"%1\" : Non utilisable."), name));
            m_debug.writeDebugLine(QStringLiteral("- Device \"") + name
                                  + (usable ? QStringLiteral("\" : OK.") : QStringLiteral("\" : Err!")));
            if (m_state.AppStarting) {
                m_shell.splashSetStatus(QStringLiteral("Détectée : ") + name);
                m_splashPauses.pause(200);
            }
        }
        // The list is published once the whole search has succeeded. If reading a count or a name
        // throws, the outer catch leaves it empty with index -1.
        audio.Devices = accepted;
        changed(rec);
        if (!accepted.isEmpty()) {
            audio.DeviceIndex = 0;
            // The search ends on the first accepted device and puts its name in the settings,
            // replacing the name that was there.
            rec.settings.InputDevice = accepted.first();
            selectDevice(rec, 0);
        }
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + QStringLiteral("Erreur detectée pendant la recherche des interfaces audio"));
    }
}

void Multimedia::setAudioDevice(Recorder &rec, const QString &deviceName)
{
    m_journal.addEvent(rec.namePrefix(m_prefs) + QStringLiteral("SetAudioDevice :") + deviceName);
    if (selectCaptureDevice(rec, deviceName)) {
        setMonitorInput(rec, deviceName);
        m_journal.addEvent(rec.namePrefix(m_prefs) + QStringLiteral(". SetAudioDevice / AAR : OK."));
    } else {
        m_journal.addEvent(rec.namePrefix(m_prefs) + QStringLiteral(". SetAudioDevice / AAR : Error !"));
    }
}

// The key finds a device again after its shown name has changed. An empty key, a key not found or
// a refusal all give back the name passed in.
QString Multimedia::deviceNameFor(Recorder &rec, const QString &key, const QString &deviceName)
{
    AudioCtl *engine = rec.engine();
    if (!engine || key.isEmpty())
        return deviceName;
    try {
        const int count = engine->GetDeviceCount();
        for (int i = 0; i < count; ++i)
            if (engine->GetDeviceKey(i) == key)
                return engine->GetDeviceName(i);
    } catch (const AudioCtlError &) {
        // The list changed while it was read: the name stands.
    }
    return deviceName;
}

void Multimedia::waitForDevice(Recorder &rec, const QString &deviceName, const QString &key)
{
    // Being called again for the same device does nothing, which keeps the warning to one line;
    // another name replaces the awaited one.
    if (deviceName.isEmpty() || rec.run.InputDeviceWanted == deviceName)
        return;
    rec.run.InputDeviceWanted = deviceName;
    rec.run.InputDeviceWantedKey = key;
    m_journal.addWarning(QStringLiteral("%1Interface audio \"%2\" indisponible : nouvelle tentative toutes les %3 secondes.")
                                 .arg(rec.namePrefix(m_prefs), deviceName, QString::number(DeviceRetrySeconds)));
}

bool Multimedia::retryWantedDevice(Recorder &rec)
{
    AudioCtl *engine = rec.engine();
    // A recorder that is recording keeps its device, since a new selection would restart the
    // capture stream under it.
    if (rec.run.InputDeviceWanted.isEmpty() || rec.run.recording() || !engine)
        return false;
    const QString wanted = deviceNameFor(rec, rec.run.InputDeviceWantedKey, rec.run.InputDeviceWanted);
    try {
        // The device is probed directly first, because setAudioDevice journals its failures and
        // would add lines at each retry.
        engine->SetDeviceIndex(engineIndexOf(*engine, wanted));
    } catch (const AudioCtlError &) {
        return false;   // still not there
    }
    // selectCaptureDevice accepts names from the list alone, and a device refused during the
    // search was left out of it.
    if (!rec.run.Audio.Devices.contains(wanted))
        rec.run.Audio.Devices << wanted;
    rec.run.InputDeviceWanted.clear();
    setAudioDevice(rec, wanted);
    // setAudioDevice returns nothing, so its outcome is read from InputDeviceOK. On failure the
    // wish is put back under the name found now, with its key unchanged, and the next retry goes
    // on from there.
    if (!rec.run.InputDeviceOK) {
        rec.run.InputDeviceWanted = wanted;
        return false;
    }
    // Selecting the device did not touch the saved line name, so it can still be looked up here. A
    // line that no longer exists gives -1, which max turns into 0, the first line.
    if (!rec.run.Audio.Lines.isEmpty())
        selectLine(rec, std::max(0, int(rec.run.Audio.Lines.indexOf(rec.settings.InputDeviceLine))));
    m_journal.addOk(QStringLiteral("%1Interface audio \"%2\" disponible de nouveau.").arg(rec.namePrefix(m_prefs), wanted));
    return true;
}

bool Multimedia::selectCaptureDevice(Recorder &rec, const QString &deviceName)
{
    m_shell.splashSetStatus(QStringLiteral("Sélection interface entrée audio..."));
    AudioCtl *engine = rec.engine();
    if (!engine || deviceName.isEmpty())
        return false;
    const int i = int(rec.run.Audio.Devices.indexOf(deviceName));
    if (i < 0)
        return false;
    try {
        const int engineIndex = engineIndexOf(*engine, deviceName);
        // Answering false here keeps setAudioDevice from restarting the stream of a device that is
        // already running. During start-up the selection goes through even when the index is the
        // same.
        if (!m_state.AppStarting && rec.run.InputDeviceOK && engine->GetDeviceIndex() == engineIndex)
            return false;   // already in use
        rec.run.Audio.Lines.clear();
        rec.run.Audio.LineIndex = -1;
        rec.run.Audio.DeviceIndex = i;
        changed(rec);
        // The flag falls before the engine is asked and rises only after the last step, so an
        // exception in between leaves the recorder marked as without a usable input.
        rec.run.InputDeviceOK = false;
        engine->SetDeviceIndex(engineIndex);
        rec.settings.InputDevice = deviceName;
        // The key is saved next to the name so that deviceNameFor can find the device under
        // another name later.
        rec.settings.InputDeviceKey = engine->GetDeviceKey(engineIndex);
        // deviceLines catches its own errors, so a device whose lines cannot be read is still
        // accepted, with an empty list. LineIndex also stays at -1 here; selectDevice and
        // retryWantedDevice choose the line afterwards.
        deviceLines(rec, deviceName);
        if (!rec.run.Audio.Lines.isEmpty())
            selectCaptureLine(rec, rec.run.Audio.Lines.first());
        rec.run.InputDeviceOK = true;
        return true;
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + quoted(QStringLiteral("Interface audio sélectionnée \"%1\" non acceptée."), deviceName));
        return false;
    }
}

void Multimedia::deviceLines(Recorder &rec, const QString &deviceName)
{
    AudioChoice &audio = rec.run.Audio;
    audio.Lines.clear();
    audio.LineIndex = -1;
    changed(rec);
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    try {
        // The engine lists the lines of its current device, so the named one is selected first
        // unless it is current already.
        if (engine->GetDeviceName(engine->GetDeviceIndex()) != deviceName)
            engine->SetDeviceIndex(engineIndexOf(*engine, deviceName));
        QStringList lines;
        const int count = engine->GetDeviceLineCount();
        for (int i = 0; i < count; ++i)
            lines << engine->GetDeviceLineName(i);
        // Lines are gathered apart and stored together; an error halfway leaves the list empty,
        // not partial.
        audio.Lines = lines;
        changed(rec);
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + QStringLiteral("Erreur detectée pendant la recherche des entrées audio"));
    }
}

// A refusal of the engine with an empty line name is left to the caller, as the operator's own
// choices are; a named line that is refused is journaled here.
void Multimedia::selectCaptureLine(Recorder &rec, const QString &lineName)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    if (lineName.isEmpty()) {
        // The destructor reads the level back even when SetDeviceLineIndex throws. It must swallow
        // AudioCtlError itself: an exception leaving a destructor, above all while another is in
        // flight, ends the program.
        struct SetLevelAfter {
            Multimedia *self;
            AudioCtl *engine;
            Recorder &rec;
            ~SetLevelAfter()
            {
                try {
                    self->setLinePosition(rec, engine->GetDeviceLineVolume());
                } catch (const AudioCtlError &) {
                }
            }
        } setLevel{this, engine, rec};
        engine->SetDeviceLineIndex(0);
        return;
    }
    const int i = int(rec.run.Audio.Lines.indexOf(lineName));
    if (i < 0)
        return;
    try {
        // The line is selected before its volume is read, as GetDeviceLineVolume takes no line and
        // answers for the current one.
        engine->SetDeviceLineIndex(i);
        setLinePosition(rec, engine->GetDeviceLineVolume());
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + quoted(QStringLiteral("Entrée audio sélectionnée \"%1\" non acceptée."), lineName));
    }
}

void Multimedia::setAudioDeviceLine(Recorder &rec, int lineIndex, const QString &lineName)
{
    if (!rec.engine())
        return;
    if (lineIndex < 0 || lineIndex >= rec.run.Audio.Lines.size() || lineIndex > 255) {
        m_journal.addError(rec.namePrefix(m_prefs) + QStringLiteral("Entrée audio #%1 non définie.").arg(lineIndex));
        return;
    }
    // The choice is recorded and shown before the engine is asked; a refusal is journaled by
    // selectCaptureLine and does not undo it.
    rec.run.Audio.LineIndex = lineIndex;
    rec.settings.InputDeviceLine = rec.run.Audio.Lines[lineIndex];
    changed(rec);
    selectCaptureLine(rec, lineName);
}

void Multimedia::setDeviceLineLevel(Recorder &rec, const QString &lineName, int level)
{
    AudioCtl *engine = rec.engine();
    if (!engine || lineName.isEmpty())
        return;
    // A refusal is not caught here. It passes through setLineLevel to the caller, and
    // selectCaptureLine relies on that for its journal line.
    engine->SetDeviceLineVolume(level);
}

// The level clamps to 0..100; a change of the level is set on the line.
void Multimedia::setLinePosition(Recorder &rec, int position)
{
    position = std::clamp(position, 0, 100);
    // If the engine reports 70 while 50 is recorded, the record and the view move to 70 and the
    // line is set to 70 again; if 70 is already recorded, nothing happens.
    if (rec.run.Audio.LineLevel == position)
        return;
    setLineLevel(rec, position);
}

void Multimedia::setMonitorInput(Recorder &rec, const QString &deviceName)
{
    m_shell.splashSetStatus(QStringLiteral("Routage entrée audio (monitoring)..."));
    const QString routing = QStringLiteral(". Routage entrée audio (monitoring) to ") + deviceName;
    m_journal.addEvent(rec.namePrefix(m_prefs) + routing);
    AudioCtl *engine = rec.engine();
    if (!engine) {
        m_journal.addEvent(rec.namePrefix(m_prefs) + routing + QStringLiteral(": Error !"));
        return;
    }
    try {
        // The meter taps the engine's one capture stream, which follows the selected device.
        engine->SetStreamEnabled(false);
        engine->SetStreamEnabled(true);
        m_journal.addEvent(rec.namePrefix(m_prefs) + routing + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m_journal.addEvent(rec.namePrefix(m_prefs) + routing + QStringLiteral(": Error !"));
    }
}

// The meter reads the peaks of the recorders' capture streams on its own timer, so connecting it
// starts those streams; it is connected when at least one of them runs.
void Multimedia::connectMeter()
{
    m_debug.writeDebugLine(QStringLiteral("Connect PPM meter..."));
    bool connected = false;
    // startStream stands on the left of the || on purpose: the other way round, the first success
    // would short-circuit the test and the remaining recorders would not be started.
    for (Recorder &rec : m_recorders)
        connected = startStream(rec) || connected;
    m_debug.writeDebugLine(connected ? QStringLiteral("Connect PPM meter : OK.") : QStringLiteral("Connect PPM meter : Err!"));
}

void Multimedia::selectDevice(Recorder &rec, int selected)
{
    const AudioChoice &audio = rec.run.Audio;
    if (selected < 0 || selected >= audio.Devices.size())
        return;
    setAudioDevice(rec, audio.Devices[selected]);
    // audio is a reference, so it shows what setAudioDevice has just done. A newly selected device
    // has LineIndex -1 and gets its first line; a device that was in use already keeps the line
    // chosen before.
    if (audio.LineIndex < 0 && !audio.Lines.isEmpty())
        selectLine(rec, 0);
}

void Multimedia::selectLine(Recorder &rec, int selected)
{
    // The copy keeps the name passed by reference alive, whatever the calls below do to the
    // recorder's own list.
    const QStringList lines = rec.run.Audio.Lines;
    if (selected >= 0 && selected < lines.size())
        setAudioDeviceLine(rec, selected, lines[selected]);
}

void Multimedia::setLineLevel(Recorder &rec, int position)
{
    AudioChoice &audio = rec.run.Audio;
    // With no line chosen, LineIndex is -1 and value() gives an empty name: the level is then
    // recorded and shown but not sent to the engine.
    const QString line = audio.Lines.value(audio.LineIndex);
    audio.LineLevel = std::clamp(position, 0, 100);
    changed(rec);
    if (!line.isEmpty())
        setDeviceLineLevel(rec, line, audio.LineLevel);
}

void Multimedia::outputFormats(Recorder &rec)
{
    m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats..."));
    AudioCtl *engine = rec.engine();
    AudioChoice &audio = rec.run.Audio;
    audio.FormatIndex = 0;
    changed(rec);
    const QString formatsError = QStringLiteral("Erreur detectée pendant l'initialisation des formats d'enregistrement");
    const QString paramsError = QStringLiteral("Erreur detectée pendant l'initialisation des paramètres d'enregistrement");
    if (!engine) {
        m_journal.addError(rec.namePrefix(m_prefs) + formatsError);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : Err!"));
        m_journal.addError(rec.namePrefix(m_prefs) + paramsError);
        return;
    }
    try {
        engine->SetFILEFORMAT(0);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : OK."));
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + formatsError);
        m_debug.writeDebugLine(QStringLiteral("Multimedia_GetFormats : Err!"));
    }
    // A separate try, so the parameter sets are still read when the engine has refused the format
    // above.
    try {
        readParameterSets(*engine, audio, 0);
        audio.ParamsIndex = 0;
        changed(rec);
        // Reading the sets leaves the engine on the last one, so the first must be selected again
        // to match ParamsIndex 0.
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        changed(rec);
        m_journal.addError(rec.namePrefix(m_prefs) + paramsError);
    }
}

// Appends the names of the current format's parameter sets and their estimated rates; on a
// refusal the sets read so far stay in the list before the error goes on.
void Multimedia::readParameterSets(AudioCtl &engine, AudioChoice &audio, int format)
{
    const int count = engine.GetWaveFormatCount();
    for (int i = 0; i < count; ++i) {
        // The engine names its current set alone, so each one has to be selected to be read.
        // Callers must choose a set afterwards.
        engine.SetWaveFormatIdx(i);
        const QString name = engine.GetWaveFormatName();
        audio.Params << name;
        // Both lists grow together: entry n of the rates belongs to entry n of the names.
        audio.ParamsBytesPerSecond << DiskSpace::bytesPerSecond(formatNames().value(format), name);
    }
}

void Multimedia::selectFormat(Recorder &rec, int selected)
{
    setOutputFormat(rec, selected);
}

void Multimedia::setOutputFormat(Recorder &rec, int formatIndex)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    rec.settings.OutputFormatIdx = formatIndex;
    // A number outside the known formats is kept in the settings as it is, but the lists show no
    // choice (-1); the engine then decides whether to refuse it.
    rec.run.Audio.FormatIndex = formatIndex >= 0 && formatIndex < afCount ? formatIndex : -1;
    changed(rec);
    const QString name = formatNames().value(formatIndex);
    try {
        engine->SetFILEFORMAT(formatIndex);
        // This is reached only when the format was accepted; after a refusal the parameter list of
        // the earlier format stays.
        loadOutputParams(rec, formatIndex);
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + quoted(QStringLiteral("Format d'enregistrement \"%1\" non acceptée."), name));
    }
}

void Multimedia::loadOutputParams(Recorder &rec, int formatIndex)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    AudioChoice &audio = rec.run.Audio;
    audio.Params.clear();
    audio.ParamsBytesPerSecond.clear();
    audio.ParamsIndex = -1;
    try {
        engine->SetFILEFORMAT(formatIndex);
        readParameterSets(*engine, audio, formatIndex);
        audio.ParamsIndex = audio.Params.isEmpty() ? -1 : 0;
        engine->SetWaveFormatIdx(0);
    } catch (const AudioCtlError &) {
        // The list keeps the sets read so far; the choice stays as it was.
    }
    changed(rec);
}

void Multimedia::selectParams(Recorder &rec, int selected)
{
    // Having no selection is not an error: -1 stops here, whereas setOutputParams would journal
    // it.
    if (selected >= 0)
        setOutputParams(rec, selected);
}

void Multimedia::setOutputParams(Recorder &rec, int paramsIndex)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    if (paramsIndex < 0 || paramsIndex >= rec.run.Audio.Params.size() || paramsIndex > 255) {
        m_journal.addError(rec.namePrefix(m_prefs) + QStringLiteral("Paramètres de format d'enregistrement non définis."));
        return;
    }
    rec.settings.OutputParamsStr = rec.run.Audio.Params[paramsIndex];
    rec.run.Audio.ParamsIndex = paramsIndex;
    changed(rec);
    try {
        engine->SetWaveFormatIdx(paramsIndex);
    } catch (const AudioCtlError &) {
        m_journal.addError(rec.namePrefix(m_prefs) + 
            quoted(QStringLiteral("Paramètres de format d'enregistrement \"%1\" non acceptés."), rec.settings.OutputParamsStr));
    }
}

void Multimedia::restoreOutputChoice(Recorder &rec)
{
    // Selecting the format refills the parameter list and resets its choice to 0, so the saved set
    // can be looked up only afterwards.
    selectFormat(rec, rec.settings.OutputFormatIdx);
    const QStringList &params = rec.run.Audio.Params;
    // The saved set is found by its text, not its position. No saved text means the first set,
    // which setOutputParams then writes to the settings. A text this format does not offer gives
    // -1: nothing is shown as chosen, and the saved text stays.
    const int selected = rec.settings.OutputParamsStr.isEmpty() ? (params.isEmpty() ? -1 : 0) : int(params.indexOf(rec.settings.OutputParamsStr));
    rec.run.Audio.ParamsIndex = selected;
    changed(rec);
    selectParams(rec, selected);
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

QStringList Multimedia::bitRates(int format)
{
    if (format == afWAV)
        return wavBitRates();
    if (format == afMP3)
        return mp3BitRates();
    // Formats without a table, WMA among them, give an empty list.
    return {};
}
