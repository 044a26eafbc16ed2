#include "recording/engine/EngineFactory.h"

#include "recording/engine/AudioProbe.h"
#include "recording/engine/AlsaAudioCtl.h"

#include <alsa/asoundlib.h>

AudioCtlFactory defaultEngineFactory()
{
    // The start-up trace keeps the engine name it has always shown.
    return {QStringLiteral("TAlsaAudioCtl"), []() -> std::unique_ptr<AudioCtl> { return std::make_unique<AlsaAudioCtl>(); },
            fileHoldsAudio};
}

namespace {
void discardAlsaError(const char *, int, const char *, int, const char *, ...) {}
}

void silenceAlsaErrorOutput()
{
    snd_lib_error_set_handler(discardAlsaError);
}
