#pragma once
// A media player that plays nothing: it records what the browser asks, opens any existing file
// whose name is not listed as unplayable, and reports the length and position the test sets. It
// answers an opening at once, or, with `answerAtOnce` false, when the test calls answer().

#include "player/MediaPlayback.h"

#include <QFileInfo>
#include <QStringList>

class ScriptedPlayback : public MediaPlayback {
public:
    void open(const QString &file) override
    {
        calls << "open:" + file;
        m_pending = file;
        if (answerAtOnce)
            answer();
    }
    void close() override
    {
        calls << "close";
        m_pending.clear();
    }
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

    // The opening under way ends, as the real player's would for this file.
    void answer()
    {
        if (m_pending.isEmpty())
            return;
        const QFileInfo file(std::exchange(m_pending, QString()));
        const bool playable = file.isFile() && !unplayable.contains(file.fileName());
        if (onOpened)
            onOpened(playable);
    }
    bool answerPending() const { return !m_pending.isEmpty(); }
    // Playing reached the end of the file as it was read (`position` says where).
    void reachEnd()
    {
        if (onEnded)
            onEnded();
    }
    void learnLength(qint64 ms)
    {
        length = ms;
        if (onLengthChanged)
            onLengthChanged(ms);
    }

    QStringList opened() const { return calls.filter(QStringLiteral("open:")); }

    bool answerAtOnce = true;
    QStringList calls;
    QStringList unplayable;
    qint64 length = 3600000;
    qint64 position = 0;

private:
    QString m_pending;
};
