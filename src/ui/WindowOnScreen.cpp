#include "ui/WindowOnScreen.h"

#include "common/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace {
const char *const kSavedPlacement = "korvanelSavedPlacement";
const char *const kFittedPlacement = "korvanelFittedPlacement";

// A window whose minimum (or fixed) size is larger than the area may still be made as small.
void allowSize(QWidget *window, const QSize &size)
{
    if (window->minimumWidth() > size.width() || window->minimumHeight() > size.height())
        window->setMinimumSize(window->minimumSize().boundedTo(size));
}

QMargins frameMarginsOf(const QWidget *window)
{
    const QRect inside = window->geometry();
    const QRect frame = window->frameGeometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

QMargins frameMarginsFor(const QWidget *window)
{
    if (const QMargins own = frameMarginsOf(window); !own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other->isVisible() && !frameMarginsOf(other).isNull())
            return frameMarginsOf(other);
    return QMargins();
}
} // namespace

QMargins windowFrameMargins(const QWidget *window)
{
    return frameMarginsFor(window);
}

QRect availableAreaFor(const QWidget *window, const QRect &rect)
{
    QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The placement is the window's inside: its frame (title bar, borders) must fit too. A window not
// shown yet has no frame: it will get the one the window system gives the program's other windows.
void setGeometryOnScreen(QWidget *window, const QRect &rect)
{
    const QRect fitted = fitToArea(rect, availableAreaFor(window, rect).marginsRemoved(frameMarginsFor(window)));
    allowSize(window, fitted.size());
    window->setGeometry(fitted);
}

void applyPlacementOnScreen(QWidget *window, const QRect &saved)
{
    setGeometryOnScreen(window, saved);
    window->setProperty(kSavedPlacement, saved);
    window->setProperty(kFittedPlacement, window->geometry());
}

void limitSizeToScreen(QWidget *window)
{
    const QSize area = availableAreaFor(window, window->geometry()).marginsRemoved(frameMarginsFor(window)).size();
    if (area.isEmpty())
        return;
    const QSize size = window->size().boundedTo(area);
    allowSize(window, size);
    window->resize(size);
}

namespace {
// The window system may move or shrink a window by up to its frame to keep the frame on the screen.
bool placedBySystem(const QRect &now, const QRect &fitted, const QMargins &frame)
{
    const int across = frame.left() + frame.right();
    const int down = frame.top() + frame.bottom();
    return qAbs(now.left() - fitted.left()) <= across && qAbs(now.right() - fitted.right()) <= across
           && qAbs(now.top() - fitted.top()) <= down && qAbs(now.bottom() - fitted.bottom()) <= down;
}
} // namespace

QRect placementToSave(const QWidget *window)
{
    const QRect now = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    const QVariant fitted = window->property(kFittedPlacement);
    if (fitted.isValid() && placedBySystem(now, fitted.toRect(), frameMarginsOf(window)))
        return window->property(kSavedPlacement).toRect();
    return now;
}
