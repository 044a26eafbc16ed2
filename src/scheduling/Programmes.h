#pragma once
// Which hours a recorder records: the daily and weekly hour tables, the dated slots of the advanced
// programme and their files "AdvProg<n>.dat" / ".tmp" beside the program. Every answer is computed
// afresh from the clock. UI thread (the supervision tick and the options dialog).

#include "common/Types.h"

#include <QDate>
#include <QList>
#include <QString>

class AdvProgPlanner;
class Clock;
class JournalSink;
struct RecorderData;
struct RecorderSettings;

class Programmes {
public:
    Programmes(const AppSettings &prefs, const Clock &clock, JournalSink &journal, const QString &appPath)
        : m_prefs(prefs), m_clock(clock), m_journal(journal), m_appPath(appPath)
    {
    }

    // Hour tables.
    bool isHourProgrammed(const RecorderData &rec);
    // Whether `settings` programme hour `hour` (0..23) of `day`, by the kind they hold.
    static bool isProgrammed(const RecorderSettings &settings, const QDate &day, int hour);
    // The hours `settings` programme over `days` whole days from today on.
    int programmedHours(const RecorderSettings &settings, int days) const;
    static QString slotText(int hour);

    // Dated slots and their files; `scratch` names the copy the options dialog edits.
    QString datedSlotsFileName(const RecorderData &rec, bool scratch) const;
    void loadDatedSlots(DatedSlots &pla, const RecorderData &rec, bool scratch);
    void loadDatedSlots(AdvProgPlanner *planner, DatedSlots &pla, const RecorderData &rec, bool scratch);
    bool saveDatedSlots(const AdvProgPlanner &planner, const RecorderData &rec, bool scratch);
    bool copyDatedSlotsToScratch(const RecorderData &rec);
    bool copyScratchToDatedSlots(const RecorderData &rec);
    bool isHourProgrammedDated(const RecorderData &rec);
    QString datedSlotsText(const RecorderData &rec) const;

private:
    void readLine(const QString &line, const QDate &today, AdvProgPlanner *planner, DatedSlots &pla,
                  int i, const RecorderData &rec, const QString &fileName);
    void journalReadError(const RecorderData &rec, const QString &fileName);
    QList<DatedSlot> todaysSlots(const RecorderData &rec) const;
    static bool isDatedHour(const DatedSlots &list, const QDate &day, int hour);

    const AppSettings &m_prefs;
    const Clock &m_clock;
    JournalSink &m_journal;
    const QString &m_appPath;   // the folder of the "AdvProg" files
};
