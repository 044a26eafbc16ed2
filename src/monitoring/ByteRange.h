#pragma once
// The one byte range of a "Range: bytes=..." header that the monitoring server serves from a file
// of known size: "a-b", "a-" or the last "-n" bytes. A header it does not read (another unit,
// several ranges, no number) is ignored and the whole file is sent, as HTTP allows; a range that
// starts past the end cannot be satisfied. Plain value, any thread.

#include <QByteArray>

struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable };
    Kind kind = Whole;
    qint64 start = 0;
    qint64 length = 0;

    static ByteRange parse(const QByteArray &header, qint64 size);
};
