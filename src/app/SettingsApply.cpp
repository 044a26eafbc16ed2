#include "app/SettingsApply.h"

#include "common/AppPaths.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "journal/LogWindowState.h"
#include "supervision/CpuLoad.h"
#include "recording/Multimedia.h"
#include "scheduling/Programmes.h"
#include "storage/DestinationFolder.h"
#include "storage/DriveLimits.h"
#include "storage/RecordingNames.h"


void SettingsApply::applySettings()
{
    m.cpu.applyPrefs();   // the CPU gauge's action takes the stored state
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        TKorvanel &k = m.recorders[idx];
        m.programmes.loadDatedSlots(k.ProgListAdvanced, idx, false);
        m.view.refreshRecorder(idx);
        m.destination.checkDestination(idx);   // a missing folder stays the setting; files go elsewhere meanwhile
        DriveLimits limits(m.driveLimits, m.volumes);
        k.FreeDiskSpaceLowLimit = limits.lowLimitEnabled(k.recordingDir());
        k.FreeDiskSpaceLowLimitValue = limits.lowLimitValue(k.recordingDir());
        m.names.checkOutputDir(idx);   // the loaded folder is checked as a typed one is
        if (keepInputAndFormatWhileRecording(idx))
            continue;
        applyAudioInput(idx);
        m.multimedia.restoreOutputChoice(idx);
    }
    m.logWindow.applyPrefs();   // the fault table's font size, row height and view
}

// The file being written keeps its input and format: a name and a content that disagree (a ".wav"
// holding MP3) would follow from changing them under it. The loaded ones are refused, with a line.
bool SettingsApply::keepInputAndFormatWhileRecording(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (!k.RecInProgress)
        return false;
    const AudioChoice &a = k.Audio;
    const bool differs = k.InputDevice != a.Devices.value(a.DeviceIndex) || k.InputDeviceLine != a.Lines.value(a.LineIndex)
                         || k.OutputFormatIdx != a.FormatIndex || k.OutputParamsStr != a.Params.value(a.ParamsIndex);
    k.InputDevice = a.Devices.value(a.DeviceIndex);
    k.InputDeviceLine = a.Lines.value(a.LineIndex);
    k.OutputFormatIdx = a.FormatIndex;
    k.OutputParamsStr = a.Params.value(a.ParamsIndex);
    if (differs)
        m.journal.addWarning(QStringLiteral("%1Enregistrement en cours : entrée et format audio inchangés, "
                                                "ceux du fichier ouvert ne sont pas appliqués.")
                                     .arg(m.recorders.namePrefix(idx)));
    return true;
}

// The stored device, then the stored line when the device offers it, else its first line.
void SettingsApply::applyAudioInput(int idx)
{
    TKorvanel &k = m.recorders[idx];
    const QString line = k.InputDeviceLine;
    const QString saved = k.InputDevice;
    m.multimedia.setAudioDevice(idx, saved);
    if (!k.InputDeviceOK || k.InputDevice != saved)
        m.multimedia.waitForDevice(idx, saved);
    const QStringList lines = k.Audio.Lines;
    const int i = int(lines.indexOf(line));
    if (i >= 0)
        m.multimedia.setAudioDeviceLine(idx, i, line);
    else if (!lines.isEmpty())
        m.multimedia.setAudioDeviceLine(idx, 0, line);
}
