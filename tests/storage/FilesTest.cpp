// The file, folder and drive helpers: size texts, folder creation, file times and the drives seen
// through the volume table.
#include "FakeVolumeTable.h"
#include "storage/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct SizeCase {
    double bytes;
    const char *c;
    const char *fr;
};

class SizeToText : public testing::TestWithParam<SizeCase> {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};
} // namespace

// Catches a unit chosen on the wrong side of a boundary, a decimal point that ignores the locale
// and a thousands separator slipped into the number.
TEST_P(SizeToText, FollowsTheUnitBoundariesAndTheLocale)
{
    const SizeCase c = GetParam();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Files::sizeToText(c.bytes), QString::fromUtf8(c.c));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(Files::sizeToText(c.bytes), QString::fromUtf8(c.fr));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, SizeToText,
                         testing::Values(SizeCase{0, "0 Octets", "0 Octets"},
                                         SizeCase{1024, "1024 Octets", "1024 Octets"},
                                         SizeCase{1025, "1.001 KO", "1,001 KO"},
                                         SizeCase{1048576, "1024.000 KO", "1024,000 KO"},
                                         SizeCase{1048577, "1.00 MO", "1,00 MO"},
                                         SizeCase{1073741824, "1024.00 MO", "1024,00 MO"},
                                         SizeCase{1073741825, "1.00 GO", "1,00 GO"},
                                         SizeCase{5497558138880.0, "5120.00 GO", "5120,00 GO"},
                                         SizeCase{-1, "-0.00 GO", "-0,00 GO"}));

// Catches a doubled or missing separator at the end of a folder.
TEST(Files, IncludeBackslashAddsOneSeparatorOnly)
{
    EXPECT_EQ(Files::withTrailingSlash(""), "");
    EXPECT_EQ(Files::withTrailingSlash("/data/rec"), "/data/rec/");
    EXPECT_EQ(Files::withTrailingSlash("/data/rec/"), "/data/rec/");
}

// Catches a folder chain that stops half-way, a single-level creation that invents parents, and a
// check that creates when it was asked not to.
TEST(Files, CreatesFoldersLevelByLevel)
{
    QTemporaryDir dir;
    const QString deep = dir.path() + "/a/b/c";
    EXPECT_FALSE(Files::createDir(deep));
    Files::checkDir(deep, false);
    EXPECT_FALSE(QFileInfo(deep).isDir());
    Files::checkDir(deep, true);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(Files::forceDirs(dir.path() + "/x/y/"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/x/y").isDir());
    EXPECT_TRUE(Files::createDir("/"));
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Files::forceDirs(dir.path() + "/file/sub"));
}

// Catches a copy that refuses to replace its target, a move that does replace one, and a delete
// that reports success for a missing file.
TEST(Files, CopyReplacesMoveNeverDoes)
{
    QTemporaryDir dir;
    const auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString a = dir.path() + "/a", b = dir.path() + "/b";
    write(a, "first");
    write(b, "second");
    EXPECT_FALSE(Files::moveFile(a, b));
    EXPECT_EQ(read(b), "second");
    EXPECT_TRUE(Files::copyFile(a, b));
    EXPECT_EQ(read(b), "first");
    EXPECT_TRUE(Files::deleteFile(b));
    EXPECT_FALSE(Files::deleteFile(b));
    EXPECT_TRUE(Files::moveFile(a, b));
    EXPECT_EQ(read(b), "first");
    EXPECT_FALSE(QFileInfo::exists(a));
}

// Catches file times read as UTC or from the wrong field, and a missing file that keeps stale times.
TEST(Files, ReadsFileTimesInLocalTime)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/f";
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    DayNumberTime created = 0, written = 0, accessed = 0;
    ASSERT_TRUE(Files::fileTimes(path, created, written, accessed));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    for (DayNumberTime t : {created, written, accessed}) {
        EXPECT_GE(toQDateTime(t), before);
        EXPECT_LE(toQDateTime(t), after);
    }
    EXPECT_EQ(Files::fileCreationMonth(path), QDate::currentDate().month());
    EXPECT_FALSE(Files::fileTimes(dir.path() + "/missing", created, written, accessed));
    EXPECT_EQ(created, 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(accessed, 0);
}

// Catches a drive's type taken from the wrong mount, an unready drive reported as usable, and
// space figures that do not follow the filesystem that holds the path.
TEST(Files, DrivesAreTheMountsThatHoldAPath)
{
    QTemporaryDir dir;
    FakeVolumeTable volumes;
    volumes.entries = {{"/", "ext4", "/dev/sda1", 3, "Hard Disk", true, 1000, 400},
                       {dir.path(), "iso9660", "/dev/sr0", 5, "CD-ROM", true, 700, 0},
                       {dir.path() + "/net", "nfs", "srv:/x", 4, "Remote Drive", false, 0, 0}};
    QDir().mkpath(dir.path() + "/net");
    Files files(volumes);
    QString type = "unchanged", label = "unchanged", text = "unchanged";

    EXPECT_EQ(files.driveType(dir.path() + "/sub/folder", text), 5);
    EXPECT_EQ(text, "CD-ROM");
    EXPECT_EQ(files.driveType("/home/x", text), 3);
    EXPECT_EQ(text, "Disque dur");
    EXPECT_TRUE(files.driveIsReady("/var", type, label));
    EXPECT_EQ(type, "Hard Disk");
    EXPECT_EQ(label, "Non lu");

    type = label = text = "unchanged";
    EXPECT_FALSE(files.driveIsReady(dir.path() + "/net", type, label));
    EXPECT_EQ(files.driveType(dir.path() + "/net", text), 0);
    EXPECT_FALSE(files.driveIsReady("relative/path", type, label));
    EXPECT_EQ(type, "unchanged");
    EXPECT_EQ(text, "unchanged");

    qint64 total = 7, free = 7;
    files.diskSpace(dir.path(), total, free);
    EXPECT_EQ(total, 700);
    EXPECT_EQ(free, 0);
    files.diskSpace(dir.path() + "/net", total, free);
    EXPECT_EQ(total, -1);
    EXPECT_EQ(free, -1);
    total = free = 7;
    files.diskSpace(dir.path() + "/missing", total, free);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(free, 7);
    EXPECT_EQ(files.diskFree("/"), 400);
    EXPECT_EQ(files.diskFree(dir.path() + "/missing"), 0);
}
