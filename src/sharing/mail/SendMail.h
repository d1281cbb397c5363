#pragma once
#include "MailMessage.h"
#include "MailSender.h"

#include <optional>

struct SharedState;

// The sender and the server from the settings (section "Email"); the password comes from the secret
// store, or from the settings store while it still holds one.
struct MailAccount
{
    QString name;
    QString email;
    SmtpServer server;
};
MailAccount ReadMailAccount(SharedState &state);

// "Email" and "Server" are both set (not blank).
bool EmailSettingsPresent(const SharedState &state);
// Whether TLS can be used at all (libcurl was built with it).
bool SslAvailable();
// The composer's "From:" text from the settings.
QString ComposerFromText(const SharedState &state);

// What the composer holds when "Send" is pressed. to is written back with ";" made ",".
struct ComposerFields
{
    QString to;
    QString subject;
    QString message;
    QString attachmentPath;
};

struct PreparedMail
{
    SmtpServer server;
    OutgoingMail mail;
};

// The checks before sending, in order: empty fields, recipients, the sender address, the attachment.
// A problem is shown (status bar or message) and gives nothing. Otherwise the mail to send.
std::optional<PreparedMail> PrepareMail(SharedState &state, ComposerFields &fields);

// Tells the user how a send ended: status bar for success and login failures, a message with the
// server's reply line for a refusal.
void ReportSendResult(SharedState &state, const SendResult &result);

// The status text while a send runs.
QString SendingText(const SharedState &state);
