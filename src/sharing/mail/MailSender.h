#pragma once
#include <QString>

#include <atomic>

struct OutgoingMail;

// The SMTP server of the settings and how long to wait for it.
struct SmtpServer
{
    QString host;
    int port = 25;
    // TLS: on connect, or with STARTTLS when the server speaks plain SMTP first; the certificate is
    // always verified.
    bool ssl = false;
    QString user;
    QString password;
    int connectTimeoutSeconds = 30;
    // A server that sends nothing for this long is given up.
    int idleTimeoutSeconds = 60;
};

// How a send ended.
struct SendResult
{
    enum class Outcome {
        Sent,
        LoginFailed,           // connection, TLS or authentication failed
        UntrustedCertificate,  // the server's certificate does not verify
        Refused,               // the sender, a recipient or the message refused: reply holds the server's line
        Failed,                // anything else after the login (connection lost...): reply says what
        AttachmentUnreadable,  // the attachment could not be read
        Cancelled,
    };
    Outcome outcome = Outcome::Failed;
    QString reply;
};

// Sends one mail through one SMTP session: log in, MAIL FROM, RCPT TO in order stopping at the first
// refusal, DATA only when every recipient was accepted, QUIT. Blocks until done: it runs on a worker
// thread, and returns Cancelled soon after cancel becomes true. Implementations never log or return the
// password.
class IMailSender
{
public:
    virtual ~IMailSender() = default;
    virtual SendResult send(const SmtpServer &server, const OutgoingMail &mail, const std::atomic_bool &cancel) = 0;
};
