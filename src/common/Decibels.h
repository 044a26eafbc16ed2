#pragma once
// Levels in decibels relative to the full scale of 16-bit samples. Pure functions, any thread.

// 20*log10(|Val|/Ref); a zero value counts as 1 (the floor, about -90.31 dB for Ref 32767);
// a value that cannot be converted (not a number) gives -96.0.
double FloatToDb(double Val, int Ref = 32767);
