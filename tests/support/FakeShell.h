#pragma once
// Records what the core asks of the desktop, in order.

#include "common/Shell.h"

#include <QStringList>

class FakeShell : public Shell {
public:
    void splashCreate() override { calls << "splashCreate"; }
    void splashShow() override { calls << "splashShow"; }
    void splashSetStatus(const QString &text) override { calls << "splash:" + text; }
    void splashClose() override { calls << "splashClose"; }
    void createWindows() override { calls << "createWindows"; }
    void formsSetDefaultPlacement(bool mainSaved, bool logSaved) override
    {
        calls << QStringLiteral("placement:%1,%2").arg(mainSaved).arg(logSaved);
    }
    void showJournalWindow() override { calls << "showJournalWindow"; }
    void showAudioPlayer() override { calls << "showAudioPlayer"; }
    bool openDocument(const QString &path) override
    {
        calls << "open:" + path;
        return opens;
    }
    QStringList calls;
    bool opens = true;   // false: the desktop has no application for the file
};
