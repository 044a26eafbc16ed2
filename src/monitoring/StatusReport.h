#pragma once
// What the monitoring server reports: the program's and every recorder's state as one JSON object
// (/status.json), the same figures in the Prometheus text format (/metrics), the day's journal and
// the recordings of the last 31 days by day and hour. Built from the records at each request, never
// kept. UI thread.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

class Clock;
class Journal;
class MainViewState;
class RecordingCatalog;
class Recorder;
class Recorders;
struct AppSettings;
struct FaultStates;
struct RecorderData;

class StatusReport {
public:
    struct Parts {
        const Recorders &recorders;
        const AppSettings &prefs;
        const FaultStates &faults;
        const MainViewState &view;
        const Journal &journal;
        const Clock &clock;
        RecordingCatalog &catalog;
    };
    static constexpr int kStatusJournalLines = 20;
    static constexpr int kMaxJournalLines = 5000;

    StatusReport(const Parts &parts, const QDateTime &startTime) : m(parts), m_startTime(startTime) {}

    QJsonObject status() const;
    QByteArray metrics() const;
    // The newest lines of today's journal (at most kMaxJournalLines), oldest first.
    QJsonObject journal() const;
    // Per recorder, its listed files with the address each is served at.
    QJsonObject recordings() const;

    // The state's stable name: inactive, waiting, recording, paused, waiting_for_space, input_lost
    // (an active recorder whose engine lost its device, or one waiting for its saved device).
    static QString stateName(const RecorderData &rec);

private:
    QJsonObject recorderStatus(const Recorder &rec) const;

    Parts m;
    QDateTime m_startTime;
};
