#pragma once
// A media player that plays nothing: it records what the browser asks, opens any existing file
// whose name is not listed as unplayable, and reports the length and position the test sets.

#include "player/MediaPlayback.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

class ScriptedPlayback : public MediaPlayback {
public:
    bool open(const QString &file) override
    {
        calls << "open:" + file;
        if (duringOpen) {
            ++openDepth;
            duringOpen();   // what runs while the real player waits for the back end
            --openDepth;
        }
        return QFileInfo(file).isFile() && !unplayable.contains(QFileInfo(file).fileName());
    }
    void close() override { calls << "close"; }
    qint64 lengthMs() const override { return length; }
    qint64 positionMs() const override { return position; }
    void play() override { calls << "play"; }
    void pause() override { calls << "pause"; }
    void stop() override { calls << "stop"; }
    void seek(qint64 ms) override
    {
        calls << QStringLiteral("seek:%1").arg(ms);
        position = ms;
    }

    QStringList opened() const { return calls.filter(QStringLiteral("open:")); }

    std::function<void()> duringOpen;
    int openDepth = 0;
    QStringList calls;
    QStringList unplayable;
    qint64 length = 3600000;
    qint64 position = 0;
};
