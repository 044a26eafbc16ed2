#include "ui/VuMeterWidget.h"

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
    if (left == m_left && right == m_right)
        return;
    m_left = left;
    m_right = right;
    update();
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

void VuMeterWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int rowHeight = (height() - 3) / 2;
    paintRow(p, 1, rowHeight, m_left);
    paintRow(p, 2 + rowHeight, rowHeight, m_right);
}

void VuMeterWidget::paintRow(QPainter &p, int top, int height, int value)
{
    const int lit = litLeds(value);
    const double step = double(width() - 1) / LedCount;
    for (int led = 0; led < LedCount; ++led) {
        const QColor on = ledColor(led);
        const QRect r(int(1 + led * step), top, std::max(1, int(step) - 1), height);
        p.fillRect(r, led < lit ? on : on.darker(400));
    }
}
