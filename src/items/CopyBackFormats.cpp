/*
 * Builds the QMimeData that copy back hands to the clipboard, one builder per kind of content,
 * each returning a new object the caller owns. Texts made from HTML or RTF pass through
 * setPlainText, which converts their line breaks, while TextMimeData keeps its text untouched.
 */
#include "CopyBackFormats.h"

#include "core/text/HtmlClipboardBlock.h"

#include <QMimeData>
#include <QUrl>

namespace {
// Both plain-text targets of a text made from HTML or RTF, UTF-8; its line breaks as LF.
void setPlainText(QMimeData &data, QString text)
{
    // CRLF must go first: converting lone CRs first would turn each CRLF into two LFs.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    data.setText(text);
    data.setData(kUtf8TextMime, text.toUtf8());
}
}

std::unique_ptr<QMimeData> TextMimeData(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    data->setData(kUtf8TextMime, text.toUtf8());
    return data;
}

std::unique_ptr<QMimeData> HtmlMimeData(const QString &plainText, const QByteArray &htmlUtf8)
{
    auto data = std::make_unique<QMimeData>();
    // An empty fragment skips both HTML targets, leaving only the plain text.
    if (!htmlUtf8.isEmpty()) {
        const QString html = QString::fromUtf8(htmlUtf8);
        data->setHtml(html);
        const QByteArray block = BuildHtmlFormatBlock(html, HtmlFormatOptions::forCopyBack());
        // An empty block leaves the fragment as text/html only.
        if (!block.isEmpty())
            data->setData(kHtmlFormatMime, block);
    }
    setPlainText(*data, plainText);
    return data;
}

std::unique_ptr<QMimeData> RichTextMimeData(const QByteArray &rtf, const QString &plainText)
{
    auto data = std::make_unique<QMimeData>();
    setPlainText(*data, plainText);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    return data;
}

std::unique_ptr<QMimeData> ImageMimeData(const QImage &image)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(image);
    return data;
}

std::unique_ptr<QMimeData> FileDropMimeData(const QString &path)
{
    auto data = std::make_unique<QMimeData>();
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    // The URL's percent-encoded form follows the verb on the next line.
    data->setData(kGnomeCopiedFilesMime, QByteArray("copy\n") + url.toEncoded());
    return data;
}
