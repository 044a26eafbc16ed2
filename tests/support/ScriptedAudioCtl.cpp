/*
 * Plays a capture engine entirely from plain fields, so recording logic can be tested without
 * sound hardware. Operations that go through call() are logged, then run the test's hook, then may
 * throw a scripted failure; range checks against the configured devices, lines and parameter sets
 * come after that. A device is chosen before its line and a format before its parameter set,
 * because each second index is checked against the first choice. StartRecord and StopRecord move
 * the recording, pause, tag and tail state that tests read back, and scriptedFactory() hands the
 * engine to the program while leaving the test a pointer to it.
 */
#include "ScriptedAudioCtl.h"

#include <QFile>
#include <QFileInfo>

ScriptedAudioCtl::ScriptedAudioCtl()
{
    devices = {{QStringLiteral("Entrée ligne"), true, {QStringLiteral("Capture"), QStringLiteral("Micro")}}};
    // Formats without an entry here are still accepted by SetFILEFORMAT, but they count zero
    // parameter sets and SetWaveFormatIdx refuses any index for them.
    paramSets[afWAV] = {QStringLiteral("44100 Hz, 16 bits, Stéréo"), QStringLiteral("22050 Hz, 16 bits, Mono")};
    paramSets[afMP3] = {QStringLiteral("128 Kbps, 44100 Hz, Stéréo"), QStringLiteral("64 Kbps, 44100 Hz, Stéréo")};
}

void ScriptedAudioCtl::call(const QString &name, const QString &args)
{
    // The log keeps the arguments, as in "SetDeviceIndex(0)", while `failing` and the hook use the
    // bare name "SetDeviceIndex".
    calls << (args.isEmpty() ? name : name + QChar('(') + args + QChar(')'));
    if (onCall)
        onCall(name);
    // Checked after the hook, so a hook that edits `failing` decides the outcome of the very call
    // it runs in.
    if (failing.contains(name))
        throw AudioCtlError(("échec simulé de " + name).toStdString());
}

int ScriptedAudioCtl::GetDeviceCount() { call("GetDeviceCount"); return int(devices.size()); }

QString ScriptedAudioCtl::GetDeviceName(int nID)
{
    call("GetDeviceName", QString::number(nID));
    if (nID < 0 || nID >= devices.size())
        throw AudioCtlError("no such device");
    return devices[nID].name;
}

QString ScriptedAudioCtl::GetDeviceKey(int nID)
{
    if (nID < 0 || nID >= devices.size())
        throw AudioCtlError("no such device");
    return deviceKeys.value(devices[nID].name, devices[nID].name);
}

void ScriptedAudioCtl::SetDeviceIndex(int nID)
{
    call("SetDeviceIndex", QString::number(nID));
    // A refusal throws before the assignments, so the earlier device and line stay selected.
    if (nID < 0 || nID >= devices.size() || !devices[nID].usable)
        throw AudioCtlError("device refused");
    deviceIndex = nID;
    // The old index belonged to the previous device's lines; even choosing the same device again
    // requires a new line choice.
    lineIndex = -1;
}

int ScriptedAudioCtl::GetDeviceIndex() { call("GetDeviceIndex"); return deviceIndex; }

int ScriptedAudioCtl::GetDeviceLineCount()
{
    call("GetDeviceLineCount");
    return deviceIndex < 0 ? 0 : int(devices[deviceIndex].lines.size());
}

QString ScriptedAudioCtl::GetDeviceLineName(int nID)
{
    call("GetDeviceLineName", QString::number(nID));
    if (deviceIndex < 0 || nID < 0 || nID >= devices[deviceIndex].lines.size())
        throw AudioCtlError("no such line");
    return devices[deviceIndex].lines[nID];
}

void ScriptedAudioCtl::SetDeviceLineIndex(int nID)
{
    call("SetDeviceLineIndex", QString::number(nID));
    if (deviceIndex < 0 || nID < 0 || nID >= devices[deviceIndex].lines.size())
        throw AudioCtlError("line refused");
    lineIndex = nID;
}

int ScriptedAudioCtl::GetDeviceLineIndex() { call("GetDeviceLineIndex"); return lineIndex; }
void ScriptedAudioCtl::SetDeviceLineVolume(int level) { call("SetDeviceLineVolume", QString::number(level)); volume = level; }
int ScriptedAudioCtl::GetDeviceLineVolume() { call("GetDeviceLineVolume"); return volume; }

void ScriptedAudioCtl::SetFILEFORMAT(int f)
{
    call("SetFILEFORMAT", QString::number(f));
    if (f < 0 || f >= afCount)
        throw AudioCtlError("format refused");
    format = f;
    // An index valid for the old format may not exist in the new one, so selection restarts at the
    // first set.
    paramIndex = 0;
}

int ScriptedAudioCtl::GetWaveFormatCount() { call("GetWaveFormatCount"); return int(paramSets.value(format).size()); }

QString ScriptedAudioCtl::GetWaveFormatName()
{
    call("GetWaveFormatName");
    return paramSets.value(format).value(paramIndex);
}

void ScriptedAudioCtl::SetWaveFormatIdx(int idx)
{
    call("SetWaveFormatIdx", QString::number(idx));
    if (idx < 0 || idx >= paramSets.value(format).size())
        throw AudioCtlError("parameter set refused");
    paramIndex = idx;
}

int ScriptedAudioCtl::GetWaveFormatIdx() { call("GetWaveFormatIdx"); return paramIndex; }
void ScriptedAudioCtl::SetOutputFileName(const QString &fileName) { call("SetOutputFileName", fileName); outputFileName = fileName; }

void ScriptedAudioCtl::StartRecord(int channels, int sampleRate)
{
    call("StartRecord", QStringLiteral("%1,%2").arg(channels).arg(sampleRate));
    if (writeFiles) {
        QFile file(outputFileName);
        if (!file.open(QIODevice::WriteOnly))
            throw AudioCtlError("cannot create the file");
        file.write("scripted audio");
    }
    // Reached only once the start is accepted: a failed one keeps its tags for a retry, and
    // clearing them stops the next recording from inheriting them.
    startedTags << recordTags;
    recordTags = {};
    recording = true;
    paused = false;
}

// Like the real engine, a failed stop leaves the engine stopped and reports the file as a write error.
void ScriptedAudioCtl::StopRecord()
{
    const bool wasRecording = recording;
    // Worked out before the flags are cleared. With an overlap of 5 and a split requested, a
    // running recording leaves a tail; a paused one does not.
    const bool splits = nextStopSplits && recording && !paused && splitOverlap > 0;
    recording = false;
    paused = false;
    nextStopSplits = false;
    // Assigned on each stop, so a stop that does not split also ends a tail left by an earlier
    // one.
    tailOpen = splits;
    try {
        call("StopRecord");
    } catch (const AudioCtlError &e) {
        // The caller gets the exception and, at the next TakeEvents, the error event; a failed
        // stop with nothing recording only throws.
        if (wasRecording)
            pendingEvents.append({AudioEngineEvent::WriteError, QString::fromUtf8(e.what())});
        throw;
    }
}
void ScriptedAudioCtl::SetSplitOverlap(int seconds) { call("SetSplitOverlap", QString::number(seconds)); splitOverlap = seconds; }
void ScriptedAudioCtl::SetNextStopSplits(bool splits) { call("SetNextStopSplits", splits ? "1" : "0"); nextStopSplits = splits; }
void ScriptedAudioCtl::CloseTail() { call("CloseTail"); tailOpen = false; }
void ScriptedAudioCtl::SetNextStartJoinsPrevious(bool joins) { call("SetNextStartJoinsPrevious", joins ? "1" : "0"); }
void ScriptedAudioCtl::SetRecordTags(const RecordTags &tags)
{
    call("SetRecordTags", QStringLiteral("%1,%2,%3").arg(tags.recorder, tags.slot, tags.now.toString(Qt::ISODateWithMs)));
    recordTags = tags;
}

void ScriptedAudioCtl::PauseRecord() { call("PauseRecord"); paused = true; }
void ScriptedAudioCtl::ResumeRecord() { call("ResumeRecord"); paused = false; }
void ScriptedAudioCtl::SetStreamEnabled(bool enabled) { call("SetStreamEnabled", enabled ? "1" : "0"); streamEnabled = enabled; }
void ScriptedAudioCtl::SetMonitorOutput(bool enabled) { call("SetMonitorOutput", enabled ? "1" : "0"); monitorOutput = enabled; }

QList<AudioEngineEvent> ScriptedAudioCtl::TakeEvents()
{
    QList<AudioEngineEvent> events;
    // The swap empties the queue, so each event is delivered once.
    events.swap(pendingEvents);
    return events;
}

AudioCtlFactory scriptedFactory(ScriptedAudioCtl **created, bool fail)
{
    return {QStringLiteral("TScriptedAudioCtl"), [created, fail]() -> std::unique_ptr<AudioCtl> {
                if (fail)
                    throw AudioCtlError("le serveur de capture ne répond pas");
                auto engine = std::make_unique<ScriptedAudioCtl>();
                // The factory's caller owns the engine; this pointer is valid only while that
                // engine lives, and a later creation overwrites it.
                if (created)
                    *created = engine.get();
                return engine;
            },
            [](const QString &file) { return QFileInfo(file).size() > 0; }};   // no header: any byte is audio
}
