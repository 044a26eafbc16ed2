#pragma once
// One recorder: its number, settings and live state, and the capture engine that records it. A
// recorder without an engine (its creation failed, or start-up has not made it yet) answers
// nullptr. UI thread.

#include "common/RecorderData.h"
#include "recording/AudioCtl.h"

#include <memory>

class Recorder : public RecorderData {
public:
    explicit Recorder(int recorderNumber) : RecorderData(recorderNumber) {}

    AudioCtl *engine() const { return m_engine.get(); }
    void setEngine(std::unique_ptr<AudioCtl> engine) { m_engine = std::move(engine); }

private:
    std::unique_ptr<AudioCtl> m_engine;
};
