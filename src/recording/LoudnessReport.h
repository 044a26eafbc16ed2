#pragma once
// What the journal says of a finished file's loudness: its figures, and a warning when its
// integrated loudness lies outside the target the operator set. UI thread.

#include "recording/AudioCtl.h"

#include <QString>

class JournalSink;
class Recorder;
struct AppSettings;

class LoudnessReport {
public:
    LoudnessReport(const AppSettings &prefs, JournalSink &journal) : m_prefs(prefs), m_journal(journal) {}

    // The engine's figures of the file recorded as `recordedAs`, now named `finalName`.
    void fileFinished(Recorder &rec, const QString &recordedAs, const QString &finalName);

    static QString figuresLine(const QString &fileName, const FileLoudness &loudness);

private:
    const AppSettings &m_prefs;
    JournalSink &m_journal;
};
