// The player window under the offscreen platform: what it renders of the browser's state, the
// operator's events reaching the browser, closing that only hides, and its picture with marks
// (docs/player-window.png when KORVANEL_UPDATE_SCREENSHOT is set).
#include "PlayerTestSupport.h"
#include "ui/PlayerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QColor rgb(Rgb c) { return QColor::fromRgb(QRgb(0xFF000000u | c)); }

struct WindowFixture {
    WindowFixture()
    {
        for (const char *name : {"Korvanel01_{0}_14h-15h.mp3", "Korvanel01_{0}_14h20m00s-14h45m00s.mp3",
                                 "Korvanel01_{1}_08h-09h.mp3", "2024/Korvanel01_{3}_23h-24h.wav"})
            f.write(name);
        window = std::make_unique<PlayerWindow>(f.player());
        window->show();
        f.player().searchFiles(true);
    }
    void click(int row, int col)
    {
        QTableWidget *grid = window->AdvStringGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, col)).center());
    }

    PlayerFixture f;
    std::unique_ptr<PlayerWindow> window;
};
} // namespace

// Catches a grid that does not show the marks and their colours, a selection not lit in the
// headers, a click that does not reach the browser, and a list out of step with the view.
TEST(PlayerWindow, RendersTheGridAndForwardsClicks)
{
    WindowFixture w;
    QTableWidget *grid = w.window->AdvStringGrid1;
    EXPECT_EQ(w.window->windowTitle(), "Enregistrements audio effectués");
    EXPECT_EQ(grid->item(1, 15)->text(), "||");
    EXPECT_EQ(grid->item(1, 15)->background().color(), rgb(Colors::Lime));
    EXPECT_EQ(grid->item(1, 14)->background().color(), rgb(Colors::Black));
    EXPECT_EQ(grid->item(0, 15)->text(), "14h");
    EXPECT_EQ(grid->item(1, 0)->text(), w.f.today.toString("dd/MM/yyyy"));
    EXPECT_EQ(w.window->lstFiles->count(), 4);

    w.click(1, 15);
    EXPECT_EQ(w.f.player().view().selectedColumn, 15);
    EXPECT_EQ(grid->item(0, 15)->foreground().color(), rgb(Colors::Yellow));
    EXPECT_EQ(grid->item(1, 0)->foreground().color(), rgb(Colors::Yellow));
    EXPECT_EQ(grid->item(0, 1)->background().color(), rgb(PlayerGrid::kButtonFace));
    EXPECT_TRUE(w.window->lblPeriodRange->text().contains("<b>2</b> fichiers audio localisés"));
    EXPECT_EQ(w.window->lstFiles->count(), 2);
    EXPECT_EQ(w.window->lblLstFiles->text(), " - Fichiers de la tranche horaire 14h-15h :");

    w.window->lstFiles->setCurrentIndex(1);
    EXPECT_EQ(w.f.player().view().fileIndex, 1);
    EXPECT_EQ(w.f.playback.opened().last(), "open:" + w.f.player().filePaths()[1]);
}

// Catches transport buttons and labels out of step with the transport, a slider release that does
// not seek, and column widths that ignore the grid's width or leave the last hours outside it.
TEST(PlayerWindow, TransportAndSlider)
{
    WindowFixture w;
    EXPECT_TRUE(w.window->btnPlay->isEnabled());
    EXPECT_FALSE(w.window->btnBack->isEnabled());
    w.window->btnPlay->click();
    EXPECT_EQ(w.f.playback.calls.last(), "play");
    EXPECT_EQ(w.window->ProgressBar1->maximum(), 3600000);
    emit w.window->ProgressBar1->sliderPressed();
    w.window->ProgressBar1->setValue(1800000);
    emit w.window->ProgressBar1->sliderReleased();
    EXPECT_TRUE(w.f.playback.calls.contains("seek:1800000"));

    QTableWidget *grid = w.window->AdvStringGrid1;
    for (int width : {760, 720, 1000}) {
        w.window->resize(width, 600);
        QApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(0), 72);
        EXPECT_EQ(grid->columnWidth(5), (grid->viewport()->width() - 72) / 24);
        const int lastRight = grid->columnViewportPosition(24) + grid->columnWidth(24);
        EXPECT_LE(lastRight, grid->viewport()->width()) << "window " << width;
        EXPECT_GE(lastRight, grid->viewport()->width() - 24) << "window " << width;
    }
}

// Catches a close that destroys the window or does not announce itself (its placement is saved then).
TEST(PlayerWindow, CloseOnlyHides)
{
    WindowFixture w;
    QSignalSpy closing(w.window.get(), &PlayerWindow::closing);
    w.window->close();
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(closing.count(), 1);
    w.f.player().searchFiles(true);   // still there, still rendering
    EXPECT_EQ(w.window->lstFiles->count(), 4);
}

// Takes the picture of the window with a lit grid and a file playing.
TEST(PlayerWindow, ScreenshotWithMarks)
{
    WindowFixture w;
    for (int back = 0; back < 9; ++back)
        for (int hour : {6, 7, 8, 9, 12, 13, 17, 18})
            w.f.write(QString("Korvanel01_{%1}_%2h-%3h.mp3").arg(back).arg(hour, 2, 10, QChar('0')).arg(hour + 1, 2, 10, QChar('0')));
    w.f.app->userPrefs().KorvanelNameShowName = true;
    w.f.firstRecorder().settings.Name = "Studio A";
    w.window->resize(76 + 24 * 30 + 20, 700);
    w.f.player().searchFiles(true);
    w.click(1, 15);
    w.f.playback.length = 1500000;
    w.f.player().selectFile(0);
    w.f.playback.position = 754000;
    w.f.player().transport().timerTick();
    QApplication::processEvents();
    const QImage shot = w.window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("KORVANEL_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/player-window.png");
    EXPECT_TRUE(shot.save(out));
    if (qEnvironmentVariableIsSet("KORVANEL_UPDATE_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/docs/player-window.png")));
    }
}
