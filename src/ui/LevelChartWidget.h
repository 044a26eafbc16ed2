#pragma once
// The level history chart of the recorder panel: black, no axes, horizontal scale fixed 0..127,
// vertical 0..100; the left channel's series in green, the right one's in red. UI thread.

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

    // Where the point (x, y) of the chart's scales lands in the widget.
    QPointF toWidget(double x, double y) const;

    QSize sizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSeries(class QPainter &p, const QList<double> &series, const QColor &color);

    QList<double> m_left;
    QList<double> m_right;
};
