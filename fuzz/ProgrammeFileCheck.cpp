/*
 * Writes the input as AdvProg1.dat in the scratch folder, then has recorder 1's dated slots
 * loaded, saved and loaded again through one Programmes object.
 */
#include "ReaderChecks.h"

#include "FuzzSeams.h"
#include "common/RecorderData.h"
#include "scheduling/AdvProgPlanner.h"
#include "scheduling/Programmes.h"

// The dated slots read from a file, saved by the options dialog and read again, are the same slots.
QString ReaderChecks::programmeFile(const QByteArray &input)
{
    const QString home = scratchFolder();
    writeScratchFile(QStringLiteral("AdvProg1.dat"), input);
    AppSettings prefs;
    const RecorderData recorder(1);
    FixedClock clock;
    FuzzJournal journal;
    Programmes programmes(prefs, clock, journal, home);

    AdvPlannerList read;
    DatedSlots firstRead{};
    programmes.loadDatedSlots(&read, firstRead, recorder, false);
    if (!programmes.saveDatedSlots(read, recorder, true))
        return QStringLiteral("the slots could not be saved");
    // Fresh objects for the second load, so that slots left from the first cannot hide a loss.
    AdvPlannerList reread;
    DatedSlots secondRead{};
    programmes.loadDatedSlots(&reread, secondRead, recorder, true);
    // The two sizes reported can be equal: a slot whose content changed fails the comparison too.
    if (reread.list != read.list)
        return QStringLiteral("%1 slots read, %2 after saving them").arg(read.list.size()).arg(reread.list.size());
    return QString();
}
