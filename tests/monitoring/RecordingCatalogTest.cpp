// The list of files the monitoring server may serve, on a real folder: only the recorder's own
// regular recordings inside its folder, never a link that leads out of it.
#include "FakeClock.h"
#include "monitoring/RecordingCatalog.h"
#include "recording/Recorders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
const QDate kToday(2024, 3, 5);

QString slot(int recorder, const QDate &day, int hour)
{
    return QStringLiteral("Korvanel%1_%2_%3h-%4h.mp3")
        .arg(recorder, 2, 10, QLatin1Char('0'))
        .arg(day.toString(QStringLiteral("dd-MM-yyyy")))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(hour + 1, 2, 10, QLatin1Char('0'));
}

void write(const QString &path, const QByteArray &content = "ID3 audio")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class RecordingCatalogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("rec"));
        outside = home.filePath(QStringLiteral("outside"));
        write(outside + "/secret.txt", "password");
        write(outside + "/" + slot(1, kToday, 5));
        recorders.at(1).settings.OutputDir = folder;
    }

    QStringList listed()
    {
        QStringList paths;
        for (const CatalogFile &f : RecordingCatalog::list(recorders.at(1), kToday))
            paths << f.relativePath;
        return paths;
    }

    QTemporaryDir home;
    QString folder;
    QString outside;
    Recorders recorders{2, {}};
    FakeClock clock{QDateTime(kToday, QTime(20, 30))};
};

// Catches a listing that serves a link out of the folder (to a file or through a linked
// folder), another recorder's files, files that are no recordings or are older than the grid.
TEST_F(RecordingCatalogTest, ListsOnlyTheRecordersOwnFilesInsideItsFolder)
{
    write(folder + "/" + slot(1, kToday, 20));
    write(folder + "/2024/" + slot(1, kToday.addDays(-1), 7));
    write(folder + "/" + slot(2, kToday, 20));
    write(folder + "/" + slot(1, kToday.addDays(-31), 9));   // past the 31 days of the grid
    write(folder + "/notes.txt");
    write(folder + "/Korvanel01_Test.wav");
    QFile::link(outside + "/secret.txt", folder + "/" + slot(1, kToday, 18));
    QFile::link(outside, folder + "/linked");
    QFile::link(outside + "/secret.txt", folder + "/2024/" + slot(1, kToday, 17));

    EXPECT_EQ(listed(), (QStringList{"2024/" + slot(1, kToday.addDays(-1), 7), slot(1, kToday, 20)}));
}

// Catches a listing that walks a tree without end on the UI thread: past eight levels of
// subfolders nothing is looked at, a FIFO named as a recording is no recording.
TEST_F(RecordingCatalogTest, StopsAtItsDepth)
{
    QString deep = folder;
    for (int level = 1; level <= 9; ++level) {
        deep += QStringLiteral("/%1").arg(level);
        write(deep + "/" + slot(1, kToday, level));
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/" + slot(1, kToday, 22)).constData(), 0600), 0);
    const QStringList paths = listed();
    ASSERT_EQ(paths.size(), 8);
    EXPECT_TRUE(paths.last().endsWith(slot(1, kToday, 8))) << paths.last().toStdString();
}

// Catches a lookup that matches a path built from a request rather than the listed one: "..",
// an absolute path, a doubled slash or a name outside the list find nothing.
TEST_F(RecordingCatalogTest, FindsOnlyListedPaths)
{
    write(folder + "/" + slot(1, kToday, 20));
    write(folder + "/sub/" + slot(1, kToday, 19));
    RecordingCatalog catalog(recorders, clock);
    const CatalogFile *found = catalog.find(1, "sub/" + slot(1, kToday, 19));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fullPath, QFileInfo(folder + "/sub/" + slot(1, kToday, 19)).canonicalFilePath());
    EXPECT_EQ(found->hour, 19);
    for (const QString &hostile : {"sub/../" + slot(1, kToday, 20), folder + "/" + slot(1, kToday, 20),
                                   "sub//" + slot(1, kToday, 19), "../outside/" + slot(1, kToday, 5),
                                   QStringLiteral("../outside/secret.txt"), QStringLiteral("/etc/passwd"),
                                   QString()})
        EXPECT_EQ(catalog.find(1, hostile), nullptr) << hostile.toStdString();
    EXPECT_EQ(catalog.find(2, slot(1, kToday, 20)), nullptr);   // recorder 2 has its own folder
    EXPECT_EQ(catalog.find(7, slot(1, kToday, 20)), nullptr);   // no such recorder
}

// Catches a listing that marks the wrong file as the one being written.
TEST_F(RecordingCatalogTest, MarksTheFileBeingRecorded)
{
    write(folder + "/" + slot(1, kToday, 19));
    write(folder + "/" + slot(1, kToday, 20));
    Recorder &rec = recorders.at(1);
    ASSERT_TRUE(rec.run.activate());
    ASSERT_TRUE(rec.run.startRecording());
    rec.run.OutputFileName = folder + "/" + slot(1, kToday, 20);
    const QList<CatalogFile> files = RecordingCatalog::list(rec, kToday);
    ASSERT_EQ(files.size(), 2);
    EXPECT_FALSE(files[0].recording);
    EXPECT_TRUE(files[1].recording);
}
} // namespace
