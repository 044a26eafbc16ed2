#pragma once
// Creates the capture engine the program uses by default.

#include "recording/AudioCtl.h"

AudioCtlFactory defaultEngineFactory();

// ALSA prints its own error chatter on stderr, beside the engine's failures that the program
// reports itself. Silencing it is process-wide: the program's entry decides, not the engine.
void silenceAlsaErrorOutput();
