/*
 * Answers questions about all recorders by scanning slots 1 to KorvanelCount; slot 0 is never
 * consulted by the scans.
 */
#include "common/Recorders.h"

QString Recorders::namePrefix(int idx) const
{
    // idx is not checked here; it must satisfy isIndex().
    return m_prefs.KorvanelNameShowName ? m_records[idx].Name + QStringLiteral(" - ") : QString();
}

bool Recorders::anyActive() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (m_records[idx].Active)
            return true;
    return false;
}

bool Recorders::anyRecording() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (m_records[idx].RecInProgress)
            return true;
    return false;
}

void Recorders::clearDatedSlots(DatedSlots &pla)
{
    for (DatedSlot &entry : pla)
        entry = DatedSlot{};
}
