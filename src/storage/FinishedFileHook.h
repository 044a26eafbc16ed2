#pragma once
// The operator's command for each finished recording: after a file is closed and has its final
// name, the command of the setting "AudioFileDoneCommand" runs with the file's path as its last
// argument, without a shell, one file at a time in the order the files were finished. It never
// holds up the tick or the next recording; its start and its outcome go to the journal (a failure
// as a warning with its exit status only: what it prints may hold what it was given, a password
// too, and is not kept).
// The files whose command has not finished are kept in a small file of the home folder: closing
// the program gives the running command a bounded time, and what could not run runs at the next
// start. UI thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

class JournalSink;
class QProcess;
struct AppSettings;
struct RecorderData;

class FinishedFileHook : public QObject {
    Q_OBJECT

public:
    // A command still running after this long is stopped, so one that hangs cannot hold up the others.
    static constexpr int TimeLimitMinutes = 60;
    // How long closing the program waits for the commands still to run.
    static constexpr int CloseGraceMs = 10000;

    // `pendingFile` keeps the files whose command has not finished, across a close or a crash;
    // `recorders` (all of them) are the ones its files may name.
    FinishedFileHook(const AppSettings &prefs, std::vector<RecorderData *> recorders, JournalSink &journal,
                     const QString &pendingFile);
    ~FinishedFileHook() override;

    // Queues the commands the last run of the program could not run.
    void runPendingFromLastRun();

    // Queues the command for the file; nothing happens when no command is set.
    void fileFinished(const RecorderData &rec, const QString &path);
    bool idle() const { return !m_process && m_queue.empty(); }
    void setTimeLimitMs(int ms) { m_limit.setInterval(ms); }
    void setCloseGraceMs(int ms) { m_closeGraceMs = ms; }

signals:
    void commandDone(const QString &path, bool ok);

private:
    struct Job {
        const RecorderData *recorder = nullptr;
        QString path;
        QStringList command;
    };
    void startNext();
    void onFinished(int exitCode, bool crashed);
    void onStartFailed();
    void onTimeLimit();
    void finish(bool ok);
    void runWithinCloseGrace();
    void savePending() const;
    QString prefix() const { return prefixOf(m_current); }
    QString prefixOf(const Job &job) const;
    const RecorderData *recorderNumbered(int number) const;

    const AppSettings &m_prefs;
    const std::vector<RecorderData *> m_recorders;
    JournalSink &m_journal;
    std::deque<Job> m_queue;
    std::deque<Job> m_deferred;   // killed while the program closes (a shutdown stops them too)
    Job m_current;
    QProcess *m_process = nullptr;   // the command running, a child of this object
    bool m_stoppedByLimit = false;
    QTimer m_limit;
    const QString m_pendingFile;
    int m_closeGraceMs = CloseGraceMs;
    bool m_closing = false;
};
