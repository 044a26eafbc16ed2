#pragma once
// The level history chart of the recorder panel: black, no axes, horizontal scale fixed 0..127,
// vertical 0..100; the left channel's series in green, the right one's in red. The chart is kept in
// an image: series that moved left by a few points scroll it, and only both ends are drawn again.
// UI thread.

#include <QImage>
#include <QList>
#include <QWidget>

class LevelChartWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int XMax = 127;
    static constexpr int YMax = 100;

    explicit LevelChartWidget(QWidget *parent = nullptr);

    void setSeries(const QList<double> &left, const QList<double> &right);
    const QList<double> &seriesLeft() const { return m_left; }
    const QList<double> &seriesRight() const { return m_right; }

    // Where the point (x, y) of the chart's scales lands in the widget. A step of x is a whole
    // number of pixels: the chart is centred, the width it leaves (under 127 pixels) stays black.
    QPointF toWidget(double x, double y) const;

    QSize sizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The chart in device pixels: point i lands in column left + i * step.
    struct Geometry {
        QSize size;
        int left;
        int step;
        qreal ratio;   // device pixels per widget pixel, also the lines' width
        int column(qsizetype i) const { return left + int(i) * step; }
        QPointF point(double x, double y) const;
    };

    Geometry geometry() const;
    void refreshCache();
    int shiftSinceDrawn(const Geometry &g) const;
    void paintWhole(const Geometry &g);
    void scrollCache(const Geometry &g, int points);
    void repaintSegments(const Geometry &g, qsizetype from, qsizetype to);
    void paintSeries(class QPainter &p, const Geometry &g, qsizetype first, qsizetype last, int shift) const;

    QList<double> m_left;
    QList<double> m_right;
    QImage m_cache;   // device pixels, showing m_drawnLeft and m_drawnRight
    QList<double> m_drawnLeft;
    QList<double> m_drawnRight;
};
