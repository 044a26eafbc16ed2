/*
 * Turns the text of a Range header and a file size into the byte span to send. The text falls
 * through a series of checks, and the first that it fails decides between the whole file and an
 * unsatisfiable range.
 */
#include "monitoring/ByteRange.h"

#include <algorithm>
#include <limits>

namespace {
// A run of decimal digits, at most 18 of them (no overflow); -1 for anything else.
qint64 digits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

ByteRange ByteRange::parse(const QByteArray &header, qint64 size)
{
    const ByteRange whole{Whole, 0, size};
    const QByteArray asked = header.trimmed();
    if (!asked.startsWith("bytes="))
        return whole;
    const QByteArray range = asked.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    if (dash < 0 || range.contains(','))
        return whole;
    const QByteArray first = range.left(dash).trimmed();
    const QByteArray last = range.mid(dash + 1).trimmed();
    if (first.isEmpty()) {
        const qint64 suffix = digits(last);
        if (suffix < 0)
            return whole;
        if (suffix == 0 || size == 0)
            return {Unsatisfiable, 0, 0};
        // A suffix longer than the file is cut to it: "-500" of 200 bytes gives start 0, length
        // 200.
        const qint64 length = std::min(suffix, size);
        return {Part, size - length, length};
    }
    const qint64 start = digits(first);
    const qint64 end = last.isEmpty() ? std::numeric_limits<qint64>::max() : digits(last);
    if (start < 0 || end < 0 || end < start)
        return whole;
    if (start >= size)
        return {Unsatisfiable, 0, 0};
    // Both ends are inclusive, hence the + 1: "900-2000" of 1000 bytes gives min(2000, 999) - 900
    // + 1 = 100. An open end holds the largest qint64 and is cut the same way.
    return {Part, start, std::min(end, size - 1) - start + 1};
}
