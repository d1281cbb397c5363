#pragma once
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ItemRecord;

// What can be shared: text and URL or e-mail items as a message on the feed, stored pictures (a file item
// whose caption has a picture extension, in any letter case) as a photo.
bool IsShareableOnFacebook(const ItemRecord &item);
bool IsSharedAsPhoto(const ItemRecord &item);

// The percent-encoding of a feed post: "&", "-", ".", "/", digits, ":", ";", "=", "?", letters and "_"
// stay as they are, every other byte becomes "%" and two upper-case hex digits ("Hi all!" gives
// "Hi%20all%21", "é" in UTF-8 gives "%C3%A9").
QByteArray UrlEncodeBytes(const QByteArray &bytes);

// "message=" + the encoded UTF-8 text + CR LF, sent as a form.
QByteArray FeedPostBody(const QString &text);
inline constexpr const char *kFormContentType = "application/x-www-form-urlencoded";

struct MultipartBody
{
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray body;
};
// A form with one file field "source" holding the bytes under fileName (quotes and line breaks in the
// name are escaped, so the name cannot add headers). The boundary never occurs in the bytes.
MultipartBody PhotoPostBody(const QString &fileName, const QByteArray &bytes);

// How the service took a post. A 2xx answer that reports an error ("\"error\":", "\"error_code\":" or
// "bad request" in any letter case), and a refusal of the request itself (400, 401, 403), mean the token
// is no longer good; any other failure (no connection, time-out, the server's own trouble) is just that.
enum class PostVerdict { Posted, TokenRejected, Failed };
PostVerdict JudgePostAnswer(const HttpResult &result);

// The long-lived token of an exchange answer: JSON {"access_token": ..., "expires_in": ...} or the older
// form "access_token=...&expires=...". Nothing when there is no usable token in it.
struct ExchangedToken
{
    QString token;
    qint64 seconds = -1; // -1: the answer does not say
};
std::optional<ExchangedToken> ReadExchangedToken(const QByteArray &body);
