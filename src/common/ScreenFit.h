#pragma once
// Where a window is shown on a screen: a placement saved on a larger or another screen, or a default
// size taller than this screen, must not open with part of the window out of reach. Pure geometry.

#include <QMargins>
#include <QRect>

// `placement` made no larger than `available`, then moved the least that puts it inside. An
// invalid available area (no screen known) leaves the placement as it is.
QRect fitToArea(const QRect &placement, const QRect &available);

// Where the journal window first opens (its inside, the frames given apart): under the main window's
// frame, as wide; when the room left there would show less than a few lines (a main window of
// several recorders), beside it on the right where that leaves it wider than narrow; else under it
// all the same, for fitToArea to bring inside.
QRect journalPlacement(const QRect &mainFrame, const QMargins &journalFrame, const QRect &available);
