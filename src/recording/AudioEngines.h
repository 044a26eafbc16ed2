#pragma once
// The capture engine of each recorder, created at start-up by the factory the program chose. A
// recorder without an engine (creation failed or not done yet) answers nullptr. UI thread.

#include "common/Types.h"
#include "recording/AudioCtl.h"

#include <array>
#include <memory>

class AudioEngines {
public:
    explicit AudioEngines(AudioCtlFactory factory) : m_factory(std::move(factory)) {}

    AudioCtl *AudioCapture(int idx) const
    {
        return idx >= 1 && idx <= KorvanelCount ? m_engines[idx].get() : nullptr;
    }
    void setAudioCapture(int idx, std::unique_ptr<AudioCtl> engine) { m_engines[idx] = std::move(engine); }
    const AudioCtlFactory &factory() const { return m_factory; }

private:
    AudioCtlFactory m_factory;
    std::array<std::unique_ptr<AudioCtl>, KorvanelCount + 1> m_engines;
};
