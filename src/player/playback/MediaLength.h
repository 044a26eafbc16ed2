#pragma once
// The length of a recording that does not state it: a file still being written or one cut short by
// a kill (an MP3 whose first frame does not count the others yet, an unfinished WMA or FLAC, a
// fragmented MP4 whose player counts the fragments read so far). Every
// packet up to the last whole one is read, so the length is what a player can reach, not an
// estimate from the bit rate. Any thread; reads the file only.

#include <QString>

#include <atomic>

// 0 when the file holds no audio packet or cannot be read, or when `cancel` was set meanwhile.
qint64 measuredMediaLengthMs(const QString &file, const std::atomic<bool> &cancel);
