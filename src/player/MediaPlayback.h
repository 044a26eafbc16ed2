#pragma once
// The media player the recordings browser drives: one file at a time, opened by name, positions in
// milliseconds. The program plays through Qt Multimedia (player/playback); the browser's logic tests
// use a scripted one. UI thread.

#include <QString>

class MediaPlayback {
public:
    virtual ~MediaPlayback() = default;
    // Opens the file in place of any other and returns once its length is known or the opening
    // failed (a bounded wait); false when the file cannot be played.
    virtual bool open(const QString &file) = 0;
    virtual void close() = 0;
    virtual qint64 lengthMs() const = 0;
    virtual qint64 positionMs() const = 0;
    // Plays from the current position (also resumes after a pause).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
};
