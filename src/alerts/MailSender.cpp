#include "alerts/MailSender.h"

#include <QMetaObject>
#include <pthread.h>

#include <algorithm>

namespace {
// Gives up the job's hold on the password. The job's text normally shares its memory with the
// settings, which keep the password: filling it would zero a fresh copy and leave the shared one.
// Only a text the job holds alone (the settings changed since the mail was posted) is zeroed in
// place before its memory goes back.
void forgetPassword(QString &password)
{
    if (password.isDetached())
        std::fill(password.begin(), password.end(), QChar());
    password = QString();
}
} // namespace

MailSender::MailSender(MailTransport &transport) : m_transport(transport), m_thread([this] { run(); }) {}

MailSender::~MailSender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_cancel = true;
    m_wake.notify_all();
    m_thread.join();
}

void MailSender::post(quint64 id, const MailMessage &message)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{id, message});
    }
    m_wake.notify_one();
}

void MailSender::run()
{
    pthread_setname_np(pthread_self(), "kv-mail");
    for (;;) {
        Job job{};
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const MailResult result = m_transport.send(job.message, m_cancel);
        forgetPassword(job.message.password);
        QMetaObject::invokeMethod(this, [this, id = job.id, result] { emit sent(id, result); }, Qt::QueuedConnection);
    }
}
