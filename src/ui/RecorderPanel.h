#pragma once
// The recorder panel of the main window: input, format and destination choices, the power button,
// the programme summary, the level meter and chart, elapsed time, status and disk gauge. Renders a
// RecorderPanelView and hands every operator event to the core. UI thread.

#include "common/MainViewState.h"

#include <QWidget>

struct MainWindowParts;
class Recorder;
class LevelChartWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class TickingLabel;
class VuMeterWidget;

class RecorderPanel : public QWidget {
    Q_OBJECT

public:
    RecorderPanel(const MainWindowParts &parts, Recorder &rec, QWidget *parent = nullptr);

    void render(const RecorderPanelView &r);
    // The level area and the elapsed time alone: what moves while recording.
    void renderMovingParts(const RecorderPanelView &r);
    // The destination folder text, set by the window when it differs from the recorder's.
    void showOutputDir(const QString &folder);
    // Framed as the panel the operator chose, among several.
    void showChosen(bool chosen);

    // pnlKorvanel1DblClick: the rename dialog.
    void pnlKorvanel1DblClick();

    QComboBox *lstInputDevice1 = nullptr;
    QComboBox *lstInputDeviceLine1 = nullptr;
    QSlider *sldInputLineLevel = nullptr;
    QComboBox *lstOutputFormat1 = nullptr;
    QComboBox *lstOutputParams1 = nullptr;
    QLineEdit *edOutputDir1 = nullptr;
    QToolButton *btnBrowseDir = nullptr;
    QLabel *lblOutputDir2 = nullptr;
    QPushButton *btnStart1 = nullptr;
    QLabel *lblProg1 = nullptr;
    QLabel *lblLoudness1 = nullptr;
    QLabel *lblNoAudio = nullptr;
    VuMeterWidget *VuMeter1 = nullptr;
    LevelChartWidget *vuChart1 = nullptr;
    TickingLabel *DT1 = nullptr;
    QLabel *lblStatus1 = nullptr;
    QProgressBar *vuDisk1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildChoices(class QGridLayout *grid);
    void buildLevelArea(class QGridLayout *grid);
    void wireEvents();
    void renderChoices(const RecorderPanelView &r);
    void renderLooks(const RecorderPanelView &r);
    void browseOutputDir();

    const MainWindowParts &m;
    Recorder &m_rec;
    QString m_caption;
    Rgb m_gradientFrom = Colors::LightBlue;
    Rgb m_gradientTo = Colors::MediumBlue;
    bool m_rendered = false;
    bool m_chosen = false;
    RecorderPanelView m_shown;   // the steady part rendered last
};
