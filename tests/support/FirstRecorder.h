#pragma once
// The recorder most tests drive: the program's first.

#include "app/KorvanelApp.h"
#include "recording/Recorders.h"

inline Recorder &firstRecorder(KorvanelApp &app)
{
    return app.recorders().at(1);
}
