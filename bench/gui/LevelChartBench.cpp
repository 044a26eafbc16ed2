// Cost of repainting the recorder panel's level history chart, shown under the offscreen platform:
// microseconds per repaint when the history moves by one point between repaints (the live case),
// when every repaint gets a history that is not a move (a whole paint), and when nothing changed.
//   QT_QPA_PLATFORM=offscreen korvanel_level_chart_bench [repaints per case]
#include "ui/LevelChartWidget.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

enum class Feed { Moving, Changed, Same };

// The history at `time`, 128 irregular levels; a changed history has one level in the middle
// altered on odd times, so that no history is the previous one moved.
QList<double> history(int time, double base, bool changed)
{
    QList<double> levels;
    for (int t = time - LevelChartWidget::XMax; t <= time; ++t)
        levels << base + (quint32(t) * 2654435761u >> 20) % 501 / 10.0;
    if (changed && time % 2)
        levels[64] = 50.0 - levels[64] + 2 * base;
    return levels;
}

double microsPerRepaint(LevelChartWidget &chart, Feed feed, int repaints)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repaints; ++i) {
        const int time = 1000 + (feed == Feed::Same ? 0 : i);
        chart.setSeries(history(time, 0.0, feed == Feed::Changed), history(time, 50.0, feed == Feed::Changed));
        chart.repaint();
    }
    return timer.nsecsElapsed() / 1000.0 / repaints;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int repaints = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    for (const QSize size : {QSize(256, 56), QSize(640, 120)}) {
        LevelChartWidget chart;
        chart.resize(size);
        chart.show();
        QApplication::processEvents();
        const double moving = microsPerRepaint(chart, Feed::Moving, repaints);
        const double changed = microsPerRepaint(chart, Feed::Changed, repaints);
        const double same = microsPerRepaint(chart, Feed::Same, repaints);
        std::printf("%dx%d: moving %.1f us, changed (whole paint) %.1f us, unchanged %.1f us per repaint\n",
                    size.width(), size.height(), moving, changed, same);
    }
    return 0;
}
