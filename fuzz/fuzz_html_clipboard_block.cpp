// Reads arbitrary bytes as an "HTML Format" clipboard block and as clipboard HTML, the way a capture does.
#include "capture/TextItems.h"
#include "core/text/HtmlClipboardBlock.h"
#include "core/text/TextLines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const HtmlFormatBlock read = ReadHtmlFormatBlock(bytes);
    if (read.startHtml >= 0 && (read.startHtml > read.endHtml || read.endHtml > bytes.size()))
        __builtin_trap();
    if (read.startFragment >= 0 && read.fragment.size() != read.endFragment - read.startFragment)
        __builtin_trap();

    // What the watcher does with clipboard HTML: wrap it, store the block, take the caption.
    const QString html = DecodeClipboardText(bytes);
    HtmlFormatOptions options;
    options.sourceUrl = SourceUrlFromMozUrl(bytes);
    const QByteArray block = BuildHtmlFormatBlock(html, options);
    if (!block.isEmpty()) {
        const HtmlFormatBlock again = ReadHtmlFormatBlock(block);
        if (again.endHtml != block.size() || again.startHtml < 0 || again.startFragment < again.startHtml
            || again.endFragment > again.endHtml)
            __builtin_trap();
        (void)HtmlCaption(SplitLines(QString::fromUtf8(block)));
    }
    (void)HtmlToText(html);
    return 0;
}
