#pragma once
// A capture input for the engine's tests that gives known frames as fast as they are read, but
// never past a gate the test thread opens step by step: where a stop or a split lands in the input
// no longer depends on how quickly the test thread gets to it.

#include "recording/engine/CapturePcm.h"

#include <atomic>
#include <memory>
#include <vector>

class GatedInput {
public:
    explicit GatedInput(std::vector<int16_t> stereo);

    CapturePcmFactory factory();
    uint64_t frames() const { return m_state->samples.size() / 2; }
    // Lets the input deliver its frames up to `frames` (counted from its start).
    void openUpTo(uint64_t frames);

    struct State {
        std::vector<int16_t> samples;
        std::atomic<uint64_t> gate{0};
    };

private:
    std::shared_ptr<State> m_state;
};

class GatedPcm : public CapturePcm {
public:
    explicit GatedPcm(std::shared_ptr<GatedInput::State> state) : m_state(std::move(state)) {}

    int open(const QByteArray &name, QString *error) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int wait(int timeoutMs) override;
    long read(int16_t *frames, size_t count) override;
    long available() override { return long(ready()); }
    int recover(int) override { return 0; }
    int start() override { return 0; }

private:
    size_t ready() const;

    std::shared_ptr<GatedInput::State> m_state;
    bool m_open = false;
    uint64_t m_delivered = 0;
};
