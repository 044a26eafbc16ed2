#include "scheduling/Programmes.h"

#include "app/KorvanelApp.h"
#include "app/Misc.h"
#include "scheduling/AdvProgPlanner.h"

Programmes::Programmes(KorvanelApp &app) : m_app(app) {}

bool Programmes::Korvanel_IsHourProgrammed(int idx)
{
    if (idx < 1 || idx > KorvanelCount)
        return false;
    const TKorvanel &k = m_app.Korvanels[idx];
    const QDateTime current = m_app.now();
    const int hour = current.time().hour();
    switch (k.ProgType) {
    case 0:
        return k.ProgList[0][hour];
    case 1: {
        const int day = Misc_DayIndex(DateTime_FromQt(current));
        return day >= 1 && day <= 7 && k.ProgList[day][hour];
    }
    case 2:
        return Korvanel_IsHourProgrammedAdvanced(idx);
    default:
        return false;
    }
}

QString Programmes::Korvanel_GetSlotText(int iHour)
{
    if (iHour == -1)
        return QStringLiteral("23h-00h");
    if (iHour < 0 || iHour > 23)
        return QStringLiteral("??h-??h");
    return QStringLiteral("%1h-%2h").arg(iHour, 2, 10, QChar('0')).arg(iHour + 1, 2, 10, QChar('0'));
}

QString Programmes::AdvProg_FileName(int idx, bool bTmp) const
{
    return m_app.AppPath + QStringLiteral("AdvProg%1.%2").arg(idx).arg(bTmp ? QStringLiteral("tmp") : QStringLiteral("dat"));
}

void Programmes::AdvProg_Load(TProgListAdvancedArray &pla, int idx, bool bTmp)
{
    AdvProg_Load(nullptr, pla, idx, bTmp);
}

void Programmes::AdvProg_Load(AdvProgPlanner *, TProgListAdvancedArray &, int, bool)
{
}

void Programmes::AdvProg_Save(const AdvProgPlanner &, int, bool)
{
}

bool Programmes::AdvProg_CopyDatToTmp(int)
{
    return false;
}

bool Programmes::AdvProg_CopyTmpToDat(int)
{
    return false;
}

bool Programmes::Korvanel_IsHourProgrammedAdvanced(int)
{
    return false;
}

QString Programmes::Korvanel_GetProgAdvancedText(int) const
{
    return {};
}
