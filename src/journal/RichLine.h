#pragma once
// One line of a journal view: its text and its colour (0xRRGGBB). The unit the RTF files, the
// journal views and the window exchange. Plain value, any thread.

#include <QString>

struct RichLine {
    QString text;
    quint32 color = 0x000000;
    bool operator==(const RichLine &) const = default;
};
