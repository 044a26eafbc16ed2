// The drives window's logic: which drives are listed and how, the limit editors, the space a
// recording needs, and the limits handed back to the recorder on close.
#include "AppFixture.h"
#include "app/DrivesWindowState.h"
#include "common/DateTime.h"
#include "storage/DriveLimits.h"
#include "storage/DrivesGrid.h"
#include "storage/MountInfoVolumeTable.h"

#include <QDir>

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
constexpr qint64 GiB = qint64(1) << 30;

struct LocaleGuard {
    explicit LocaleGuard(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

Volume volume(const QString &mountPoint, const QString &fsType, int code, const QString &type, bool ready,
              qint64 total, qint64 free)
{
    return {mountPoint, fsType, QStringLiteral("/dev/x"), code, type, ready, total, free};
}

// A station's mounts: disks, a removable one, a network one, a CD with and without a disc, and
// what a station never records to.
QList<Volume> stationMounts()
{
    return {
        volume("/", "ext4", 3, "Hard Disk", true, 100 * GiB, 50 * GiB),
        volume("/mnt/nas", "nfs4", 4, "Remote Drive", true, 1000 * GiB, 101 * GiB),   // 89.9 %
        volume("/media/usb", "vfat", 2, "Removable Drive", true, 10 * GiB, 1 * GiB),   // 90.0 %
        volume("/media/cdrom", "iso9660", 5, "CD-ROM", true, GiB / 2, 0),
        volume("/media/cdrom1", "iso9660", 5, "CD-ROM", false, 0, 0),                 // no disc
        volume("/mnt/stale", "cifs", 4, "Remote Drive", false, 0, 0),                 // not answering
        volume("/mnt/empty", "ext4", 3, "Hard Disk", true, 0, 0),                     // no size
        volume("/mnt/odd", "ext4", 3, "Hard Disk", true, GiB, 2 * GiB),               // figures that cannot be
        volume("/dev/shm", "tmpfs", 6, "RAM-Disk", true, GiB, GiB),
        volume("/snap/core/1", "squashfs", 3, "Hard Disk", true, GiB, 0),
    };
}

struct Drives : ::testing::Test {
    Drives()
    {
        f.app->paths().setPaths();
        f.volumes.entries = stationMounts();
        DriveLowLimits &limits = f.app->driveLimits();
        limits["/"] = {true, 100};
        limits["/media/usb"] = {false, 250};
        f.firstRecorder().settings.OutputDir = QStringLiteral("/media/usb/Audio");
    }
    DrivesWindowState &drives() { return f.app->drives(); }
    const DriveRowView &row(const QString &drive)
    {
        for (const DriveRowView &r : drives().view().drives)
            if (r.drive == drive)
                return r;
        static const DriveRowView none;
        ADD_FAILURE() << "no row for " << drive.toStdString();
        return none;
    }
    int rowIndex(const QString &drive)
    {
        const QList<DriveRowView> &rows = drives().view().drives;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].drive == drive)
                return i;
        return -1;
    }

    LocaleGuard locale{"C"};
    AppFixture f;
};
}

// Catches a path matched to a mount point that only shares its first letters, a shorter mount
// preferred to a deeper one, and a path on no mount reading or writing some other drive's entry.
TEST(DriveLimits, APathNamesTheDeepestMountThatHoldsIt)
{
    FakeVolumeTable volumes;
    volumes.entries = {volume("/", "ext4", 3, "Hard Disk", true, GiB, GiB),
                       volume("/media/usb", "vfat", 2, "Removable Drive", true, GiB, GiB)};
    DriveLowLimits table{{"/", {true, 100}}, {"/media/usb", {true, 500}}};
    DriveLimits limits(table, volumes);
    EXPECT_EQ(limits.lowLimitValue("/media/usb/Audio/2024"), 500);
    EXPECT_EQ(limits.lowLimitValue("/media/usb"), 500);
    EXPECT_EQ(limits.lowLimitValue("/media/usb2/Audio"), 100);
    limits.setLowLimitEnabled("/media/usb/Audio", false);
    EXPECT_FALSE(table["/media/usb"].LowLimit);
    EXPECT_TRUE(table["/"].LowLimit);

    volumes.entries.removeFirst();   // no mount holds /home any more
    EXPECT_FALSE(limits.lowLimitEnabled("/home/radio"));
    EXPECT_EQ(limits.lowLimitValue("/home/radio"), 0);
    limits.setLowLimitEnabled("/home/radio", false);
    limits.setLowLimitValue("/home/radio", 7);
    EXPECT_EQ(table.size(), 2);
    EXPECT_TRUE(table["/"].LowLimit);
    EXPECT_EQ(table["/"].LowLimitValue, 100);
}

// Catches a drive that is not ready, has no size or cannot be right being listed, a CD-ROM shown
// with sizes or a limit, RAM disks and system images listed, rows out of mount point order, a
// fill rate with the wrong colour at 89.9 / 90 %, and limit columns that ignore the table.
TEST_F(Drives, RowsOfAStationsMounts)
{
    drives().open();
    QStringList listed;
    for (const DriveRowView &r : drives().view().drives)
        listed << r.drive;
    EXPECT_EQ(listed, (QStringList{"/", "/media/cdrom", "/media/usb", "/mnt/nas"}));

    const auto columns = [&](const QString &drive) {
        const DriveRowView &r = row(drive);
        return QStringList{r.name, r.type, r.usable, r.total, r.free, r.fillRate, r.limit, r.limitValue};
    };
    EXPECT_EQ(columns("/"), (QStringList{"/ [Non lu]", "Hard Disk", "Oui", "100.0 GO", "50.0 GO", "50.0 %", "Oui", "100"}));
    EXPECT_EQ(columns("/mnt/nas"),
              (QStringList{"/mnt/nas [Non lu]", "Remote Drive", "Oui", "1000.0 GO", "101.0 GO", "89.9 %", "Non", "-"}));
    EXPECT_EQ(columns("/media/usb"),
              (QStringList{"/media/usb [Non lu]", "Removable Drive", "Oui", "10.0 GO", "1.0 GO", "90.0 %", "Non", "-"}));
    EXPECT_EQ(columns("/media/cdrom"), (QStringList{"/media/cdrom [Non lu]", "CD-ROM", "Non", "-", "-", "-", "-", "-"}));

    EXPECT_EQ(row("/").fillPie, 50);
    EXPECT_EQ(row("/mnt/nas").fillPie, 89);
    EXPECT_EQ(row("/mnt/nas").fillColour, Colors::Green);
    EXPECT_EQ(row("/media/usb").fillPie, 90);
    EXPECT_EQ(row("/media/usb").fillColour, Colors::Red);
    EXPECT_EQ(row("/media/cdrom").fillPie, -1);
    EXPECT_FALSE(row("/media/cdrom").limitEditable);

    LocaleGuard french("fr_FR");
    drives().refreshDrives();
    EXPECT_EQ(row("/mnt/nas").total, "1000,0 GO");
    EXPECT_EQ(row("/mnt/nas").fillRate, "89,9 %");
}

// Catches the drive of a recorder's folder hidden because of its kind: an operator recording to
// a RAM disk must still see and set its limit.
TEST_F(Drives, TheDriveOfADestinationFolderIsAlwaysListed)
{
    f.firstRecorder().settings.OutputDir = QStringLiteral("/dev/shm/Audio");
    drives().open();
    EXPECT_EQ(row("/dev/shm").type, "RAM-Disk");
    EXPECT_EQ(rowIndex("/snap/core/1"), -1);
}

// Catches "Non" that forgets the value, "Oui" that does not show it again, a choice compared
// without regard to case, a non-integer or unstorable limit that changes the table, and editors
// acting on a drive without a usable limit.
TEST_F(Drives, LimitEditorsFollowTheirRules)
{
    drives().open();
    const int root = rowIndex("/");
    drives().setLowLimit(root, "Non");
    EXPECT_EQ(row("/").limit, "Non");
    EXPECT_EQ(row("/").limitValue, "-");
    EXPECT_FALSE(f.app->driveLimits()["/"].LowLimit);
    drives().setLowLimitValue(root, "300");   // no value is typed while the limit is off
    drives().setLowLimit(root, "oui");
    EXPECT_EQ(row("/").limit, "Oui");
    EXPECT_EQ(row("/").limitValue, "100");

    for (const char *ignored : {"abc", "", "   ", "12.5", "-5", "1e3", "0x10", "3000000000"}) {
        drives().setLowLimitValue(root, QString::fromLatin1(ignored));
        EXPECT_EQ(f.app->driveLimits()["/"].LowLimitValue, 100) << ignored;
        EXPECT_EQ(row("/").limitValue, "100") << ignored;
    }
    drives().setLowLimitValue(root, " 500 ");
    EXPECT_EQ(f.app->driveLimits()["/"].LowLimitValue, 500);
    EXPECT_EQ(row("/").limitValue, "500");

    // A drive that had no entry gets one, off with 0 until the operator types a value.
    const int nas = rowIndex("/mnt/nas");
    drives().setLowLimit(nas, "Oui");
    EXPECT_EQ(row("/mnt/nas").limitValue, "0");
    drives().setLowLimitValue(nas, "2048");
    EXPECT_EQ(f.app->driveLimits()["/mnt/nas"].LowLimitValue, 2048);

    const qsizetype entries = f.app->driveLimits().size();
    drives().setLowLimit(rowIndex("/media/cdrom"), "Oui");
    drives().setLowLimit(99, "Oui");
    drives().setLowLimitValue(-1, "10");
    EXPECT_EQ(f.app->driveLimits().size(), entries);
    EXPECT_EQ(row("/media/cdrom").limit, "-");
}

namespace {
DatedSlot datedSlot(const QDate &day, const QTime &start, const QTime &end)
{
    const auto timeOfDay = [](const QTime &t) { return t.msecsSinceStartOfDay() / 86400000.0; };
    return {toDayNumberTime(QDateTime(day, QTime(0, 0))), timeOfDay(start), timeOfDay(end)};
}

struct ProgrammeCase {
    const char *what;
    std::function<void(RecorderSettings &)> programme;   // on every row full
    QString figure;                                      // MP3 at 128 Kbps
};

// The clock: Tuesday 05/03/2024 14:07; the next 31 days run to Thursday 04/04, five Tuesdays.
const QDate kToday(2024, 3, 5);

const ProgrammeCase kProgrammes[] = {
    {"daily, 12 hours", [](RecorderSettings &k) {
         k.ProgType = 0;
         std::fill(k.ProgList[0].begin() + 12, k.ProgList[0].end(), false);
     }, "20.43 GO (372h)"},
    {"weekly, 8 hours on Mondays and 1 on Tuesdays", [](RecorderSettings &k) {
         k.ProgType = 1;
         for (int day = 1; day <= 7; ++day)
             k.ProgList[day].fill(false);
         std::fill(k.ProgList[1].begin() + 8, k.ProgList[1].begin() + 16, true);
         k.ProgList[2][9] = true;
     }, "2.03 GO (37h)"},
    {"dated, 7 hours in the next 31 days", [](RecorderSettings &k) {
         k.ProgType = 2;
         k.ProgListAdvanced = DatedSlots{};
         k.ProgListAdvanced[0] = datedSlot(kToday, QTime(14, 0), QTime(16, 0));
         k.ProgListAdvanced[1] = datedSlot(kToday, QTime(15, 0), QTime(17, 0));      // hour 15 once
         k.ProgListAdvanced[2] = datedSlot(kToday.addDays(30), QTime(10, 0), QTime(12, 30));
         k.ProgListAdvanced[4] = datedSlot(kToday.addDays(31), QTime(8, 0), QTime(9, 0));   // beyond
         k.ProgListAdvanced[5] = datedSlot(kToday.addDays(-1), QTime(8, 0), QTime(9, 0));   // past
         k.ProgListAdvanced[6] = datedSlot(kToday.addDays(1), QTime(22, 0), QTime(0, 0));   // to midnight: 22h, 23h
     }, "393.75 MO (7h)"},
    {"of an unknown kind", [](RecorderSettings &k) { k.ProgType = 3; }, "0 Octets (0h)"},
};
}

// Catches a programme figure that counts the daily row whatever the kind, weekdays counted over
// the wrong 31 days, or dated slots outside them or twice over the same hour.
TEST_F(Drives, ProgrammeFigureCountsTheHoursOfTheProgrammeInForce)
{
    Recorder &k = f.firstRecorder();
    for (const ProgrammeCase &c : kProgrammes) {
        for (HourRow &row : k.settings.ProgList)
            row.fill(true);
        c.programme(k.settings);
        drives().open();
        EXPECT_EQ(drives().view().required.value(0).programme, c.figure) << c.what;
    }
}

// Catches a wrong rate read from the parameter text, a day, month or programme multiplier off,
// a daily programme that counts other rows than the daily one, and a format without parameters
// that keeps the figures of the format chosen before.
TEST_F(Drives, RequiredSpaceForFormatsAndProgrammes)
{
    Recorder &k = f.firstRecorder();
    k.settings.ProgList[0].fill(false);
    for (int hour = 8; hour < 20; ++hour)
        k.settings.ProgList[0][hour] = true;
    k.settings.ProgList[3].fill(true);   // a weekday row is not the daily programme
    k.settings.ProgType = 0;
    drives().open();
    const auto figures = [&] {
        const ReqDiskSpaceRowView &r = drives().view().required.value(0);
        return QStringList{r.format, r.params, r.hour, r.day, r.month, r.programme};
    };
    ASSERT_EQ(drives().view().required.size(), 1);
    EXPECT_EQ(drives().view().required[0].recorder, "1");
    EXPECT_EQ(figures(), (QStringList{"MP3", "128 Kbps", "56.25 MO", "1.32 GO", "40.87 GO", "20.43 GO (372h)"}));

    drives().chooseFormat(k, "WAV");
    EXPECT_EQ(figures(), (QStringList{"WAV", "8000 Hz", "109.86 MO", "2.57 GO", "79.82 GO", "39.91 GO (372h)"}));
    k.settings.ProgList[0].fill(true);
    drives().chooseParams(k, "44100 Hz");
    EXPECT_EQ(figures(), (QStringList{"WAV", "44100 Hz", "605.62 MO", "14.19 GO", "440.02 GO", "440.02 GO (744h)"}));
    k.settings.ProgList[0].fill(false);
    drives().chooseFormat(k, "MP3");
    EXPECT_EQ(figures(), (QStringList{"MP3", "8 Kbps", "3.52 MO", "84.38 MO", "2.55 GO", "0 Octets (0h)"}));

    const QString none = DrivesWindowState::kNotComputed;
    for (const char *format : {"OGG", "WMA", "FLAC"}) {
        drives().chooseFormat(k, QString::fromLatin1(format));
        EXPECT_EQ(figures(), (QStringList{format, "", none, none, none, none})) << format;
    }
    EXPECT_EQ(DrivesWindowState::paramChoices("WAV").size(), 4);
    EXPECT_EQ(DrivesWindowState::paramChoices("MP3").size(), 18);
    EXPECT_EQ(DrivesWindowState::formatChoices().size(), 9);
}

// Catches a limit set in the window that never reaches the recorder, a recorder given the limit
// of another drive than its folder's, and a placement not kept (or kept without a writable file).
TEST_F(Drives, CloseHandsTheFolderDrivesLimitToTheRecorder)
{
    drives().open();
    drives().setLowLimit(rowIndex("/media/usb"), "Oui");
    drives().setLowLimitValue(rowIndex("/media/usb"), "500");
    drives().setLowLimit(rowIndex("/"), "Non");
    Recorder &k = f.firstRecorder();
    EXPECT_FALSE(k.run.FreeDiskSpaceLowLimit);   // nothing reaches the recorder before the close

    WindowPlacement placement;
    placement.rect = QRect(40, 50, 700, 400);
    f.app->userPrefs().IniWritable = false;
    drives().close(placement);
    EXPECT_TRUE(k.run.FreeDiskSpaceLowLimit);
    EXPECT_EQ(k.run.FreeDiskSpaceLowLimitValue, 500);
    EXPECT_FALSE(drives().placement().saved);

    f.app->userPrefs().IniWritable = true;
    k.settings.OutputDir = QStringLiteral("/home/radio/Audio");   // on "/", whose limit is now off
    drives().close(placement);
    EXPECT_FALSE(k.run.FreeDiskSpaceLowLimit);
    EXPECT_EQ(k.run.FreeDiskSpaceLowLimitValue, 100);
    EXPECT_TRUE(drives().placement().saved);
    EXPECT_EQ(drives().placement().rect, placement.rect);
}

// Catches a window that cannot list this machine's own mounts: the drive of a real folder is a
// row with its figures, and every row is a drive with a size.
TEST_F(Drives, ListsThisMachinesDrives)
{
    MountInfoVolumeTable mounts;
    DrivesWindowState state({f.app->recorders(), f.app->driveLimits(), mounts, f.app->prefs(), f.app->paths(),
                             f.app->presenter(), f.app->programmes()});
    f.firstRecorder().settings.OutputDir = QDir::tempPath();
    state.refreshDrives();
    const std::optional<Volume> temp = mounts.volumeOf(QDir::tempPath());
    ASSERT_TRUE(temp.has_value());
    bool found = false;
    for (const DriveRowView &r : state.view().drives) {
        EXPECT_FALSE(r.type.isEmpty()) << r.drive.toStdString();
        found = found || (r.drive == temp->mountPoint && r.fillPie >= 0 && r.total.endsWith(" GO"));
    }
    EXPECT_TRUE(found) << temp->mountPoint.toStdString();
}
