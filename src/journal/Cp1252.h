#pragma once
// The Windows ANSI code page 1252 (Western European), in which RTF files carry their \'hh bytes:
// byte to character and back. Pure functions, any thread.

#include <QChar>

namespace Cp1252 {
// The character of a byte; bytes without a character (0x81, 0x8D, ...) give U+FFFD.
QChar toUnicode(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int fromUnicode(QChar c);
}
