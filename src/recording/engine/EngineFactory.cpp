#include "recording/engine/EngineFactory.h"

#include "recording/engine/AudioProbe.h"
#include "recording/engine/TAlsaAudioCtl.h"

AudioCtlFactory Engine_DefaultFactory()
{
    return {QStringLiteral("TAlsaAudioCtl"), []() -> std::unique_ptr<AudioCtl> { return std::make_unique<TAlsaAudioCtl>(); },
            Engine_FileHoldsAudio};
}
