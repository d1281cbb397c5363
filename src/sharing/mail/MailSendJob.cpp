/*
 * Runs one IMailSender::send on its own std::thread and reports back through finished() on the
 * job's thread. start launches the worker; the worker queues a lambda back to this object that
 * joins the thread, clears the password and emits.
 */
#include "MailSendJob.h"

#include <QMetaObject>

MailSendJob::MailSendJob(std::shared_ptr<IMailSender> sender, SmtpServer server, OutgoingMail mail, QObject *parent)
    : QObject(parent), m_sender(std::move(sender)), m_server(std::move(server)), m_mail(std::move(mail))
{
}

MailSendJob::~MailSendJob()
{
    // Set before joining so that a running send gives up soon and the join returns.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void MailSendJob::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] {
        const SendResult result = m_sender->send(m_server, m_mail, m_cancel);
        // Queued to this object: dropped if the job is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // The worker has already queued this call, so the join only waits for the thread
                // to end.
                if (m_thread.joinable())
                    m_thread.join();
                m_server.password.clear();
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
}
