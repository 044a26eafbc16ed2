#pragma once
// Shared helpers of the journal tests: a fresh application whose clock shows a chosen time of the
// real current month (a day file's creation month is the real one), and readers of day files.

#include "AppFixture.h"
#include "journal/Journal.h"
#include "journal/RtfReader.h"

#include <QFile>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

inline QDateTime realMonthTime(int hour, int minute, int second = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute, second));
}

inline QStringList textsOf(const QList<RichLine> &lines)
{
    QStringList out;
    for (const RichLine &l : lines)
        out << l.text;
    return out;
}

inline QStringList fileTexts(const QString &path)
{
    QList<RichLine> lines;
    RtfReader::readFile(path, lines);
    return textsOf(lines);
}

// An application ready to journal: settings as a fresh install has them.
struct JournalFixture : AppFixture {
    JournalFixture() { prepare(); }
    void prepare()
    {
        app->userPrefs().LogInsertEventsToLogTable = true;
        app->userPrefs().LogFaultsFontSize = 7;
    }
    void restartJournal()
    {
        restart();
        prepare();
    }
    Journal &journal() { return app->journal(); }
};
