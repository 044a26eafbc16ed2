#include "recording/engine/EngineFactory.h"

#include "recording/engine/AudioProbe.h"
#include "recording/engine/TAlsaAudioCtl.h"

#include <alsa/asoundlib.h>

AudioCtlFactory Engine_DefaultFactory()
{
    return {QStringLiteral("TAlsaAudioCtl"), []() -> std::unique_ptr<AudioCtl> { return std::make_unique<TAlsaAudioCtl>(); },
            Engine_FileHoldsAudio};
}

namespace {
void discardAlsaError(const char *, int, const char *, int, const char *, ...) {}
}

void silenceAlsaErrorOutput()
{
    snd_lib_error_set_handler(discardAlsaError);
}
