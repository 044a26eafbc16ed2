#include "ui/LevelChartWidget.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <cstring>

namespace {

// Whether `now` is `before` moved left by `points`, whatever came in at the end.
bool movedLeft(const QList<double> &before, const QList<double> &now, qsizetype points)
{
    return before.size() == now.size() && std::equal(before.begin() + points, before.end(), now.begin());
}

// The columns scrolled in at the right keep their old pixels.
void scrollLeft(QImage &image, int columns)
{
    const size_t kept = size_t(image.width() - columns) * sizeof(QRgb);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::memmove(line, line + columns, kept);
    }
}

} // namespace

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

QPointF LevelChartWidget::Geometry::point(double x, double y) const
{
    const double bottom = size.height() - 1;
    return {left + x * step, bottom - y * bottom / YMax};
}

LevelChartWidget::Geometry LevelChartWidget::geometry() const
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    const int step = std::max(1, (device.width() - 1) / XMax);
    return {device, (device.width() - 1 - XMax * step) / 2, step, ratio};
}

QPointF LevelChartWidget::toWidget(double x, double y) const
{
    const Geometry g = geometry();
    return g.point(x, y) / g.ratio;
}

void LevelChartWidget::paintEvent(QPaintEvent *)
{
    refreshCache();
    QPainter p(this);
    p.drawImage(rect(), m_cache);
}

void LevelChartWidget::refreshCache()
{
    const Geometry g = geometry();
    if (m_cache.size() != g.size) {
        paintWhole(g);
    } else if (m_left != m_drawnLeft || m_right != m_drawnRight) {
        if (const int points = shiftSinceDrawn(g))
            scrollCache(g, points);
        else
            paintWhole(g);
    }
    m_drawnLeft = m_left;
    m_drawnRight = m_right;
}

// How many points both series moved left since the cache was drawn; 0 when they did not just move,
// or when the chart is wider than the widget (its clipped lines cannot be scrolled in).
int LevelChartWidget::shiftSinceDrawn(const Geometry &g) const
{
    const qsizetype count = m_left.size();
    if (g.left < 0 || count < 2 || count > XMax + 1 || m_right.size() != count)
        return 0;
    for (qsizetype points = 1; points < count; ++points)
        if (movedLeft(m_drawnLeft, m_left, points) && movedLeft(m_drawnRight, m_right, points))
            return int(points);
    return 0;
}

void LevelChartWidget::paintWhole(const Geometry &g)
{
    if (g.size.isEmpty()) {
        m_cache = QImage();
        return;
    }
    if (m_cache.size() != g.size)
        m_cache = QImage(g.size, QImage::Format_RGB32);
    m_cache.fill(Qt::black);
    QPainter p(&m_cache);
    paintSeries(p, g, 0, std::max(m_left.size(), m_right.size()) - 1, 0);
}

void LevelChartWidget::scrollCache(const Geometry &g, int points)
{
    scrollLeft(m_cache, points * g.step);
    // The first point gets the lines' start cap, the old last point loses their end cap.
    const qsizetype last = m_left.size() - 1;
    repaintSegments(g, 0, 0);
    repaintSegments(g, last - points, last);
}

// Paints again, as a whole paint would, the columns that the segments from point `from` to point
// `to` reach (with the left margin when they start at the first point). The lines are drawn on a
// scratch image from a few points before to a few after the segments, so that neither their end
// caps nor a clip at the columns' edges changes a pixel of these columns.
void LevelChartWidget::repaintSegments(const Geometry &g, qsizetype from, qsizetype to)
{
    const qsizetype last = m_left.size() - 1;
    const int reach = qCeil(g.ratio);   // how far a line's pixels go past its end points
    const qsizetype margin = 2 * reach / g.step + 2;
    const qsizetype lineFrom = std::max<qsizetype>(0, from - margin);
    const qsizetype lineTo = std::min(last, to + margin);
    const int begin = from == 0 ? 0 : g.column(from) - reach;
    const int end = g.column(to) + reach + 1;
    const int scratchLeft = std::min(begin, g.column(lineFrom) - reach - 1);
    const int scratchEnd = std::max(end, g.column(lineTo) + reach + 2);

    QImage scratch(scratchEnd - scratchLeft, g.size.height(), QImage::Format_RGB32);
    scratch.fill(Qt::black);
    QPainter p(&scratch);
    paintSeries(p, g, lineFrom, lineTo, scratchLeft);
    p.end();
    const size_t bytes = size_t(end - begin) * sizeof(QRgb);
    for (int y = 0; y < g.size.height(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(m_cache.scanLine(y)) + begin,
                    reinterpret_cast<const QRgb *>(scratch.constScanLine(y)) + begin - scratchLeft, bytes);
}

// Both lines through the points first..last, the left channel's under the right one's, `shift`
// columns to the left.
void LevelChartWidget::paintSeries(QPainter &p, const Geometry &g, qsizetype first, qsizetype last, int shift) const
{
    const std::pair<const QList<double> &, QColor> lines[] = {{m_left, QColor(128, 255, 0)}, {m_right, QColor(255, 0, 0)}};
    for (const auto &[series, color] : lines) {
        const qsizetype end = std::min(last + 1, series.size());
        if (end - first < 2)
            continue;
        QPolygonF line;
        line.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            line << g.point(i, series[i]) - QPointF(shift, 0);
        p.setPen(QPen(color, g.ratio));
        p.drawPolyline(line);
    }
}
