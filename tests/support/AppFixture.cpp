/*
 * Builds the application on the fixture's fakes and reads its live journal back as text. First
 * construction and later restarts share restart(), so both get the same wiring.
 */
#include "AppFixture.h"

#include "journal/Journal.h"

AppFixture::AppFixture(const QStringList &arguments, bool engineFails)
{
    restart(arguments, engineFails);
}

void AppFixture::restart(const QStringList &arguments, bool engineFails)
{
    // The old application goes first, so shell calls it makes while closing are cleared with the
    // rest.
    app.reset();
    engine = nullptr;
    shell.calls.clear();
    dialogs.messages.clear();
    AppSeams seams{&clock, &splashPauses, &dialogs, &shell, scriptedFactory(&engine, engineFails), &volumes};
    seams.playback = &playback;
    app = std::make_unique<KorvanelApp>(dir.path(), arguments, seams);
}

QStringList AppFixture::journalTexts() const
{
    QStringList texts;
    for (const JournalLine &line : app->journal().liveLines())
        texts << line.text;
    return texts;
}

bool AppFixture::journalContains(const QString &text) const
{
    for (const QString &line : journalTexts())
        if (line.contains(text))
            return true;
    return false;
}
