/*
 * Recolours the application's shared tooltip palette at the moment a widget is about to show its
 * hint, so the colours follow the hinted widget.
 */
#include "ui/HtmlHint.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QToolTip>

QColor HtmlHint::backgroundFor(const QWidget *widget)
{
    if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QProgressBar *>(widget))
        return Qt::black;
    return QColor(240, 240, 64);
}

QColor HtmlHint::textFor(const QWidget *widget)
{
    // Derived from the background, so the two colours cannot drift apart: white on black, black on
    // yellow.
    return backgroundFor(widget) == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

// HTMLHint1ShowHint: sets the hint window's colours, then lets the control show its hint.
bool HtmlHint::eventFilter(QObject *watched, QEvent *event)
{
    // The isWidgetType test is what makes the static_cast below valid.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        QPalette palette = QToolTip::palette();
        palette.setColor(QPalette::ToolTipBase, backgroundFor(widget));
        palette.setColor(QPalette::ToolTipText, textFor(widget));
        palette.setColor(QPalette::Window, backgroundFor(widget));
        palette.setColor(QPalette::WindowText, textFor(widget));
        QToolTip::setPalette(palette);
    }
    // The event is not consumed, otherwise no hint would appear.
    return QObject::eventFilter(watched, event);
}
