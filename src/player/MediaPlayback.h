#pragma once
// The media player the recordings browser drives: one file at a time, opened by name, positions in
// milliseconds. Opening never waits: it starts, and the outcome comes later through `onOpened`,
// once per opening (an opening replaced by another is never answered). A playable file always has
// a length, measured when the file does not state one (a recording still being written, or one cut
// short by a kill); a length learned or grown afterwards comes through `onLengthChanged`. The
// program plays through Qt Multimedia (player/playback); the browser's logic tests use a scripted
// one. UI thread.

#include <QString>

#include <functional>

class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;

    // Opens the file in place of any other.
    virtual void open(const QString &file) = 0;
    virtual void close() = 0;
    virtual qint64 lengthMs() const = 0;
    virtual qint64 positionMs() const = 0;
    // Plays from the current position (also resumes after a pause).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;

    std::function<void(bool playable)> onOpened;
    std::function<void(qint64 lengthMs)> onLengthChanged;
    // Playing reached the end of what the file held when the player read it.
    std::function<void()> onEnded;
};
