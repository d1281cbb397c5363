/*
 * Reads the clipboard synchronously: takes the offered formats, fetches each chosen one through
 * data(), notes the ones skipped for size, then calls done before returning.
 */
#include "platform/Clipboard.h"

void IClipboard::read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done)
{
    ClipboardContent content;
    content.formats = formats();
    // Without a choose function, nothing is fetched.
    const QStringList wanted = request.choose ? request.choose(content.formats) : QStringList();
    for (const QString &mime : wanted) {
        if (!content.formats.contains(mime))
            continue;
        if (std::optional<QByteArray> bytes = data(mime, request.timeoutMs))
            content.data.insert(mime, std::move(*bytes));
        else if (skippedForSize(mime))
            content.tooLarge.insert(mime);
    }
    done(std::move(content));
}
