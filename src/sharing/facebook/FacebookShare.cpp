/*
 * Runs one share as a chain of asynchronous steps. share() checks the settings and reads a stored
 * token, then either posts or opens the login. The login's redirect may lead to a token exchange,
 * after which keepToken() stores the token and post() sends the item. Each HTTP answer arrives in
 * exchangedAnswer() or postAnswered() through the single m_transfer. Every finished path goes
 * through end(), which resets the state and emits finished.
 */
#include "FacebookShare.h"

#include "AccessToken.h"
#include "FacebookPost.h"
#include "LoginRedirect.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/repository/ItemTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The Graph API takes photos up to a few megabytes; a larger file is refused here, before it is read.
constexpr qint64 kMaxPhotoBytes = 30LL * 1024 * 1024;
// Answers are small JSON objects.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
// A token the service says runs out sooner than this is exchanged for a long-lived one.
constexpr qint64 kLongLivedSeconds = 5000000;

// The picture's bytes from its stored copy, plain or zipped. Throws IoError.
QByteArray pictureBytes(SharedState &state, const QString &caption)
{
    const std::optional<StoredCopy> copy =
        FindStoredCopy(state.folders, caption, false, Read(state.store(), Keys::ZipFolder));
    if (!copy)
        throw IoError(QStringLiteral("The picture \"%1\" is no longer stored").arg(caption));
    // The size on disk is checked before anything is read. For a zipped copy this is the
    // compressed size, so the unpacked bytes are checked again below.
    if (QFileInfo(copy->path).size() > kMaxPhotoBytes)
        throw IoError(QStringLiteral("The picture \"%1\" is too large to share").arg(caption));
    if (copy->zipped) {
        const QByteArray bytes = ReadFirstZipEntry(copy->path);
        if (bytes.size() > kMaxPhotoBytes)
            throw IoError(QStringLiteral("The picture \"%1\" is too large to share").arg(caption));
        return bytes;
    }
    QFile file(copy->path);
    // A symbolic link is refused rather than followed.
    if (QFileInfo(copy->path).isSymLink() || !file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read the picture \"%1\"").arg(copy->path));
    // Reading one byte past the limit catches a file that grew after the size check: 30 MiB + 1
    // bytes read means too large.
    QByteArray bytes = file.read(kMaxPhotoBytes + 1);
    if (bytes.size() > kMaxPhotoBytes)
        throw IoError(QStringLiteral("The picture \"%1\" is too large to share").arg(caption));
    return bytes;
}
}

FacebookShare::FacebookShare(SharedState &state, IHttpClient *http, Login login, QObject *parent)
    : QObject(parent), m_state(state), m_http(http), m_login(std::move(login))
{
}

FacebookShare::~FacebookShare() = default;

QString FacebookShare::translated(const char *text) const
{
    return Translate(m_state, QLatin1String(text));
}

void FacebookShare::share(int itemId)
{
    // A second share while one runs is refused with a status message, and the first share carries
    // on.
    if (busy()) {
        m_state.prompts->setStatusText(translated("The last item is still being shared on Facebook"));
        return;
    }
    // Without settings or without such an item the call returns silently, before any state is
    // touched.
    if (!m_state.settings || !m_state.items.record(itemId))
        return;
    m_service = ReadFacebookService(m_state.store());
    const QStringList missing = MissingFacebookSettings(m_service);
    if (!missing.isEmpty()) {
        m_state.prompts->setStatusText(translated("Sharing on Facebook needs these settings") + QStringLiteral(": ")
                                       + missing.join(QStringLiteral(", ")));
        return;
    }
    if (!m_http) {
        m_state.prompts->setStatusText(translated("Secure connections are not available"));
        return;
    }
    // State is set only after every check has passed, so the early returns above leave busy()
    // false.
    m_itemId = itemId;
    m_freshToken = false;
    const QString token = ReadAccessToken(m_state);
    if (token.isEmpty())
        startLogin();
    else
        post(token);
}

void FacebookShare::startLogin()
{
    m_loggingIn = true;
    m_state.prompts->setStatusText(translated("Sign in to Facebook to share the item"));
    // Without an open callback the share stays in the logging-in state until loginClosed() or a
    // redirect arrives.
    if (m_login.open)
        m_login.open(LoginDialogUrl(m_service));
}

void FacebookShare::loginClosed()
{
    // A close after the login has already ended, as after the success redirect, is ignored.
    if (!m_loggingIn)
        return;
    m_loggingIn = false;
    end(translated("The item was not shared: the Facebook login was closed"));
}

bool FacebookShare::loginRedirected(const QUrl &url)
{
    if (!m_loggingIn)
        return false;
    const LoginRedirect redirect = ParseLoginRedirect(url, m_service);
    // Pages other than the success page load normally; false lets the login window follow them.
    if (redirect.kind == LoginRedirect::Kind::OtherPage)
        return false;
    m_loggingIn = false;
    // m_loggingIn is cleared before close(), so a loginClosed() that follows is ignored.
    if (m_login.close)
        m_login.close();
    if (redirect.kind == LoginRedirect::Kind::NoToken) {
        QString text = translated("The Facebook login gave no access token");
        // The service's reason is cut to 200 characters to keep the status line short.
        if (!redirect.reason.isEmpty())
            text += QStringLiteral(": ") + redirect.reason.left(200);
        end(text);
        return true;
    }
    // Marks the token as fresh, so a rejection ends the share instead of looping back to the
    // login.
    m_freshToken = true;
    // A token lasting under 5,000,000 seconds (about 58 days) is exchanged. A redirect saying 3600
    // seconds leads to exchange().
    if (redirect.seconds < kLongLivedSeconds)
        exchange(redirect.token, redirect.seconds);
    else
        keepToken(redirect.token, redirect.seconds);
    return true;
}

void FacebookShare::send(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                         void (FacebookShare::*answered)(const HttpResult &))
{
    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = kMaxAnswerBytes;
    request.maxRedirects = 0;
    // An empty content type means a GET without a body, as used for the token exchange. A POST
    // gets a 120000 ms (two-minute) time-out for uploads such as a photo.
    if (!contentType.isEmpty()) {
        request.method = "POST";
        request.headers.append({"Content-Type", contentType});
        request.body = body;
        request.timeoutMs = 120000;
    }
    // The answer handlers release m_transfer before anything else, so each send() here starts with
    // it empty.
    m_transfer = m_http->start(request);
    connect(m_transfer.get(), &HttpTransfer::finished, this, answered);
}

void FacebookShare::exchange(const QString &shortLivedToken, qint64 seconds)
{
    // The redirect's duration is kept in case the exchange answer gives none.
    m_pendingSeconds = seconds;
    m_state.prompts->setStatusText(translated("Signing in to Facebook..."));
    send(TokenExchangeUrl(m_service, shortLivedToken), QByteArray(), QByteArray(), &FacebookShare::exchangedAnswer);
}

void FacebookShare::exchangedAnswer(const HttpResult &result)
{
    // Released and deleted later, because this handler runs inside the transfer's own finished
    // signal.
    m_transfer.release()->deleteLater();
    // An answer in the program's last moments finds no settings to keep anything in.
    if (!m_state.settings)
        return;
    if (!result.ok) {
        end(translated("Facebook did not exchange the access token") + QStringLiteral(": ") + result.error);
        return;
    }
    const std::optional<ExchangedToken> exchanged = ReadExchangedToken(result.body);
    if (!exchanged) {
        end(translated("Facebook's answer to the token exchange holds no access token"));
        return;
    }
    // An exchange answer without expires_in falls back to the redirect's seconds.
    keepToken(exchanged->token, exchanged->seconds >= 0 ? exchanged->seconds : m_pendingSeconds);
}

void FacebookShare::keepToken(const QString &token, qint64 seconds)
{
    try {
        StoreAccessToken(m_state, token, seconds);
    } catch (const IoError &e) {
        // The token still serves this share; the file keeps its last good state.
        m_state.prompts->showMessage(e.message());
    }
    post(token);
}

void FacebookShare::post(const QString &token)
{
    const ItemRecord *item = m_state.items.record(m_itemId);
    // The item can be deleted while the login or exchange runs, so it is looked up again.
    if (!item) {
        end(translated("The item to share on Facebook is gone"));
        return;
    }
    m_state.prompts->setStatusText(translated("Posting to Facebook..."));
    if (IsSharedAsPhoto(*item)) {
        const QString caption = item->values[fCaption].toString();
        MultipartBody form;
        try {
            // PhotoPostBody runs only when pictureBytes returns; any IoError ends the share with
            // its message.
            form = PhotoPostBody(caption, pictureBytes(m_state, caption));
        } catch (const IoError &e) {
            end(e.message());
            return;
        }
        send(PhotoPostUrl(m_service, token), form.contentType, form.body, &FacebookShare::postAnswered);
        return;
    }
    // Everything that is not a photo is posted as its content text in a form body.
    send(FeedPostUrl(m_service, token), kFormContentType, FeedPostBody(item->values[fTheContent].toString()),
         &FacebookShare::postAnswered);
}

void FacebookShare::postAnswered(const HttpResult &result)
{
    // Same release as in exchangedAnswer, and the same settings check guards a late answer.
    m_transfer.release()->deleteLater();
    if (!m_state.settings)
        return;
    switch (JudgePostAnswer(result)) {
    case PostVerdict::Posted:
        end(translated("Successfully posted to Facebook"));
        // posted runs after end(), so busy() is already false when it is called.
        if (posted)
            posted();
        return;
    case PostVerdict::Failed:
        end(translated("Could not post to Facebook") + QStringLiteral(": ") + result.error);
        return;
    case PostVerdict::TokenRejected:
        break;
    }
    // A rejected token is forgotten in both the secret service and the settings file. A failure to
    // save is shown but does not stop the steps below.
    try {
        ClearAccessToken(m_state);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
    if (m_freshToken) {
        // The login just gave this token: another login would most likely end the same way, again and again.
        end(translated("Facebook refused the post and the new access token"));
        return;
    }
    // A stored token that was rejected gets one new login. m_itemId stays set, so the share
    // remains busy.
    startLogin();
}

void FacebookShare::end(const QString &statusText)
{
    // Resetting before emitting lets a finished() handler start a new share at once.
    m_itemId = -1;
    m_loggingIn = false;
    m_freshToken = false;
    m_state.prompts->setStatusText(statusText);
    emit finished();
}
