#pragma once
#include "MailMessage.h"
#include "MailSender.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// One send on a worker thread, so that the window goes on while the server is slow. finished() comes on
// the thread that made the job. Destroying the job before then cancels the send and waits for the
// worker to stop (libcurl checks the cancel flag at least once a second).
class MailSendJob final : public QObject
{
    Q_OBJECT
public:
    MailSendJob(std::shared_ptr<IMailSender> sender, SmtpServer server, OutgoingMail mail, QObject *parent = nullptr);
    ~MailSendJob() override;

    void start();
    bool running() const { return m_thread.joinable(); }

signals:
    void finished(const SendResult &result);

private:
    std::shared_ptr<IMailSender> m_sender;
    SmtpServer m_server;
    OutgoingMail m_mail;
    std::atomic_bool m_cancel{false};
    std::thread m_thread;
};
