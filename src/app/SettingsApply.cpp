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


void SettingsApply::UserPrefs_Apply()
{
    m.cpu.applyPrefs();   // the CPU gauge's action takes the stored state
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        TKorvanel &k = m.recorders[idx];
        m.programmes.AdvProg_Load(k.ProgListAdvanced, idx, false);
        m.view.App_GuiRefresh_Korvanel(idx);
        m.destination.checkDestination(idx);   // a missing folder stays the setting; files go elsewhere meanwhile
        DriveLimits limits(m.driveLimits, m.volumes);
        k.FreeDiskSpaceLowLimit = limits.Drive_GetFreeDiskSpaceLowLimit(k.recordingDir());
        k.FreeDiskSpaceLowLimitValue = limits.Drive_GetFreeDiskSpaceLowLimitValue(k.recordingDir());
        m.names.Korvanel_CheckOutputDir(idx);   // the loaded folder is checked as a typed one is
        if (keepInputAndFormatWhileRecording(idx))
            continue;
        applyAudioInput(idx);
        m.multimedia.Korvanel_RestoreOutputChoice(idx);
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
        m.journal.Log_AddWarning(QStringLiteral("%1Enregistrement en cours : entrée et format audio inchangés, "
                                                "ceux du fichier ouvert ne sont pas appliqués.")
                                     .arg(m.recorders.Korvanel_GetName(idx)));
    return true;
}

// The stored device, then the stored line when the device offers it, else its first line.
void SettingsApply::applyAudioInput(int idx)
{
    TKorvanel &k = m.recorders[idx];
    const QString line = k.InputDeviceLine;
    const QString saved = k.InputDevice;
    m.multimedia.Korvanel_SetAudioDevice(idx, saved);
    if (!k.InputDeviceOK || k.InputDevice != saved)
        m.multimedia.Korvanel_WaitForDevice(idx, saved);
    const QStringList lines = k.Audio.Lines;
    const int i = int(lines.indexOf(line));
    if (i >= 0)
        m.multimedia.Korvanel_SetAudioDeviceLine(idx, i, line);
    else if (!lines.isEmpty())
        m.multimedia.Korvanel_SetAudioDeviceLine(idx, 0, line);
}
