// The files the engine writes are opened close-on-exec: a command the program starts while a
// recording runs (the end-of-file command of the previous hour) must not hold the file open.
#include "recording/AudioCtl.h"
#include "recording/engine/Encoder.h"
#include "support/OpenDescriptors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Catches an encoder whose output file (or any descriptor its library opens) a child process
// inherits.
TEST(EngineDescriptors, EveryFormatsFileIsCloseOnExec)
{
    QTemporaryDir dir;
    for (int format = afWAV; format < afCount; ++format) {
        SCOPED_TRACE(format);
        std::unique_ptr<Encoder> encoder = Encoder::create(format, FormatCatalog::sets(format).front());
        ASSERT_TRUE(encoder);
        const std::set<int> before = openDescriptors();
        ASSERT_TRUE(encoder->open(dir.filePath(QStringLiteral("f%1").arg(format)), FileTags()))
            << encoder->lastError().toStdString();
        EXPECT_GT(openDescriptors().size(), before.size());
        EXPECT_TRUE(inheritedSince(before).empty());
        encoder->close();
    }
}
