#include "common/ScreenFit.h"

#include <QtGlobal>

QRect fitToArea(const QRect &placement, const QRect &available)
{
    if (!available.isValid())
        return placement;
    QRect fitted(placement.topLeft(), placement.size().boundedTo(available.size()).expandedTo(QSize(0, 0)));
    // qMax after qMin: the area's own edge wins, whatever the placement held.
    fitted.moveLeft(qMax(available.left(), qMin(fitted.left(), available.right() + 1 - fitted.width())));
    fitted.moveTop(qMax(available.top(), qMin(fitted.top(), available.bottom() + 1 - fitted.height())));
    return fitted;
}
