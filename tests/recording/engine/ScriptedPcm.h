#pragma once
// A capture input for the engine's tests: gives frames in real time (every sample 1000) until the
// test breaks it, then answers the capture thread's calls as a failure pattern says until the test
// mends it. The test thread breaks and mends; the PCMs it makes run on the capture thread.

#include "recording/engine/CapturePcm.h"

#include <atomic>
#include <chrono>
#include <memory>

struct FailurePattern {
    const char *name;
    int waitResult;       // while broken; 0 waits the whole timeout and times out
    long readResult;
    int recoverResult;    // also what start() answers
    int openResult;       // 0: opens, but the input stays broken
    bool reopenNeeded;    // an input opened before the break, or during it, stays broken once mended
};

class ScriptedInput {
public:
    static constexpr int16_t Level = 1000;

    explicit ScriptedInput(const FailurePattern &pattern);

    CapturePcmFactory factory();
    void breakIt();
    void mend();
    int opens() const { return m_state->opens.load(); }

    struct State {
        FailurePattern pattern;
        std::atomic<bool> broken{false};
        std::atomic<int> epoch{0};
        std::atomic<int> opens{0};
    };

private:
    std::shared_ptr<State> m_state;
};

class ScriptedPcm : public CapturePcm {
public:
    explicit ScriptedPcm(std::shared_ptr<ScriptedInput::State> state) : m_state(std::move(state)) {}

    int open(const QByteArray &name, QString *error) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int wait(int timeoutMs) override;
    long read(int16_t *frames, size_t count) override;
    long available() override { return broken() ? 0 : long(ready()); }
    int recover(int err) override;
    int start() override;

private:
    using Clock = std::chrono::steady_clock;
    bool broken() const;
    size_t ready();

    std::shared_ptr<ScriptedInput::State> m_state;
    bool m_open = false;
    int m_epoch = 0;
    bool m_openedBroken = false;
    Clock::time_point m_started;
    uint64_t m_delivered = 0;
};
