// The drives window under the offscreen platform: what it renders from the core's state, the
// operator's edits reaching the core through the grids' editors, its placement and its action.
#include "AppFixture.h"
#include "app/DrivesWindowState.h"
#include "prefs/UserPrefsStore.h"
#include "program/GuiShell.h"
#include "ui/DrivesWindow.h"
#include "ui/MainActions.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
constexpr qint64 GiB = qint64(1) << 30;
enum { ColFill = 5, ColLimit = 6, ColLimitValue = 7, ColFormat = 1, ColParams = 2, ColHour = 3 };

struct WindowFixture {
    WindowFixture()
    {
        QLocale::setDefault(QLocale::c());
        f.app->paths().setPaths();
        f.app->userPrefs().IniWritable = true;
        f.volumes.entries = {
            {"/", "ext4", "/dev/nvme0n1p2", 3, "Hard Disk", true, 234 * GiB, 97 * GiB},
            {"/home", "ext4", "/dev/nvme0n1p3", 3, "Hard Disk", true, 915 * GiB, 64 * GiB},
            {"/media/radio/ARCHIVES", "exfat", "/dev/sdb1", 2, "Removable Drive", true, 1863 * GiB, 1121 * GiB},
            {"/media/cdrom", "iso9660", "/dev/sr0", 5, "CD-ROM", true, GiB / 2, 0},
            {"/mnt/nas-antenne", "nfs4", "nas:/antenne", 4, "Remote Drive", true, 3725 * GiB, 2410 * GiB},
            {"/run", "tmpfs", "tmpfs", 6, "RAM-Disk", true, GiB, GiB},
        };
        DriveLowLimits &limits = f.app->driveLimits();
        limits["/"] = {true, 100};
        limits["/home"] = {true, 100};
        limits["/media/radio/ARCHIVES"] = {false, 250};
        limits["/mnt/nas-antenne"] = {true, 2048};
        Recorder &k = f.firstRecorder();
        k.settings.OutputDir = QStringLiteral("/media/radio/ARCHIVES/Audio");
        k.settings.ProgList[0].fill(true);
    }
    ~WindowFixture() { QLocale::setDefault(QLocale::c()); }

    int rowOf(const QString &drive) const
    {
        const QList<DriveRowView> &rows = f.app->drives().view().drives;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].drive == drive)
                return i;
        return -1;
    }

    AppFixture f;
};

// Opens the cell's editor as the operator does: moving onto an editable cell opens it.
QWidget *openEditor(QTableWidget *grid, int row, int column)
{
    grid->setCurrentCell(row, column);
    return grid->indexWidget(grid->model()->index(row, column));
}

QString cellText(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// How many pixels of `colour` the cell shows.
int pixelsOf(QTableWidget *grid, int row, int column, const QColor &colour)
{
    const QRect cell = grid->visualItemRect(grid->item(row, column));
    const QImage image = grid->viewport()->grab(cell).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}
}

// Catches cells that differ from the core's rows, headers out of place, and a fill pie missing,
// drawn for a CD-ROM, or in the wrong colour.
TEST(DrivesWindow, RendersTheDrivesAndTheirFillPies)
{
    WindowFixture w;
    DrivesWindow window(w.f.app->drives());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.lblHeader->text(), DrivesWindowState::kHeader);
    EXPECT_EQ(window.lblReqCaption->text(), DrivesWindowState::kReqCaption);
    QStringList header;
    for (int c = 0; c < window.lstDrives->columnCount(); ++c)
        header << window.lstDrives->horizontalHeaderItem(c)->text();
    EXPECT_EQ(header, DrivesGrid::header());

    const QList<DriveRowView> &rows = w.f.app->drives().view().drives;
    ASSERT_EQ(window.lstDrives->rowCount(), 5);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList expected{rows[r].name,  rows[r].type,     rows[r].usable, rows[r].total,
                                   rows[r].free,  rows[r].fillRate, rows[r].limit,  rows[r].limitValue};
        for (int c = 0; c < expected.size(); ++c)
            EXPECT_EQ(cellText(window.lstDrives, r, c), expected[c]) << r << "," << c;
    }
    const QColor green(0x00, 0x80, 0x00), red(0xFF, 0x00, 0x00);
    const int home = w.rowOf("/home"), nas = w.rowOf("/mnt/nas-antenne"), cd = w.rowOf("/media/cdrom");
    EXPECT_EQ(cellText(window.lstDrives, home, ColFill), "93.0 %");
    EXPECT_GT(pixelsOf(window.lstDrives, home, ColFill, red), 20);
    EXPECT_EQ(pixelsOf(window.lstDrives, home, ColFill, green), 0);
    EXPECT_GT(pixelsOf(window.lstDrives, nas, ColFill, green), 10);
    EXPECT_EQ(pixelsOf(window.lstDrives, cd, ColFill, green) + pixelsOf(window.lstDrives, cd, ColFill, red), 0);
    EXPECT_EQ(cellText(window.lstReqDiskSpace, 0, ColHour), "56.25 MO");
}

// Catches editors that write into the grid instead of the core, a limit that is not shown again
// when switched back on, a typed value lost, and a format choice that leaves the old parameters.
TEST(DrivesWindow, EditorsReachTheCore)
{
    WindowFixture w;
    DrivesWindow window(w.f.app->drives());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int usb = w.rowOf("/media/radio/ARCHIVES");
    EXPECT_FALSE(window.lstDrives->item(usb, ColLimitValue)->flags() & Qt::ItemIsEditable);

    auto *limit = qobject_cast<QComboBox *>(openEditor(window.lstDrives, usb, ColLimit));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->currentText(), "Non");
    QTest::keyClick(limit, Qt::Key_Down);
    EXPECT_TRUE(w.f.app->driveLimits()["/media/radio/ARCHIVES"].LowLimit);
    EXPECT_EQ(cellText(window.lstDrives, usb, ColLimit), "Oui");
    EXPECT_EQ(cellText(window.lstDrives, usb, ColLimitValue), "250");

    auto *value = qobject_cast<QLineEdit *>(openEditor(window.lstDrives, usb, ColLimitValue));
    ASSERT_NE(value, nullptr);
    QTest::keyClicks(value, "abc750");   // the editor takes digits only
    QTest::keyClick(value, Qt::Key_Return);
    QApplication::processEvents();   // the grid commits a typed value once the key is handled
    EXPECT_EQ(w.f.app->driveLimits()["/media/radio/ARCHIVES"].LowLimitValue, 750);
    EXPECT_EQ(cellText(window.lstDrives, usb, ColLimitValue), "750");

    auto *format = qobject_cast<QComboBox *>(openEditor(window.lstReqDiskSpace, 0, ColFormat));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->count(), 9);
    EXPECT_EQ(format->currentText(), "MP3");
    QTest::keyClick(format, Qt::Key_Up);
    EXPECT_EQ(cellText(window.lstReqDiskSpace, 0, ColFormat), "WAV");
    EXPECT_EQ(cellText(window.lstReqDiskSpace, 0, ColParams), "8000 Hz");
    EXPECT_EQ(cellText(window.lstReqDiskSpace, 0, ColHour), "109.86 MO");
    auto *params = qobject_cast<QComboBox *>(openEditor(window.lstReqDiskSpace, 0, ColParams));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->count(), 4);
}

// Catches a close (by the window's button or by Escape) that does not hand the limit to the
// recorder, or hands it twice, and a placement not kept for the next opening.
TEST(DrivesWindow, CloseHandsTheLimitAndKeepsThePlacement)
{
    WindowFixture w;
    Recorder &k = w.f.firstRecorder();
    {
        DrivesWindow window(w.f.app->drives());
        window.setGeometry(QRect(60, 70, 720, 380));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        w.f.app->drives().setLowLimit(w.rowOf("/media/radio/ARCHIVES"), "Oui");
        EXPECT_FALSE(k.run.FreeDiskSpaceLowLimit);
        window.close();
        EXPECT_TRUE(k.run.FreeDiskSpaceLowLimit);
        EXPECT_EQ(k.run.FreeDiskSpaceLowLimitValue, 250);
    }
    DrivesWindow again(w.f.app->drives());
    EXPECT_EQ(again.geometry(), QRect(60, 70, 720, 380));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    k.run.FreeDiskSpaceLowLimit = false;
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(k.run.FreeDiskSpaceLowLimit);
}

// Catches a saved placement from a larger screen that opens the window partly off this one, or
// larger than it, and a placement rewritten by a close when the operator did not move the window.
TEST(DrivesWindow, SavedPlacementOpensInsideTheScreenAndStaysSaved)
{
    WindowFixture w;
    UserPrefsStore &prefs = w.f.app->prefs();
    const QString ini = w.f.app->paths().IniFileName;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect offScreen(area.right() - 100, area.bottom() - 50, area.width() + 200, 380);
    WindowPlacement saved;
    saved.rect = offScreen;
    prefs.writePlacement(ini, QStringLiteral("fmDrives"), saved);
    {
        DrivesWindow window(w.f.app->drives());
        EXPECT_TRUE(area.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
        EXPECT_EQ(window.height(), 380);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.close();
    }
    EXPECT_EQ(prefs.readPlacement(ini, QStringLiteral("fmDrives")).rect, offScreen);
    {
        DrivesWindow window(w.f.app->drives());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(area.topLeft() + QPoint(10, 20), QSize(720, 380)));
        window.close();
    }
    EXPECT_EQ(prefs.readPlacement(ini, QStringLiteral("fmDrives")).rect, QRect(area.topLeft() + QPoint(10, 20), QSize(720, 380)));
}

// Catches the main window's "Lecteurs..." action left disabled or opening no modal drives window.
TEST(DrivesWindow, MainWindowActionOpensItModally)
{
    WindowFixture w;
    w.f.app->lifecycle().createRecorders();
    MainWindow main(GuiShell::partsOf(*w.f.app));
    main.show();
    QAction *action = main.actions().action(QStringLiteral("ActDrives"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    bool modal = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *drives = qobject_cast<DrivesWindow *>(top); drives && drives->isVisible()) {
                modal = drives->isModal() && QApplication::activeModalWidget() == drives;
                drives->close();
            }
    });
    action->trigger();
    EXPECT_TRUE(modal);
}

// Takes the picture of the window (docs/drives-window.png).
TEST(DrivesWindow, Screenshot)
{
    WindowFixture w;
    DrivesWindow window(w.f.app->drives());
    window.resize(900, 330);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("KORVANEL_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/drives-window.png");
    EXPECT_TRUE(shot.save(out));
    if (qEnvironmentVariableIsSet("KORVANEL_UPDATE_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/docs/drives-window.png")));
    }
}
