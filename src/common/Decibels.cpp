/*
 * Converts a sample level to decibels, with fixed results for inputs the logarithm cannot take.
 */
#include "common/Decibels.h"

#include <cmath>

double FloatToDb(double Val, int Ref)
{
    const double magnitude = Val == 0 ? 1.0 : std::fabs(Val);
    if (!std::isfinite(magnitude) || Ref <= 0)
        return -96.0;
    return 20.0 * std::log10(magnitude / double(Ref));
}
