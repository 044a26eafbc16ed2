/*
 * Keeps two level series and redraws both as polylines whenever setSeries brings different values.
 */
#include "ui/LevelChartWidget.h"

#include <QPainter>
#include <QPolygonF>

LevelChartWidget::LevelChartWidget(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("vuChart1"));
}

void LevelChartWidget::setSeries(const QList<double> &left, const QList<double> &right)
{
    if (left == m_left && right == m_right)
        return;
    m_left = left;
    m_right = right;
    update();
}

QPointF LevelChartWidget::toWidget(double x, double y) const
{
    // Widget y grows downwards, hence the subtraction: at 200 by 60 pixels, (0, 0) lands on (0,
    // 59) and (127, 100) on (199, 0).
    return {x * (width() - 1) / XMax, (height() - 1) - y * (height() - 1) / YMax};
}

void LevelChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    paintSeries(p, m_left, QColor(128, 255, 0));
    paintSeries(p, m_right, QColor(255, 0, 0));
}

void LevelChartWidget::paintSeries(QPainter &p, const QList<double> &series, const QColor &color)
{
    // A line needs two points.
    if (series.size() < 2)
        return;
    QPolygonF line;
    line.reserve(series.size());
    for (int i = 0; i < series.size(); ++i)
        line << toWidget(i, series[i]);
    p.setPen(QPen(color, 1));
    p.drawPolyline(line);
}
