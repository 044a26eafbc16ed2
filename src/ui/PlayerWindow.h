#pragma once
// The player window: the recorder tab, the 31-day by 24-hour grid, the period label, the file list,
// the file's times, the position slider and the transport bar. Renders the browser's view state
// (AudioPlayer and its PlayerTransport) and forwards every operator event to their operations.
// Closing only hides it. UI thread.

#include "player/AudioPlayer.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabBar;
class QTableWidget;

class PlayerWindow : public QWidget {
    Q_OBJECT

public:
    explicit PlayerWindow(AudioPlayer &player, QWidget *parent = nullptr);

    QTabBar *AdvTabSet1 = nullptr;
    QLabel *lblKorvanelName = nullptr;
    QTableWidget *AdvStringGrid1 = nullptr;
    QLabel *lblPeriodRange = nullptr;
    QLabel *lblLstFiles = nullptr;
    QComboBox *lstFiles = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblStart = nullptr;
    QLabel *lblEnd = nullptr;
    QLabel *lblDuration = nullptr;
    QLabel *lblPos = nullptr;
    QSlider *ProgressBar1 = nullptr;
    QPushButton *btnPlay = nullptr, *btnPause = nullptr, *btnStop = nullptr, *btnPrev = nullptr,
                *btnBack = nullptr, *btnStep = nullptr, *btnNext = nullptr;

signals:
    // The operator closed the window (it is hidden, not destroyed).
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildGrid();
    QWidget *buildMediaPanel();
    QWidget *buildTransportBar();
    void connectSlider();
    void render();
    void renderGrid();
    void renderList();
    void renderMedia();
    void setColumnWidths();

    AudioPlayer &m_player;
    AudioPlayerView m_shown;
    bool m_gridShown = false;
    bool m_rendering = false;
};
