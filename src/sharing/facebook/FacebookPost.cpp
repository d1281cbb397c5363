/*
 * Decides which items can be shared and builds the post bodies: a percent-encoded form for a text
 * message, a multipart form for a photo. It also judges a post's HTTP answer and reads the token
 * out of an exchange answer in JSON or form shape. The functions keep no state between calls.
 */
#include "FacebookPost.h"

#include "LoginRedirect.h"
#include "capture/ImageItems.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/ItemTable.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {
bool keptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&' || c == '-'
        || c == '.' || c == '/' || c == ':' || c == ';' || c == '=' || c == '?' || c == '_';
}

QByteArray newBoundary(const QByteArray &bytes)
{
    // Draws new random boundaries until one is absent from the payload. Four values of 8 hex
    // digits each give a 32-digit tail after the fixed prefix, so a repeat is very unlikely.
    for (;;) {
        QByteArray boundary = "----hoardly";
        for (int i = 0; i < 4; ++i)
            boundary += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        if (!bytes.contains(boundary))
            return boundary;
    }
}

// A file name inside a quoted header parameter, as browsers send it.
QByteArray quotedName(const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    // Percent-escaping quotes and line breaks keeps the name inside the quoted filename parameter:
    // a name like a"b becomes a%22b.
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

qint64 boundedSeconds(qint64 seconds)
{
    // Negative means unknown (-1); anything else is capped at kMaxTokenSeconds.
    return seconds < 0 ? -1 : std::min(seconds, kMaxTokenSeconds);
}
}

bool IsSharedAsPhoto(const ItemRecord &item)
{
    // The caption's lower-cased suffix decides. "shot.PNG" is checked as ".png"; a caption without
    // a dot gives an empty suffix and so no photo.
    const QString suffix = QFileInfo(item.values[fCaption].toString()).suffix().toLower();
    return ContentKind::isFileLike(item.values[fContentType].toInt()) && !suffix.isEmpty()
        && IsImageExtension(QLatin1Char('.') + suffix);
}

bool IsShareableOnFacebook(const ItemRecord &item)
{
    const int kind = item.values[fContentType].toInt();
    return kind == ContentKind::Text || kind == ContentKind::Url || IsSharedAsPhoto(item);
}

QByteArray UrlEncodeBytes(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    // Each byte not kept as is becomes three characters, so reserving three times the size avoids
    // regrowth. The byte 0xC3 becomes "%C3", high nibble first.
    for (const char c : bytes) {
        if (keptAsIs(c)) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    }
    return out;
}

QByteArray FeedPostBody(const QString &text)
{
    return "message=" + UrlEncodeBytes(text.toUtf8()) + "\r\n";
}

MultipartBody PhotoPostBody(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray boundary = newBoundary(bytes);
    const QByteArray type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toLatin1();
    MultipartBody form;
    form.contentType = "multipart/form-data; boundary=" + boundary;
    form.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"source\"; filename=\"" + quotedName(fileName)
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return form;
}

PostVerdict JudgePostAnswer(const HttpResult &result)
{
    if (result.ok) {
        // A 2xx body is searched as raw bytes; only "bad request" is matched regardless of case.
        const bool error = result.body.contains("\"error\":") || result.body.contains("\"error_code\":")
            || result.body.toLower().contains("bad request");
        return error ? PostVerdict::TokenRejected : PostVerdict::Posted;
    }
    // A cancelled transfer counts as a plain failure even with a refusal status, so the caller
    // does not clear the token.
    if (!result.cancelled && (result.status == 400 || result.status == 401 || result.status == 403))
        return PostVerdict::TokenRejected;
    return PostVerdict::Failed;
}

std::optional<ExchangedToken> ReadExchangedToken(const QByteArray &body)
{
    ExchangedToken exchanged;
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (json.isObject()) {
        const QJsonObject object = json.object();
        // A JSON string holds the token itself; addresses carry it percent-encoded.
        exchanged.token = QString::fromLatin1(QUrl::toPercentEncoding(object.value(QStringLiteral("access_token")).toString()));
        const QJsonValue expires = object.value(QStringLiteral("expires_in"));
        // Only a non-negative number is taken. It is clamped to kMaxTokenSeconds as a double
        // before the conversion to qint64, so a huge value cannot overflow the integer.
        if (expires.isDouble() && expires.toDouble() >= 0)
            exchanged.seconds = boundedSeconds(qint64(std::min(expires.toDouble(), double(kMaxTokenSeconds))));
    } else {
        const QUrlQuery form(QString::fromUtf8(body.trimmed()));
        // FullyEncoded keeps the value percent-encoded as it arrived, matching the encoded JSON
        // token above.
        exchanged.token = form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyEncoded);
        bool number = false;
        // A missing or non-numeric expires leaves seconds at -1.
        const qint64 seconds = form.queryItemValue(QStringLiteral("expires")).toLongLong(&number);
        if (number)
            exchanged.seconds = boundedSeconds(seconds);
    }
    // Both answer shapes meet here: a token that IsUsableToken refuses gives nothing.
    if (!IsUsableToken(exchanged.token))
        return std::nullopt;
    return exchanged;
}
