#pragma once
// The core's colours, 0xRRGGBB as the settings and the view state hold them, as opaque Qt colours.

#include <QColor>

inline QColor toColor(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}
