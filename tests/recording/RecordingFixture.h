#pragma once
// A started application (scripted engine, fake clock) whose recorder writes into a folder of the
// temporary home, with helpers to read the journal without its time stamps and to run ticks at
// given moments.

#include "AppFixture.h"
#include "app/AppLifecycle.h"
#include "supervision/SupervisionTick.h"
#include "recording/RecorderControl.h"

#include <QDir>

struct RecordingFixture : AppFixture {
    explicit RecordingFixture(const QStringList &arguments = {}) : AppFixture(arguments) { startApp(); }

    void startApp()
    {
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        app->lifecycle().start();
        folder = home() + "rec/";
        QDir().mkpath(folder);
        firstRecorder().settings.OutputDir = folder;
        if (engine) {   // the start-up's own calls (write test) are not the test's
            engine->calls.clear();
            engine->startedTags.clear();
        }
    }

    // The journal's lines from `from` on, without their time stamps ("[type] text").
    QStringList lines(int from = 0) const
    {
        QStringList out;
        for (const QString &line : journalTexts().mid(from)) {
            const qsizetype at = line.indexOf(QStringLiteral(" : ["));
            out << (at < 0 ? line : line.mid(at + 3));
        }
        return out;
    }
    int mark() const { return int(journalTexts().size()); }

    void tickAt(const QDateTime &t)
    {
        clock.set(t);
        app->tick().superviseAll();
    }
    static QDateTime at(int h, int m, int s, int day = 5) { return QDateTime(QDate(2024, 3, day), QTime(h, m, s)); }

    void programmeOnly(std::initializer_list<int> hours)
    {
        Recorder &k = firstRecorder();
        k.settings.ProgType = 0;
        for (HourRow &row : k.settings.ProgList)
            row.fill(false);
        for (int h : hours)
            k.settings.ProgList[0][h] = true;
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    int engineCalls(const QString &name) const
    {
        int n = 0;
        for (const QString &call : engine->calls)
            n += call == name || call.startsWith(name + QChar('(')) ? 1 : 0;
        return n;
    }

    RecorderControl &rec() { return app->recorder(); }
    QString folder;
};
