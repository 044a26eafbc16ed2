// Every committed input of the fuzz corpora and of the regressions (inputs that once crashed, hung
// or broke a promise), replayed through its reader's check under the test build's sanitizers.

#include "ReaderChecks.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {
struct Reader {
    const char *folder;
    QString (*check)(const QByteArray &);
};

void PrintTo(const Reader &reader, std::ostream *out) { *out << reader.folder; }

class Replay : public testing::TestWithParam<Reader> {};

// Catches a reader fault fixed once and back again, and a corpus folder no longer matching its reader.
TEST_P(Replay, EveryCommittedInputKeepsTheReadersPromises)
{
    int replayed = 0;
    for (const char *kind : {"corpus", "regressions"}) {
        QDirIterator files(QStringLiteral(KORVANEL_FUZZ_DIR "/%1/%2").arg(kind, GetParam().folder), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_EQ(GetParam().check(file.readAll()).toStdString(), "") << file.fileName().toStdString();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay,
                         testing::Values(Reader{"rtf_reader", ReaderChecks::rtfReader},
                                         Reader{"ini_file", ReaderChecks::iniFile},
                                         Reader{"programme_file", ReaderChecks::programmeFile},
                                         Reader{"recording_name", ReaderChecks::recordingName},
                                         Reader{"configuration_file", ReaderChecks::configurationFile}),
                         [](const testing::TestParamInfo<Reader> &info) { return std::string(info.param.folder); });
}
