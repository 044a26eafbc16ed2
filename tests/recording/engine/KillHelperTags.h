#pragma once
// The tags the kill test's helper records with, for the test to find them in the killed files.

#include "recording/AudioCtl.h"

inline RecordTags killHelperTags()
{
    return {QStringLiteral("Studio Évry"), QStringLiteral("08h-09h"), QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0, 500))};
}
