#include "app/SettingsApply.h"

#include "common/AppPaths.h"
#include "common/JournalSink.h"
#include "common/ViewRefresh.h"
#include "journal/LogWindowState.h"
#include "supervision/CpuLoad.h"
#include "recording/Multimedia.h"
#include "recording/Recorders.h"
#include "scheduling/Programmes.h"
#include "storage/DestinationFolder.h"
#include "storage/DriveLimits.h"
#include "storage/RecordingNames.h"


void SettingsApply::applySettings()
{
    m.cpu.applyPrefs();   // the CPU gauge's action takes the stored state
    for (Recorder &rec : m.recorders) {
        m.programmes.loadDatedSlots(rec.settings.ProgListAdvanced, rec, false);
        m.view.refreshRecorder(rec);
        m.destination.checkDestination(rec);   // a missing folder stays the setting; files go elsewhere meanwhile
        DriveLimits limits(m.driveLimits, m.volumes);
        rec.run.FreeDiskSpaceLowLimit = limits.lowLimitEnabled(rec.recordingDir());
        rec.run.FreeDiskSpaceLowLimitValue = limits.lowLimitValue(rec.recordingDir());
        m.names.checkOutputDir(rec);   // the loaded folder is checked as a typed one is
        if (keepInputAndFormatWhileRecording(rec))
            continue;
        applyAudioInput(rec);
        m.multimedia.restoreOutputChoice(rec);
    }
    m.logWindow.applyPrefs();   // the fault table's font size, row height and view
    if (onApplied)
        onApplied();
}

// The file being written keeps its input and format: a name and a content that disagree (a ".wav"
// holding MP3) would follow from changing them under it. The loaded ones are refused, with a line.
bool SettingsApply::keepInputAndFormatWhileRecording(Recorder &rec)
{
    if (!rec.run.recording())
        return false;
    RecorderSettings &k = rec.settings;
    const AudioChoice &a = rec.run.Audio;
    const bool differs = k.InputDevice != a.Devices.value(a.DeviceIndex) || k.InputDeviceLine != a.Lines.value(a.LineIndex)
                         || k.OutputFormatIdx != a.FormatIndex || k.OutputParamsStr != a.Params.value(a.ParamsIndex);
    k.InputDevice = a.Devices.value(a.DeviceIndex);
    k.InputDeviceLine = a.Lines.value(a.LineIndex);
    k.OutputFormatIdx = a.FormatIndex;
    k.OutputParamsStr = a.Params.value(a.ParamsIndex);
    if (differs)
        m.journal.addWarning(QStringLiteral("%1Enregistrement en cours : entrée et format audio inchangés, "
                                                "ceux du fichier ouvert ne sont pas appliqués.")
                                     .arg(rec.namePrefix(m.prefs)));
    return true;
}

// The stored device (found by its key when it has one, whatever it is called now; none stored: the
// one the device search chose, which is then saved), then the stored line when the device offers
// it, else its first line.
void SettingsApply::applyAudioInput(Recorder &rec)
{
    const QString line = rec.settings.InputDeviceLine;
    const QString savedKey = rec.settings.InputDeviceKey;
    const QString saved = rec.settings.InputDevice.isEmpty() && savedKey.isEmpty()
                              ? rec.run.Audio.Devices.value(rec.run.Audio.DeviceIndex)
                              : m.multimedia.deviceNameFor(rec, savedKey, rec.settings.InputDevice);
    m.multimedia.setAudioDevice(rec, saved);
    if (!rec.run.InputDeviceOK || rec.settings.InputDevice != saved)
        m.multimedia.waitForDevice(rec, saved, savedKey);
    const QStringList lines = rec.run.Audio.Lines;
    const int i = int(lines.indexOf(line));
    if (i >= 0)
        m.multimedia.setAudioDeviceLine(rec, i, line);
    else if (!lines.isEmpty())
        m.multimedia.setAudioDeviceLine(rec, 0, line);
}
