#pragma once
// An application object with a scripted engine installed, before any device search.

#include "AppFixture.h"
#include "journal/Journal.h"
#include "recording/Multimedia.h"

struct InputsFixture : AppFixture {
    explicit InputsFixture(QList<ScriptedAudioCtl::Device> devices = {})
    {
        auto owned = std::make_unique<ScriptedAudioCtl>();
        if (!devices.isEmpty())
            owned->devices = devices;
        engine = owned.get();
        firstRecorder().setEngine(std::move(owned));
    }
    Multimedia &mm() { return app->multimedia(); }
    const RecorderPanelView &panel() { return app->view().get().recorders[0]; }
    Recorder &rec() { return firstRecorder(); }
    // Journal lines added since the last call, without their time stamps.
    QStringList newLines()
    {
        QStringList lines;
        const QStringList all = journalTexts();
        for (qsizetype i = seen; i < all.size(); ++i)
            lines << all[i].section(" : ", 1);
        seen = all.size();
        return lines;
    }
    qsizetype seen = 0;
};
