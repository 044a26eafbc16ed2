#pragma once
// Frames the capture stream missed before the frame at `position` of the ring (an overrun, or a
// device gone and back): the writer puts as much silence there, so a file keeps its wall-clock
// time. The capture thread queues them, the writer thread takes them.

#include "recording/engine/SpscQueue.h"

struct StreamGap {
    uint64_t position = 0;
    uint64_t frames = 0;
};

using GapQueue = SpscQueue<StreamGap, 64>;
