#include "ui/VuMeterWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

VuMeterWidget::VuMeterWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("VuMeter1"));
}

void VuMeterWidget::setValues(int left, int right)
{
    left = std::clamp(left, 0, 100);
    right = std::clamp(right, 0, 100);
    updateLeds(0, litLeds(m_left), litLeds(left));
    updateLeds(1, litLeds(m_right), litLeds(right));
    m_left = left;
    m_right = right;
}

// Only the LEDs that go on or off are repainted; a value within the same step repaints nothing.
void VuMeterWidget::updateLeds(int row, int litBefore, int litNow)
{
    if (litBefore == litNow)
        return;
    const int first = std::min(litBefore, litNow);
    const int last = std::max(litBefore, litNow) - 1;
    update(ledRect(row, first).united(ledRect(row, last)));
}

QRect VuMeterWidget::ledRect(int row, int led) const
{
    const int rowHeight = (height() - 3) / 2;
    const int top = row == 0 ? 1 : 2 + rowHeight;
    const double step = double(width() - 1) / LedCount;
    return {int(1 + led * step), top, std::max(1, int(step) - 1), rowHeight};
}

// A LED covers 100/16 % of the scale and lights as soon as the value enters its step.
int VuMeterWidget::litLeds(int value)
{
    return std::clamp((std::clamp(value, 0, 100) * LedCount + 99) / 100, 0, LedCount);
}

QColor VuMeterWidget::ledColor(int led)
{
    const int top = (led + 1) * 100;   // upper end of the LED's step, in hundredths of LedCount
    if (top <= 75 * LedCount)
        return QColor(0, 255, 0);
    if (top <= 95 * LedCount)
        return QColor(255, 255, 0);
    return QColor(255, 0, 0);
}

void VuMeterWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    paintRow(p, event->rect(), 0, m_left);
    paintRow(p, event->rect(), 1, m_right);
}

void VuMeterWidget::paintRow(QPainter &p, const QRect &dirty, int row, int value)
{
    const int lit = litLeds(value);
    for (int led = 0; led < LedCount; ++led) {
        const QRect r = ledRect(row, led);
        if (!r.intersects(dirty))
            continue;
        const QColor on = ledColor(led);
        p.fillRect(r, led < lit ? on : on.darker(400));
    }
}
