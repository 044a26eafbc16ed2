#pragma once
// Puts windows inside the available area of the screen they open on (the desktop less its panels):
// a saved placement is shrunk and moved to fit, and a default size is kept within the screen. What
// the settings file holds stays as it was until the operator moves or resizes the window. UI thread.

#include <QMargins>
#include <QRect>

class QWidget;

// The available area of the screen under the middle of `rect`, else of the window's own screen.
QRect availableAreaFor(const QWidget *window, const QRect &rect);
// Applies a saved placement, fitted; `placementToSave` gives the saved one back while the window
// still stands where it was put.
void applyPlacementOnScreen(QWidget *window, const QRect &saved);
// Applies a placement of the program's own choosing, fitted.
void setGeometryOnScreen(QWidget *window, const QRect &rect);
// The window's frame (title bar, borders) around its inside; one not decorated yet is given the
// frame of the program's other windows.
QMargins windowFrameMargins(const QWidget *window);
// Keeps the window's size within its screen, leaving the position to the window system (dialogs
// centred over their parent).
void limitSizeToScreen(QWidget *window);
// The window's normal placement, or the saved one it was given when it has not been moved since.
QRect placementToSave(const QWidget *window);
