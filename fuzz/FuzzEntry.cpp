// The libFuzzer entry of one fuzz target; KORVANEL_FUZZ_CHECK names its reader's check.

#include "ReaderChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString broken = ReaderChecks::KORVANEL_FUZZ_CHECK(input);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "Broken promise: %s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}
