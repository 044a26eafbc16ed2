/*
 * Runs the operator's command on finished recordings, one process at a time, from a queue mirrored
 * in a file so that unfinished work outlives the program. fileFinished queues a job, saves the
 * list and starts it if nothing is running. Each process ends in onFinished or onStartFailed, and
 * both pass through finish, which frees the process, saves the list again and starts the next job.
 * m_process is the state they share: non-null means that m_current is running. The recorders are
 * held by pointer and must outlive this object.
 */
#include "storage/FinishedFileHook.h"

#include "common/JournalSink.h"
#include "common/RecorderData.h"
#include "common/SaveFileCommit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

FinishedFileHook::FinishedFileHook(const AppSettings &prefs, std::vector<RecorderData *> recorders,
                                   JournalSink &journal, const QString &pendingFile)
    : m_prefs(prefs), m_recorders(std::move(recorders)), m_journal(journal), m_pendingFile(pendingFile)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(TimeLimitMinutes * 60 * 1000);
    connect(&m_limit, &QTimer::timeout, this, &FinishedFileHook::onTimeLimit);
}

// Closing the program lets the commands run for a bounded time; the journal says which files wait
// for the next start (they stay in the pending file).
FinishedFileHook::~FinishedFileHook()
{
    runWithinCloseGrace();
    if (m_process) {
        // Disconnected before the kill, so that the end of the process does not reach onFinished
        // and start another command. The job returns to the queue only to be named by the loop
        // below; the pending file already lists it.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        m_queue.push_front(m_current);
    }
    for (const Job &job : m_queue)
        m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier reportée au prochain démarrage pour \"%2\"")
                                     .arg(prefixOf(job), job.path));
}

// The program is closing: waiting here holds up nothing but the close. The process reports its
// end (or its failed start) from inside the wait, which starts the next command.
void FinishedFileHook::runWithinCloseGrace()
{
    // Set before the wait, so that onFinished can tell a command killed during the close from one
    // that crashed earlier.
    m_closing = true;
    const QDeadlineTimer deadline(m_closeGraceMs);
    while (m_process && !deadline.hasExpired()) {
        const QProcess *waitedFor = m_process;
        // false can also mean that the command failed to start. finish has then put the next
        // process, or nullptr, in m_process, and the loop goes on; only an unchanged pointer means
        // that the time ran out. The old pointer is compared, not followed.
        if (!m_process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime()))) && m_process == waitedFor)
            break;
    }
}

void FinishedFileHook::runPendingFromLastRun()
{
    // Has to run before the first fileFinished: saving the list there replaces the file, and the
    // jobs of the last run would be lost.
    QFile file(m_pendingFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        m_journal.addWarning(QStringLiteral("Fichier des commandes de fin de fichier en attente illisible, ignoré : \"%1\"")
                                     .arg(m_pendingFile));
    // An unreadable document gives an empty array, so the loop does nothing and the save below
    // clears the file away.
    const QJsonArray jobs = document.array();
    for (const QJsonValue &value : jobs) {
        const QJsonObject job = value.toObject();
        const RecorderData *recorder = recorderNumbered(job.value(QLatin1String("recorder")).toInt());
        const QString path = job.value(QLatin1String("path")).toString();
        // The command comes from the file, as it was when the job was queued, even if the setting
        // has changed since.
        const QStringList command = job.value(QLatin1String("command")).toVariant().toStringList();
        if (!recorder || path.isEmpty() || command.isEmpty())
            continue;
        const Job resumed{recorder, path, command};
        m_journal.addEvent(QStringLiteral("%1Commande de fin de fichier reprise (non exécutée avant l'arrêt) pour \"%2\"")
                                   .arg(prefixOf(resumed), path));
        m_queue.push_back(resumed);
    }
    // Rewrites the file without the entries skipped above.
    savePending();
    if (!m_process)
        startNext();
}

void FinishedFileHook::fileFinished(const RecorderData &rec, const QString &path)
{
    // Split here, so the job keeps the command in force when its file was finished. Quotes hold a
    // part with spaces together.
    const QStringList command = QProcess::splitCommand(m_prefs.AudioFileDoneCommand.trimmed());
    if (command.isEmpty() || path.isEmpty())
        return;
    m_queue.push_back({&rec, path, command});
    // Saved before the start: if the program dies while the command runs, the job is still in the
    // file and runs again at the next start.
    savePending();
    if (!m_process)
        startNext();
}

// The command running and those queued, owner-only, replaced whole; no file when none is left.
void FinishedFileHook::savePending() const
{
    if (m_pendingFile.isEmpty())
        return;
    QJsonArray jobs;
    const auto add = [&jobs](const Job &job) {
        jobs.append(QJsonObject{{QStringLiteral("recorder"), job.recorder->number},
                                {QStringLiteral("path"), job.path},
                                {QStringLiteral("command"), QJsonArray::fromStringList(job.command)}});
    };
    // Deferred, running, then queued: the order in which the files were finished, kept for the
    // next start.
    for (const Job &job : m_deferred)
        add(job);
    if (m_process)
        add(m_current);
    for (const Job &job : m_queue)
        add(job);
    if (jobs.isEmpty()) {
        QFile::remove(m_pendingFile);
        return;
    }
    QSaveFile file(m_pendingFile);
    // The permissions are narrowed before anything is written. Each step runs only if the one
    // before succeeded, and without a commit QSaveFile leaves the previous file untouched.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
                         && file.write(QJsonDocument(jobs).toJson(QJsonDocument::Compact)) >= 0 && commitWhole(file);
    if (!written)
        m_journal.addWarning(QStringLiteral("Fichier des commandes de fin de fichier en attente impossible à écrire : \"%1\"")
                                     .arg(m_pendingFile));
}

void FinishedFileHook::startNext()
{
    if (m_queue.empty())
        return;
    // Callers make sure that no process is running, as m_current and m_process are overwritten
    // here.
    m_current = m_queue.front();
    m_queue.pop_front();
    m_stoppedByLimit = false;
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onFinished(code, status == QProcess::CrashExit); });
    // Only a failed start is handled, because finished is not emitted for it. A crash emits both
    // signals, and taking it here too would end the job twice.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
    const QString program = m_current.command.first();
    m_journal.addEvent(QStringLiteral("%1Commande de fin de fichier lancée : %2 \"%3\"")
                               .arg(prefix(), program, m_current.path));
    // Started before the process: a failed start may be reported from within start(), and
    // onStartFailed must find the timer already running to stop it.
    m_limit.start();
    // The path is one argument even with spaces in it: the command "tool -q" on "/rec/a b.wav"
    // runs tool with "-q" and "/rec/a b.wav".
    m_process->start(program, m_current.command.mid(1) << m_current.path);
}

void FinishedFileHook::onFinished(int exitCode, bool crashed)
{
    m_limit.stop();
    const QString path = m_current.path;
    if (crashed && m_closing && !m_stoppedByLimit) {
        m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier interrompue pendant la fermeture, "
                                                "reportée au prochain démarrage pour \"%2\"").arg(prefix(), path));
        // Kept apart from m_queue, where startNext would launch it again during the close.
        // savePending writes it to the file all the same.
        m_deferred.push_back(m_current);
        finish(false);
        return;
    }
    // Tested before the crash, since a process killed by the time limit also reports a crash exit.
    if (m_stoppedByLimit) {
        m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier arrêtée après %2 secondes pour \"%3\"")
                                     .arg(prefix(), QString::number(m_limit.interval() / 1000), path));
    } else if (crashed) {
        m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier interrompue pour \"%2\"").arg(prefix(), path));
    } else if (exitCode != 0) {
        m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier en échec (code %2) pour \"%3\"")
                                     .arg(prefix(), QString::number(exitCode), path));
    } else {
        m_journal.addOk(QStringLiteral("%1Commande de fin de fichier terminée pour \"%2\"").arg(prefix(), path));
    }
    finish(!m_stoppedByLimit && !crashed && exitCode == 0);
}

void FinishedFileHook::onStartFailed()
{
    m_limit.stop();
    m_journal.addWarning(QStringLiteral("%1Commande de fin de fichier impossible à lancer (%2) pour \"%3\"")
                                 .arg(prefix(), m_process->errorString(), m_current.path));
    finish(false);
}

void FinishedFileHook::onTimeLimit()
{
    if (!m_process)
        return;
    m_stoppedByLimit = true;
    // Nothing is finished here: the end of the killed process arrives through onFinished, which
    // reads the flag set above.
    m_process->kill();
}

void FinishedFileHook::finish(bool ok)
{
    // This may be running inside a signal of the process itself, so the process is disconnected
    // and left to deleteLater instead of being deleted at once.
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    // Comes after m_process is cleared, otherwise the job that has just ended would be written
    // back as running. A failed command is dropped too; only a deferred one is kept.
    savePending();
    // Sent before startNext, which replaces m_current.
    emit commandDone(m_current.path, ok);
    startNext();
}

QString FinishedFileHook::prefixOf(const Job &job) const
{
    return job.recorder->namePrefix(m_prefs);
}

// The recorder a pending file names, nullptr when there is none of that number (any more).
const RecorderData *FinishedFileHook::recorderNumbered(int number) const
{
    for (const RecorderData *rec : m_recorders)
        if (rec->number == number)
            return rec;
    return nullptr;
}
