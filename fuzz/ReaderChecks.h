#pragma once
// One check per reader of outside input: it feeds one input to the reader as the program would
// (a file on disk where the reader reads files) and returns what promise the reader broke, or an
// empty text. Crashes, hangs, leaks and undefined behaviour are the sanitizers' and the fuzzer's
// to report. Shared by the fuzz targets and the test that replays the corpora. One thread.

#include <QByteArray>
#include <QString>

namespace ReaderChecks {
QString rtfReader(const QByteArray &input);
QString iniFile(const QByteArray &input);
QString programmeFile(const QByteArray &input);
QString recordingName(const QByteArray &input);
QString configurationFile(const QByteArray &input);

// A folder of this process for the files the checks write, removed at exit.
QString scratchFolder();
// Replaces the file `name` of the scratch folder with `bytes`; returns its path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);
}
