#pragma once
#include "MailSender.h"

// Sends through libcurl's SMTP client, the body built with its MIME API (base64 for the attachment,
// quoted-printable for the text).
class CurlMailSender final : public IMailSender
{
public:
    // caFile: a file of certificates to trust instead of the system's (tests use their own authority);
    // empty: the system's store.
    explicit CurlMailSender(QString caFile = QString()) : m_caFile(std::move(caFile)) {}

    SendResult send(const SmtpServer &server, const OutgoingMail &mail, const std::atomic_bool &cancel) override;

    // Whether libcurl was built with TLS support.
    static bool tlsAvailable();

    // With "SSL" off a password still never crosses the network unencrypted: STARTTLS is then required,
    // except for a server on this machine (the password does not leave it).
    static bool loginNeedsTls(const SmtpServer &server);

private:
    QString m_caFile;
};
