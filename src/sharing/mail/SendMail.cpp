/*
 * Connects the mail code to the application's settings, secrets and prompts. ReadMailAccount and
 * EmailSettingsPresent read the e-mail section, and ComposerFromText fills the composer's sender
 * line from it. PrepareMail checks the composer fields, the account and the attachment in turn,
 * reporting the first problem through the prompts, then builds the mail with BuildMail and pairs
 * it with the server settings. ReportSendResult maps each SendResult outcome to a status text or a
 * message box. SendingText gives the status shown while a send runs.
 */
#include "SendMail.h"

#include "CurlMailSender.h"

#include "capture/TextItems.h"
#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"

#include <QFileInfo>
#include <QUuid>

namespace {
const QString kDefaultName = QStringLiteral("Sent By Hoardly");

// Every e-mail setting lives in Keys::EmailSection; fallback is returned when the key is absent.
QString readEmail(const SettingsStore &store, const char *key, const QString &fallback = QString())
{
    return store.readString(QLatin1String(Keys::EmailSection), QLatin1String(key), fallback);
}

QString tr(const SharedState &state, const char *text)
{
    return Translate(state, QString::fromUtf8(text));
}
}

MailAccount ReadMailAccount(SharedState &state)
{
    MailAccount account;
    // With no settings the account stays default-constructed: empty addresses and the SmtpServer
    // defaults.
    if (!state.settings)
        return account;
    const SettingsStore &store = state.store();
    account.name = readEmail(store, Keys::Name.key, kDefaultName);
    account.email = readEmail(store, Keys::Email.key).trimmed();
    account.server.host = readEmail(store, Keys::Server.key).trimmed();
    account.server.port = store.readInteger(QLatin1String(Keys::EmailSection), QLatin1String(Keys::Port.key),
                                            Keys::Port.defaultValue);
    account.server.ssl = store.readBool(QLatin1String(Keys::EmailSection), QLatin1String(Keys::SSL.key),
                                        Keys::SSL.defaultValue);
    // The sender address doubles as the login name.
    account.server.user = account.email;
    // The secrets store comes first; the password in the plain settings is read only when that
    // gives nothing.
    account.server.password = state.secrets.read(state.folders.working, Keys::Pass);
    if (account.server.password.isEmpty())
        account.server.password = readEmail(store, Keys::Pass.key);
    return account;
}

bool EmailSettingsPresent(const SharedState &state)
{
    if (!state.settings)
        return false;
    const SettingsStore &store = *state.settings;
    // Both the sender address and the server must be non-blank; name, port and password are not
    // required.
    return !readEmail(store, Keys::Email.key).trimmed().isEmpty()
           && !readEmail(store, Keys::Server.key).trimmed().isEmpty();
}

bool SslAvailable()
{
    return CurlMailSender::tlsAvailable();
}

QString ComposerFromText(const SharedState &state)
{
    if (!state.settings)
        return QString();
    return FromText(readEmail(*state.settings, Keys::Name.key, kDefaultName), readEmail(*state.settings, Keys::Email.key));
}

std::optional<PreparedMail> PrepareMail(SharedState &state, ComposerFields &fields)
{
    IPrompts &prompts = *state.prompts;
    // Blank-only fields count as empty.
    if (fields.to.trimmed().isEmpty() || fields.subject.trimmed().isEmpty() || fields.message.trimmed().isEmpty()) {
        prompts.setStatusText(tr(state, "Please fill all relevant fields before sending"));
        return std::nullopt;
    }
    // The rewrite is stored back into the caller's fields, so the composer sees ";" turned into
    // ",".
    fields.to = RewriteRecipientSeparators(fields.to);
    const QStringList recipients = ValidRecipients(RecipientItems(fields.to));
    // An empty list means an invalid item or no item at all, since ValidRecipients returns nothing
    // in either case.
    if (recipients.isEmpty()) {
        prompts.setStatusText(tr(state, "Invalid recipients"));
        return std::nullopt;
    }
    MailAccount account = ReadMailAccount(state);
    // The sender goes into MAIL FROM and the headers as it stands: it must be a bare address.
    if (!IsEmailAddress(account.email) || BareAddress(account.email) != account.email) {
        prompts.showMessage(tr(state, "Error") + QStringLiteral(": ")
                            + tr(state, "The sender's address in the e-mail settings is not an e-mail address"));
        return std::nullopt;
    }
    // A readability check up front; CurlMailSender::send checks the file again before connecting.
    if (!fields.attachmentPath.isEmpty() && !QFileInfo(fields.attachmentPath).isReadable()) {
        prompts.showMessage(tr(state, "Error") + QStringLiteral(": ") + tr(state, "The attachment cannot be read")
                            + QStringLiteral(": ") + fields.attachmentPath);
        return std::nullopt;
    }
    MailDraft draft;
    draft.fromName = account.name;
    draft.fromAddress = account.email;
    draft.to = fields.to;
    draft.subject = fields.subject;
    draft.message = fields.message;
    draft.attachmentPath = fields.attachmentPath;
    PreparedMail prepared;
    // The Message-ID's left part is a new uppercase GUID with braces, as BuildMail expects.
    prepared.mail = BuildMail(draft, recipients, QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
                              state.now());
    prepared.server = account.server;
    return prepared;
}

void ReportSendResult(SharedState &state, const SendResult &result)
{
    IPrompts &prompts = *state.prompts;
    const QString error = tr(state, "Error") + QStringLiteral(": ");
    using O = SendResult::Outcome;
    switch (result.outcome) {
    case O::Sent:
        prompts.setStatusText(tr(state, "Email was sent successfully"));
        break;
    case O::LoginFailed:
        prompts.setStatusText(tr(state, "Could not login to mail server"));
        break;
    case O::UntrustedCertificate:
        prompts.setStatusText(tr(state, "Could not login to mail server") + QStringLiteral(": ")
                              + tr(state, "the server's certificate is not trusted"));
        break;
    case O::Refused:
    case O::Failed:
        // For Refused and Failed the status line is cleared and the reply, the server's line or
        // libcurl's text, goes into a message box.
        prompts.setStatusText(QString());
        prompts.showMessage(error + result.reply);
        break;
    case O::AttachmentUnreadable:
        prompts.setStatusText(QString());
        prompts.showMessage(error + tr(state, "The attachment cannot be read") + QStringLiteral(": ") + result.reply);
        break;
    case O::Cancelled:
        // A cancelled send only clears the status line, without any message.
        prompts.setStatusText(QString());
        break;
    }
}

QString SendingText(const SharedState &state)
{
    return tr(state, "Sending email") + QStringLiteral("...");
}
