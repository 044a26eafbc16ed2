#pragma once
// What the settings file keeps of one recorder: its name, programme, input, format, destination
// folder and mail alarms. The options dialog edits a copy of it.

#include "common/Types.h"

#include <QString>

struct RecorderSettings {
    QString Name;
    quint16 ProgType = 0;
    std::array<HourRow, 8> ProgList{};   // row 0 daily, rows 1..7 Monday..Sunday
    DatedSlots ProgListAdvanced{};
    bool Stereo = false;                 // saved back as read; the encoding follows the parameter set alone
    QString InputDevice;
    QString InputDeviceKey;              // what finds the device again when its shown name changed
    QString InputDeviceLine;
    int OutputFormatIdx = 0;
    QString OutputParamsStr;
    QString OutputDir;                   // the destination folder
    bool PanelVisible = true;
    bool ActiveWhenSaved = false;        // written for the record; only the operator or the restart activates
    AlertState ComNet;
};
