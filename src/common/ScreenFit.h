#pragma once
// Where a window is shown on a screen: a placement saved on a larger or another screen, or a default
// size taller than this screen, must not open with part of the window out of reach. Pure geometry.

#include <QRect>

// `placement` made no larger than `available`, then moved the least that puts it inside. An
// invalid available area (no screen known) leaves the placement as it is.
QRect fitToArea(const QRect &placement, const QRect &available);
