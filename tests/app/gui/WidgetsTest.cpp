// The light widgets of the main window: LED meter colours, chart halves and the hint background.
#include "ui/HtmlHint.h"
#include "ui/LevelChartWidget.h"
#include "ui/TickingLabel.h"
#include "ui/VuMeterWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

// Catches LED thresholds off by one step: 12 green LEDs up to 75 %, 3 yellow up to 95 %, 1 red.
TEST(VuMeterWidget, LedColoursAndSteps)
{
    int green = 0, yellow = 0, red = 0;
    for (int led = 0; led < VuMeterWidget::LedCount; ++led) {
        const QColor c = VuMeterWidget::ledColor(led);
        green += c == QColor(0, 255, 0);
        yellow += c == QColor(255, 255, 0);
        red += c == QColor(255, 0, 0);
    }
    EXPECT_EQ(green, 12);
    EXPECT_EQ(yellow, 3);
    EXPECT_EQ(red, 1);
    const std::pair<int, int> steps[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {75, 12}, {76, 13}, {95, 16}, {94, 16}, {93, 15}, {100, 16}, {150, 16}, {-5, 0}};
    for (const auto &[value, lit] : steps)
        EXPECT_EQ(VuMeterWidget::litLeds(value), lit) << value;
}

// What the shown meter holds in its window after the repaints its values asked for.
static QImage shownMeter(VuMeterWidget &meter)
{
    QCoreApplication::processEvents();   // the exposure and the pending update requests
    return meter.screen()->grabWindow(meter.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A meter painted whole with the given values: the reference.
static QImage paintedMeter(QSize size, int left, int right)
{
    VuMeterWidget meter;
    meter.resize(size);
    meter.setValues(left, right);
    return meter.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Catches a meter that repaints only the LEDs that changed but leaves stale LEDs behind: after each
// sequence of levels (up, down, back to zero, changes within one LED's step, a resize between two
// values) the shown meter is pixel for pixel the one painted whole with the last values.
TEST(VuMeterWidget, PartialRepaintsMatchAWholePaint)
{
    struct Step { int left, right; QSize size; };
    const std::vector<std::vector<Step>> sequences = {
        {{100, 100, {200, 22}}, {0, 0, {200, 22}}},
        {{80, 20, {200, 22}}, {81, 21, {200, 22}}, {40, 95, {200, 22}}},
        {{50, 50, {200, 22}}, {93, 7, {200, 22}}, {94, 6, {200, 22}}, {12, 100, {200, 22}}},
        {{70, 30, {200, 22}}, {70, 30, {333, 41}}, {10, 90, {333, 41}}},
    };
    for (size_t i = 0; i < sequences.size(); ++i) {
        VuMeterWidget meter;
        meter.resize(sequences[i].front().size);
        meter.show();
        shownMeter(meter);
        for (const Step &step : sequences[i]) {
            meter.resize(step.size);
            meter.setValues(step.left, step.right);
            shownMeter(meter);
        }
        const Step &last = sequences[i].back();
        EXPECT_EQ(shownMeter(meter), paintedMeter(last.size, last.left, last.right)) << "sequence " << i;
    }
}

// Catches series drawn upside down or in the wrong half: the left channel stays below the middle
// line and the right channel above it, whatever their levels.
TEST(LevelChartWidget, LeftDrawsLowRightDrawsHigh)
{
    LevelChartWidget chart;
    chart.resize(256, 80);
    QList<double> left, right;
    for (int i = 0; i < 128; ++i) {
        left << (i % 2 ? 50.0 : 5.0);
        right << (i % 2 ? 100.0 : 55.0);
    }
    chart.setSeries(left, right);
    const QImage image = chart.grab().toImage();
    const int middle = chart.height() / 2;
    int greenLow = 0, redHigh = 0, misplaced = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(128, 255, 0))
                (y >= middle - 1 ? greenLow : misplaced)++;
            else if (c == QColor(255, 0, 0))
                (y <= middle + 1 ? redHigh : misplaced)++;
        }
    EXPECT_GT(greenLow, 100);
    EXPECT_GT(redHigh, 100);
    EXPECT_EQ(misplaced, 0);
}

// The chart's history at `time`: the 128 levels up to it, steep, irregular and meeting at the
// middle line. A glitch is one level unlike the usual history; it moves left with the history.
static QList<double> chartHistory(int time, bool right, int glitchAt)
{
    QList<double> levels;
    for (int t = time - LevelChartWidget::XMax; t <= time; ++t) {
        const double usual = (quint32(t) * 2654435761u >> 20) % 501 / 10.0 + (right ? 50.0 : 0.0);
        levels << (t == glitchAt ? 100.0 - usual : usual);
    }
    return levels;
}

// Catches a chart whose scrolled image drifts from what it shows: columns scrolled by the wrong
// step, stale pixels left in a margin or at the right edge, the old end's cap kept inside the line,
// a series taken for moved when only one channel moved or a point in the middle changed, a moved
// series drawn over a resized image, two moves between paints counted as one. After every step the
// chart is pixel for pixel a new chart given only that step's series, at widths of 1 to 3 pixels a
// point and one narrower than the scale, and every point lies where toWidget() says.
TEST(LevelChartWidget, ScrolledChartMatchesAWholePaint)
{
    struct Step { int time; QSize size; int leftGlitch = -1, rightGlitch = -1; bool painted = true; };
    const Step steps[] = {
        {300, {256, 60}}, {301, {256, 60}}, {303, {256, 60}}, {310, {256, 60}},
        {311, {256, 60}, -1, -1, false}, {313, {256, 60}},   // moved twice between two paints
        {314, {256, 60}, 250},                                // moved, and a point in the middle changed
        {315, {256, 60}, 250}, {320, {256, 60}, 250}, {321, {256, 60}, 250, 321},
        {322, {256, 60}, 250, 300},                           // only the left channel moved
        {323, {400, 71}, 250, 300}, {324, {400, 71}, 250, 300}, {340, {400, 71}, 250, 300},
        {341, {200, 45}, 250, 300}, {342, {200, 45}, 250, 300}, {469, {200, 45}}, {470, {200, 45}},
        {471, {100, 40}}, {472, {100, 40}},
    };
    const auto rgb = [](const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_RGB32); };
    const auto greenNear = [](const QImage &image, QPoint at) {   // a line's vertex may fall between pixels
        for (int y = at.y() - 1; y <= at.y() + 1; ++y)
            for (int x = at.x() - 1; x <= at.x() + 1; ++x)
                if (image.rect().contains(x, y) && image.pixelColor(x, y) == QColor(128, 255, 0))
                    return true;
        return false;
    };
    LevelChartWidget chart;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step &s = steps[i];
        const QList<double> left = chartHistory(s.time, false, s.leftGlitch);
        const QList<double> right = chartHistory(s.time, true, s.rightGlitch);
        chart.resize(s.size);
        chart.setSeries(left, right);
        if (!s.painted)
            continue;
        const QImage shown = rgb(chart.grab());
        LevelChartWidget whole;
        whole.resize(s.size);
        whole.setSeries(left, right);
        ASSERT_EQ(shown, rgb(whole.grab())) << "step " << i;
        for (int x = 0; x <= LevelChartWidget::XMax; ++x) {
            const QPoint at = chart.toWidget(x, left[x]).toPoint();
            if (left[x] < 40 && shown.rect().contains(at)) {
                EXPECT_TRUE(greenNear(shown, at)) << "step " << i << " point " << x;
            }
        }
    }
}

// Catches an elapsed time clipped once it outgrows the size its label was fixed to (a recording
// not split by the hour passes 99 hours), or a label that shrinks back and makes the window jump.
TEST(TickingLabel, GrowsForALongerTextAndNeverShrinks)
{
    TickingLabel label;
    label.setStyleSheet(QStringLiteral("font-weight: bold; font-family: monospace; padding: 2px;"));
    label.show();
    label.setTickText(QStringLiteral("00:00:01"));
    const QSize first = label.size();
    EXPECT_EQ(label.minimumSize(), label.maximumSize());
    label.setTickText(QStringLiteral("100:00:00"));
    EXPECT_GE(label.width(), label.sizeHint().width());
    EXPECT_GT(label.width(), first.width());
    const QSize grown = label.size();
    label.setTickText(QStringLiteral("00:00:02"));
    EXPECT_EQ(label.size(), grown);
}

// Catches the hint background rule inverted: labels and gauges carry light HTML on black.
TEST(HtmlHint, BackgroundByKindOfControl)
{
    QLabel label;
    QProgressBar gauge;
    QComboBox combo;
    QLineEdit edit;
    EXPECT_EQ(HtmlHint::backgroundFor(&label), QColor(Qt::black));
    EXPECT_EQ(HtmlHint::backgroundFor(&gauge), QColor(Qt::black));
    EXPECT_EQ(HtmlHint::backgroundFor(&combo), QColor(240, 240, 64));
    EXPECT_EQ(HtmlHint::backgroundFor(&edit), QColor(240, 240, 64));
}
