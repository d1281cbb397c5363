/*
 * Sends one OutgoingMail in one libcurl SMTP session per attempt, and turns what happened into a
 * SendResult. send refuses odd host names and unreadable attachments before connecting, then picks
 * a TLS mode and calls attempt, at most twice. attempt sets up the handle, the envelope, the MIME
 * body and two callbacks sharing one Conversation: onDebug records server reply lines and whether
 * MAIL FROM and QUIT went out, and onProgress polls the cancel flag. resultOf reads the libcurl
 * code together with that Conversation to choose the outcome.
 */
#include "CurlMailSender.h"

#include "MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {
// What the session has seen so far. Only the server's lines and the verbs of our own commands are looked
// at; the lines we send (one of them carries the password) are never kept.
struct Conversation
{
    QByteArray lastReply;  // the server's last response line
    bool mailFromSent = false;
    bool quitSent = false; // the reply to QUIT is not the one to show
    const std::atomic_bool *cancel = nullptr;
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Incoming header data are the server's reply lines; once QUIT is out they are ignored, so the
    // QUIT reply never replaces the line to show.
    auto *talk = static_cast<Conversation *>(user);
    if (type == CURLINFO_HEADER_IN && !talk->quitSent) {
        const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
        for (const QByteArray &line : lines)
            if (!line.trimmed().isEmpty())
                talk->lastReply = line.trimmed();
    } else if (type == CURLINFO_HEADER_OUT) {
        // Only the first nine bytes of an outgoing command are looked at, enough to tell "MAIL
        // FROM" and "QUIT" apart from the rest.
        const QByteArray verb = QByteArray(data, qsizetype(qMin<size_t>(size, 9))).toUpper();
        if (verb == "MAIL FROM")
            talk->mailFromSent = true;
        else if (verb.startsWith("QUIT"))
            talk->quitSent = true;
    }
    // A nonzero return here would make libcurl fail the transfer.
    return 0;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Conversation *>(user)->cancel->load() ? 1 : 0;
}

// One overload per libcurl type, so CurlPtr frees each with its own release call.
struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// On a failed append the list is left as it was and the line is dropped.
void append(CurlPtr<curl_slist> &list, const QByteArray &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

// A host name or address as the user typed it; anything that could change the URL is refused.
bool isPlainHost(const QString &host)
{
    // Either a name of letters, digits, dots, dashes and underscores, or an IPv6 or IPv4 address;
    // "/", "@", "[" and blanks never match.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$|^[0-9A-Fa-f:.]+$"));
    return !host.isEmpty() && plain.match(host).hasMatch();
}

QByteArray urlFor(const QString &scheme, const SmtpServer &server)
{
    const QString host = server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                                : server.host;
    return (scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(server.port)).toUtf8();
}

enum class TlsMode { None, OnConnect, StartTls };

struct Attempt
{
    CURLcode code = CURLE_OK;
    Conversation talk;
    QByteArray error;
};

Attempt attempt(const SmtpServer &server, const OutgoingMail &mail, TlsMode tls, const QString &caFile,
                const std::atomic_bool &cancel)
{
    Attempt result;
    result.talk.cancel = &cancel;
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl) {
        result.code = CURLE_OUT_OF_MEMORY;
        return result;
    }
    // Lives on this stack frame until curl_easy_perform has returned, as libcurl writes into it
    // during the transfer.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    const QByteArray url = urlFor(tls == TlsMode::OnConnect ? QStringLiteral("smtps") : QStringLiteral("smtp"), server);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray from = '<' + mail.envelopeFrom + '>';
    const QByteArray ca = QFile::encodeName(caFile);
    const QByteArray attachmentPath = QFile::encodeName(mail.attachmentPath);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // CURLUSESSL_ALL makes STARTTLS required: a server not offering it ends with
    // CURLE_USE_SSL_FAILED instead of going on in plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls == TlsMode::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.idleTimeoutSeconds));
    // Fewer than one byte a second for idleTimeoutSeconds aborts the transfer, which covers a
    // server that stalls mid-session.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(server.idleTimeoutSeconds));
    // The conversation is watched (never printed) for the server's reply lines.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &result.talk);
    // The progress callback, and with it cancelling, only runs with progress enabled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &result.talk);

    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    CurlPtr<curl_slist> recipients;
    for (const QByteArray &to : mail.envelopeTo)
        append(recipients, '<' + to + '>');
    // libcurl keeps this list without copying it, so recipients must stay alive until the handle
    // is cleaned up.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    // The body: a multipart of the wanted subtype (the Content-Type line below names it; libcurl adds the
    // boundary) with the text part and, maybe, the attachment.
    CurlPtr<curl_mime> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, mail.text.constData(), size_t(mail.text.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    CurlPtr<curl_slist> textHeaders;
    append(textHeaders, "Content-Description: plain text");
    append(textHeaders, "Content-Disposition: inline");
    // The last argument hands the list to the part, hence release rather than get.
    curl_mime_headers(text, textHeaders.release(), 1);
    if (!mail.attachmentPath.isEmpty()) {
        curl_mimepart *file = curl_mime_addpart(mime.get());
        curl_mime_filedata(file, attachmentPath.constData());
        curl_mime_filename(file, mail.attachmentFileName.constData());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    CurlPtr<curl_slist> headers;
    for (const QByteArray &line : mail.headers)
        append(headers, line);
    append(headers, "Content-Type: multipart/" + mail.multipartSubtype);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    result.code = curl_easy_perform(c);
    // libcurl's detailed message when it wrote one, else the generic text for the code.
    result.error = errorBuffer[0] ? QByteArray(errorBuffer) : QByteArray(curl_easy_strerror(result.code));
    // Cleaning up the handle ends the session with QUIT.
    curl.reset();
    return result;
}

bool certificateRefused(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
           || code == CURLE_SSL_ISSUER_ERROR || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

SendResult resultOf(const Attempt &a)
{
    SendResult result;
    const QString reply = QString::fromUtf8(a.talk.lastReply);
    if (a.code == CURLE_OK) {
        result.outcome = SendResult::Outcome::Sent;
        result.reply = reply;
    } else if (a.talk.cancel->load() || a.code == CURLE_ABORTED_BY_CALLBACK) {
        result.outcome = SendResult::Outcome::Cancelled;
    } else if (a.code == CURLE_USE_SSL_FAILED) {
        result.outcome = SendResult::Outcome::LoginFailed;
        result.reply = QStringLiteral("the server offers no encryption, and the password is never sent unencrypted");
    } else if (certificateRefused(a.code)) {
        result.outcome = SendResult::Outcome::UntrustedCertificate;
        result.reply = QString::fromUtf8(a.error);
    } else if (a.code == CURLE_READ_ERROR) {
        result.outcome = SendResult::Outcome::AttachmentUnreadable;
        result.reply = QString::fromUtf8(a.error);
    } else if (!a.talk.mailFromSent) {
        result.outcome = SendResult::Outcome::LoginFailed;
        result.reply = a.code == CURLE_LOGIN_DENIED ? reply : QString::fromUtf8(a.error);
    } else if (reply.startsWith(QLatin1Char('4')) || reply.startsWith(QLatin1Char('5'))) {
        result.outcome = SendResult::Outcome::Refused;
        result.reply = reply;
    } else {
        result.outcome = SendResult::Outcome::Failed;
        result.reply = QString::fromUtf8(a.error);
    }
    return result;
}

void initCurlOnce()
{
    static std::once_flag once;
    // call_once keeps two worker threads from running the global initialisation at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}

bool CurlMailSender::loginNeedsTls(const SmtpServer &server)
{
    // With no user there is no login and so no password to protect.
    if (server.user.isEmpty())
        return false;
    const QString host = server.host.toLower();
    const bool local = host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))
                       || QHostAddress(server.host).isLoopback();
    return !local;
}

bool CurlMailSender::tlsAvailable()
{
    initCurlOnce();
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // The SSL feature bit tells whether this libcurl build can speak TLS at all.
    return info && (info->features & CURL_VERSION_SSL);
}

SendResult CurlMailSender::send(const SmtpServer &server, const OutgoingMail &mail, const std::atomic_bool &cancel)
{
    initCurlOnce();
    if (!isPlainHost(server.host))
        return {SendResult::Outcome::LoginFailed, QStringLiteral("not a host name: ") + server.host.left(100)};
    // Checked before connecting so that a missing file is reported without opening a session.
    if (!mail.attachmentPath.isEmpty()) {
        QFile file(mail.attachmentPath);
        if (!QFileInfo(mail.attachmentPath).isFile() || !file.open(QIODevice::ReadOnly))
            return {SendResult::Outcome::AttachmentUnreadable, file.errorString()};
    }
    if (!server.ssl)
        return resultOf(attempt(server, mail, loginNeedsTls(server) ? TlsMode::StartTls : TlsMode::None, m_caFile,
                                cancel));
    // TLS from the first byte, unless the server turns out to speak plain SMTP first: then STARTTLS,
    // which is required. The submission ports speak plain first, so they start with STARTTLS.
    const bool plainFirst = server.port == 25 || server.port == 587;
    Attempt first = attempt(server, mail, plainFirst ? TlsMode::StartTls : TlsMode::OnConnect, m_caFile, cancel);
    // Only a TLS handshake failure on a port outside 25 and 587 is retried, once, with STARTTLS on
    // the same port; port 465 starts as smtps, port 2525 may end on STARTTLS.
    if (!plainFirst && first.code == CURLE_SSL_CONNECT_ERROR && !cancel.load())
        return resultOf(attempt(server, mail, TlsMode::StartTls, m_caFile, cancel));
    return resultOf(first);
}
