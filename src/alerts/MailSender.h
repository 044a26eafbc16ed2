#pragma once
// The mail thread: sends the mails handed to it one at a time, in the order they were posted, and
// reports each result back on the thread that owns this object (the UI thread) through a queued
// call. Destroying it gives up the send in progress and drops the ones still waiting.

#include "alerts/MailTransport.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class MailSender : public QObject {
    Q_OBJECT

public:
    explicit MailSender(MailTransport &transport);
    ~MailSender() override;
    MailSender(const MailSender &) = delete;
    MailSender &operator=(const MailSender &) = delete;

    void post(quint64 id, const MailMessage &message);

signals:
    void sent(quint64 id, const MailResult &result);

private:
    struct Job {
        quint64 id;
        MailMessage message;
    };
    void run();

    MailTransport &m_transport;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
