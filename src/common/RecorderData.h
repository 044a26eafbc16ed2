#pragma once
// One recorder as the layers below the capture engine act on it: its number (as file names and the
// journal show it), its saved settings and its live state. The recording layer's Recorder adds
// the engine.

#include "common/RecorderRun.h"
#include "common/RecorderSettings.h"

struct RecorderData {
    explicit RecorderData(int recorderNumber) : number(recorderNumber) {}

    const int number;   // 1, 2, ...
    bool oneOfSeveral = false;   // the program runs other recorders beside it
    RecorderSettings settings;
    RecorderRun run;

    // The folder the next file goes into.
    QString recordingDir() const { return run.FallbackDir.isEmpty() ? settings.OutputDir : run.FallbackDir; }
    // The recorder's name and " - " when names are shown in the journal or the program runs
    // several recorders, which the journal could not tell apart otherwise; else an empty text.
    QString namePrefix(const AppSettings &prefs) const
    {
        return prefs.KorvanelNameShowName || oneOfSeveral ? settings.Name + QStringLiteral(" - ") : QString();
    }
};
