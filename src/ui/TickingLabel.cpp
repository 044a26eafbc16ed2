/*
 * Skips unchanged text; otherwise sets it, then checks the fixed size.
 */
#include "ui/TickingLabel.h"

void TickingLabel::setTickText(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    const QSize needed = sizeHint();
    const bool fixed = minimumSize() == maximumSize();
    // Once fixed, width and height each keep their larger value.
    if (!fixed || needed.width() > width() || needed.height() > height())
        setFixedSize(fixed ? needed.expandedTo(size()) : needed);
}
