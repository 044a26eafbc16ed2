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
class Recorders;

class Programmes {
public:
    Programmes(Recorders &recorders, const Clock &clock, JournalSink &journal, const QString &appPath)
        : m_recorders(recorders), m_clock(clock), m_journal(journal), m_appPath(appPath)
    {
    }

    // Hour tables.
    bool isHourProgrammed(int idx);
    static QString slotText(int iHour);

    // Dated slots and their files.
    QString datedSlotsFileName(int idx, bool bTmp) const;
    void loadDatedSlots(DatedSlots &pla, int idx, bool bTmp);
    void loadDatedSlots(AdvProgPlanner *planner, DatedSlots &pla, int idx, bool bTmp);
    bool saveDatedSlots(const AdvProgPlanner &planner, int idx, bool bTmp);
    bool copyDatedSlotsToScratch(int idx);
    bool copyScratchToDatedSlots(int idx);
    bool isHourProgrammedDated(int idx);
    QString datedSlotsText(int idx) const;

private:
    void readLine(const QString &line, const QDate &today, AdvProgPlanner *planner, DatedSlots &pla,
                  int i, int idx, const QString &fileName);
    void journalReadError(int idx, const QString &fileName);
    QList<DatedSlot> todaysSlots(int idx) const;

    Recorders &m_recorders;
    const Clock &m_clock;
    JournalSink &m_journal;
    const QString &m_appPath;   // the folder of the "AdvProg" files
};
