// A recorder's phase moves only along its transitions: each is tried from every phase, and the
// phase after it (or the refusal, which leaves the phase as it was) is checked against the table.
#include "common/RecorderRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {
using P = RecorderPhase;

// Brings a fresh run to `phase` along the transitions themselves.
RecorderRun runIn(P phase)
{
    RecorderRun run;
    switch (phase) {
    case P::Off: break;
    case P::AwaitingDevice: run.awaitDevice(); break;
    case P::Idle: run.activate(); break;
    case P::Recording: run.activate(); run.startRecording(); break;
    case P::Paused: run.activate(); run.startRecording(); run.pause(); break;
    case P::AwaitingSpace: run.activate(); run.awaitSpace(); break;
    }
    EXPECT_EQ(run.phase(), phase);
    return run;
}

struct Transition {
    const char *name;
    std::function<bool(RecorderRun &)> apply;
    std::map<P, P> allowed;   // from -> to; every other phase refuses
};
}

// Catches a transition accepted from a phase it must not leave (a pause of a recorder that does
// not record, a start of an inactive one, a resume of one never paused) and a refused one that
// still moved the phase.
TEST(RecorderPhase, EachTransitionAppliesOnlyFromItsPhases)
{
    const std::vector<Transition> transitions = {
        {"activate", [](RecorderRun &r) { return r.activate(); }, {{P::Off, P::Idle}, {P::AwaitingDevice, P::Idle}}},
        {"awaitDevice", [](RecorderRun &r) { return r.awaitDevice(); }, {{P::Off, P::AwaitingDevice}}},
        {"startRecording", [](RecorderRun &r) { return r.startRecording(); },
         {{P::Idle, P::Recording}, {P::AwaitingSpace, P::Recording}}},
        {"pause", [](RecorderRun &r) { return r.pause(); }, {{P::Recording, P::Paused}}},
        {"resume", [](RecorderRun &r) { return r.resume(); }, {{P::Paused, P::Recording}}},
        {"stopRecording", [](RecorderRun &r) { return r.stopRecording(); }, {{P::Recording, P::Idle}, {P::Paused, P::Idle}}},
        {"awaitSpace", [](RecorderRun &r) { return r.awaitSpace(); }, {{P::Idle, P::AwaitingSpace}}},
        {"spaceReturned", [](RecorderRun &r) { return r.spaceReturned(); }, {{P::AwaitingSpace, P::Idle}}},
        {"deactivate", [](RecorderRun &r) { r.deactivate(); return true; },
         {{P::Off, P::Off}, {P::AwaitingDevice, P::Off}, {P::Idle, P::Off}, {P::Recording, P::Off},
          {P::Paused, P::Off}, {P::AwaitingSpace, P::Off}}},
    };
    for (const Transition &t : transitions) {
        for (P from : {P::Off, P::AwaitingDevice, P::Idle, P::Recording, P::Paused, P::AwaitingSpace}) {
            RecorderRun run = runIn(from);
            const auto to = t.allowed.find(from);
            EXPECT_EQ(t.apply(run), to != t.allowed.end()) << t.name << " from " << int(from);
            EXPECT_EQ(run.phase(), to != t.allowed.end() ? to->second : from) << t.name << " from " << int(from);
        }
    }
}

// Catches the questions the rest of the program asks disagreeing with the phase: a paused
// recording that no longer counts as recording, or a recorder waiting for space or for its input
// that counts (or not) as active the wrong way.
TEST(RecorderPhase, TheQuestionsFollowThePhase)
{
    struct Row {
        P phase;
        bool active, recording, paused, waitingForSpace, awaitingDevice;
    };
    for (const Row &row : std::vector<Row>{{P::Off, false, false, false, false, false},
                                           {P::AwaitingDevice, false, false, false, false, true},
                                           {P::Idle, true, false, false, false, false},
                                           {P::Recording, true, true, false, false, false},
                                           {P::Paused, true, true, true, false, false},
                                           {P::AwaitingSpace, true, false, false, true, false}}) {
        const RecorderRun run = runIn(row.phase);
        EXPECT_EQ(run.active(), row.active) << int(row.phase);
        EXPECT_EQ(run.recording(), row.recording) << int(row.phase);
        EXPECT_EQ(run.paused(), row.paused) << int(row.phase);
        EXPECT_EQ(run.waitingForSpace(), row.waitingForSpace) << int(row.phase);
        EXPECT_EQ(run.awaitingDevice(), row.awaitingDevice) << int(row.phase);
    }
}
