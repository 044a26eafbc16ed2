#pragma once
// The stereo LED bar meter of the recorder panel: 16 LEDs per channel, green up to 75 %, yellow up
// to 95 %, red above, no peak hold. Draws the latest values only, and repaints only the LEDs that
// changed. UI thread.

#include <QColor>
#include <QWidget>

class VuMeterWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int LedCount = 16;

    explicit VuMeterWidget(QWidget *parent = nullptr);

    void setValues(int left, int right);   // 0..100 each
    int left() const { return m_left; }
    int right() const { return m_right; }

    // How many LEDs a value lights, and the colour of one LED (0 = leftmost) when lit.
    static int litLeds(int value);
    static QColor ledColor(int led);

    QSize sizeHint() const override { return {200, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLeds(int row, int litBefore, int litNow);
    QRect ledRect(int row, int led) const;   // row 0 left, 1 right
    void paintRow(class QPainter &p, const QRect &dirty, int row, int value);

    int m_left = 0;
    int m_right = 0;
};
