#include "storage/FinishedFileHook.h"

#include "common/JournalSink.h"
#include "common/Recorders.h"

#include <QProcess>

namespace {
constexpr int MaxErrorLine = 200;
}

FinishedFileHook::FinishedFileHook(const TUserPrefs &prefs, const Recorders &recorders, JournalSink &journal)
    : m_prefs(prefs), m_recorders(recorders), m_journal(journal)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(TimeLimitMinutes * 60 * 1000);
    connect(&m_limit, &QTimer::timeout, this, &FinishedFileHook::onTimeLimit);
}

// Closing the program stops a command still running; the journal says which files went without.
FinishedFileHook::~FinishedFileHook()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        m_queue.push_front(m_current);
    }
    for (const Job &job : m_queue)
        m_journal.Log_AddWarning(QStringLiteral("%1Commande de fin de fichier non exécutée (fermeture du logiciel) pour \"%2\"")
                                     .arg(m_recorders.Korvanel_GetName(job.idx), job.path));
}

void FinishedFileHook::Korvanel_FileFinished(int idx, const QString &path)
{
    const QStringList command = QProcess::splitCommand(m_prefs.AudioFileDoneCommand.trimmed());
    if (command.isEmpty() || path.isEmpty())
        return;
    m_queue.push_back({idx, path, command});
    if (!m_process)
        startNext();
}

void FinishedFileHook::startNext()
{
    if (m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_firstErrorLine.clear();
    m_errorLineComplete = m_stoppedByLimit = false;
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardError, this, &FinishedFileHook::collectErrorOutput);
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onFinished(code, status == QProcess::CrashExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
    const QString program = m_current.command.first();
    m_journal.Log_AddEvent(QStringLiteral("%1Commande de fin de fichier lancée : %2 \"%3\"")
                               .arg(prefix(), program, m_current.path));
    m_limit.start();
    m_process->start(program, m_current.command.mid(1) << m_current.path);
}

// Only the first line of the error output is kept: a talkative command cannot fill the memory.
void FinishedFileHook::collectErrorOutput()
{
    const QByteArray chunk = m_process->readAllStandardError();
    if (m_errorLineComplete)
        return;
    const int end = chunk.indexOf('\n');
    m_firstErrorLine += end < 0 ? chunk : chunk.left(end);
    m_errorLineComplete = end >= 0 || m_firstErrorLine.size() >= MaxErrorLine;
    m_firstErrorLine.truncate(MaxErrorLine);
}

void FinishedFileHook::onFinished(int exitCode, bool crashed)
{
    m_limit.stop();
    collectErrorOutput();
    const QString path = m_current.path;
    const QString error = QString::fromLocal8Bit(m_firstErrorLine).trimmed();
    const QString because = error.isEmpty() ? QString() : QStringLiteral(" : ") + error;
    if (m_stoppedByLimit) {
        m_journal.Log_AddWarning(QStringLiteral("%1Commande de fin de fichier arrêtée après %2 secondes pour \"%3\"")
                                     .arg(prefix(), QString::number(m_limit.interval() / 1000), path));
    } else if (crashed) {
        m_journal.Log_AddWarning(QStringLiteral("%1Commande de fin de fichier interrompue pour \"%2\"%3").arg(prefix(), path, because));
    } else if (exitCode != 0) {
        m_journal.Log_AddWarning(QStringLiteral("%1Commande de fin de fichier en échec (code %2) pour \"%3\"%4")
                                     .arg(prefix(), QString::number(exitCode), path, because));
    } else {
        m_journal.Log_AddOK(QStringLiteral("%1Commande de fin de fichier terminée pour \"%2\"").arg(prefix(), path));
    }
    finish(!m_stoppedByLimit && !crashed && exitCode == 0);
}

void FinishedFileHook::onStartFailed()
{
    m_limit.stop();
    m_journal.Log_AddWarning(QStringLiteral("%1Commande de fin de fichier impossible à lancer (%2) pour \"%3\"")
                                 .arg(prefix(), m_process->errorString(), m_current.path));
    finish(false);
}

void FinishedFileHook::onTimeLimit()
{
    if (!m_process)
        return;
    m_stoppedByLimit = true;
    m_process->kill();
}

void FinishedFileHook::finish(bool ok)
{
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    emit commandDone(m_current.path, ok);
    startNext();
}

QString FinishedFileHook::prefix() const
{
    return m_recorders.Korvanel_GetName(m_current.idx);
}
