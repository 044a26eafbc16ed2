#include "common/Recorders.h"

QString Recorders::Korvanel_GetName(int idx) const
{
    return m_prefs.KorvanelNameShowName ? m_records[idx].Name + QStringLiteral(" - ") : QString();
}

bool Recorders::Korvanels_RecActivated() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (m_records[idx].Active)
            return true;
    return false;
}

bool Recorders::Korvanels_RecInProgress() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (m_records[idx].RecInProgress)
            return true;
    return false;
}

void Recorders::Korvanel_ProgListAdvancedClear(DatedSlots &pla)
{
    for (DatedSlot &entry : pla)
        entry = DatedSlot{};
}
