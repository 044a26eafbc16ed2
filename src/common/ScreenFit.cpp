/*
 * Places windows by plain rectangle arithmetic: journalPlacement proposes a spot that may overhang
 * the screen, and fitToArea shrinks and shifts a rectangle inside it. QRect's right() and bottom()
 * are the last pixels within, hence the + 1 terms.
 */
#include "common/ScreenFit.h"

#include <QtGlobal>

#include <algorithm>

QRect fitToArea(const QRect &placement, const QRect &available)
{
    if (!available.isValid())
        return placement;
    // A negative width or height becomes 0.
    QRect fitted(placement.topLeft(), placement.size().boundedTo(available.size()).expandedTo(QSize(0, 0)));
    // qMax after qMin: the area's own edge wins, whatever the placement held.
    fitted.moveLeft(qMax(available.left(), qMin(fitted.left(), available.right() + 1 - fitted.width())));
    fitted.moveTop(qMax(available.top(), qMin(fitted.top(), available.bottom() + 1 - fitted.height())));
    return fitted;
}

QRect journalPlacement(const QRect &mainFrame, const QMargins &journalFrame, const QRect &available)
{
    constexpr int Height = 340, LeastHeight = 200, LeastWidth = 420, Gap = 6;
    const QRect below(2 + journalFrame.left(), mainFrame.bottom() + 1 + Gap + journalFrame.top(), mainFrame.width() + 4,
                      Height);
    if (!available.isValid())
        return below;
    // With the screen's bottom at 1079, the main frame's at 799 and journal frames of 30 and 5,
    // top is 836 and room 239: it stays below.
    const int roomBelow = available.bottom() - below.top() - journalFrame.bottom() + 1;
    const int left = mainFrame.right() + 1 + Gap + journalFrame.left();
    const int roomRight = available.right() - left - journalFrame.right() + 1;
    if (roomBelow >= LeastHeight || roomRight < LeastWidth)
        return below;
    // Twice Height caps this at 680 beside a tall main window.
    return {left, mainFrame.top() + journalFrame.top(), std::min(roomRight, mainFrame.width() + 4),
            std::min(mainFrame.height() - journalFrame.top() - journalFrame.bottom(), 2 * Height)};
}
