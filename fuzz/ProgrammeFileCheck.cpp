#include "ReaderChecks.h"

#include "FuzzSeams.h"
#include "common/Recorders.h"
#include "scheduling/AdvProgPlanner.h"
#include "scheduling/Programmes.h"

// The dated slots read from a file, saved by the options dialog and read again, are the same slots.
QString ReaderChecks::programmeFile(const QByteArray &input)
{
    const QString home = scratchFolder();
    writeScratchFile(QStringLiteral("AdvProg1.dat"), input);
    AppSettings prefs;
    Recorders recorders(prefs);
    FixedClock clock;
    FuzzJournal journal;
    Programmes programmes(recorders, clock, journal, home);

    AdvPlannerList read;
    DatedSlots firstRead{};
    programmes.loadDatedSlots(&read, firstRead, 1, false);
    if (!programmes.saveDatedSlots(read, 1, true))
        return QStringLiteral("the slots could not be saved");
    AdvPlannerList reread;
    DatedSlots secondRead{};
    programmes.loadDatedSlots(&reread, secondRead, 1, true);
    if (reread.list != read.list)
        return QStringLiteral("%1 slots read, %2 after saving them").arg(read.list.size()).arg(reread.list.size());
    return QString();
}
