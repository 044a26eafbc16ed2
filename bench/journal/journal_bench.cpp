// Appends 100 000 journal lines to a day file, one at a time as the journal does, and reports the
// time and the bytes handed to write() per line, early and late in the file: the cost of a line
// must not grow with the file. For contrast, the time of one whole-file save at the end.
#include "journal/DayFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {
qint64 writtenChars()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? atoi(argv[1]) : 100000;
    const int window = 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log_05-03-2016.rtf"));
    QList<RichLine> lines = {{QString(44, QLatin1Char('-')), 0}};
    DayFile file;
    file.save(path, lines);

    QElapsedTimer all;
    all.start();
    qint64 firstNs = 0, lastNs = 0;
    const qint64 charsBefore = writtenChars();
    for (int i = 0; i < total; ++i) {
        const RichLine line{QStringLiteral("05/03/2016, 14:07:09 : [Avertissement] Ligne de journal numéro %1 : "
                                           "niveau d'entrée faible détecté")
                                .arg(i),
                            i % 3 ? 0x000000u : 0x800000u};
        lines.append(line);
        QElapsedTimer t;
        t.start();
        file.append(path, line, lines);
        const qint64 ns = t.nsecsElapsed();
        if (i < window)
            firstNs += ns;
        else if (i >= total - window)
            lastNs += ns;
    }
    const double seconds = all.nsecsElapsed() / 1e9;
    const qint64 chars = writtenChars() - charsBefore;

    QElapsedTimer whole;
    whole.start();
    file.save(path, lines);
    const double saveMs = whole.nsecsElapsed() / 1e6;

    std::printf("lines appended            %d\n", total);
    std::printf("total time                %.3f s\n", seconds);
    std::printf("time per line (all)       %.1f us\n", seconds * 1e6 / total);
    std::printf("time per line (first %d)  %.1f us\n", window, firstNs / 1e3 / window);
    std::printf("time per line (last %d)   %.1f us\n", window, lastNs / 1e3 / window);
    std::printf("bytes written per line    %.1f\n", chars >= 0 ? double(chars) / total : -1.0);
    std::printf("final file size           %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    std::printf("one whole-file save       %.1f ms\n", saveMs);
    return 0;
}
