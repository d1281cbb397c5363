// Reads arbitrary bytes as clipboard RTF, writes the document back and reads that again, the way a
// rich-text item is previewed, copied back and edited.
#include "core/text/RtfPlainText.h"
#include "core/text/RtfReader.h"
#include "core/text/RtfWriter.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small budget so that the output cap is reached often.
    RtfReadLimits limits;
    limits.maxDepth = 40;
    limits.maxOutputUnits = 20000;

    QTextDocument document;
    const RtfReadResult read = RtfReader(limits).read(bytes, document);
    if (!read.isRtf && !document.isEmpty())
        __builtin_trap();
    if (document.characterCount() > limits.maxOutputUnits + 2)
        __builtin_trap();

    // What the writer makes of any document must read back to the same text, completely.
    const QByteArray rtf = RtfWriter::write(document);
    for (const char c : rtf) {
        if (c <= 0)
            __builtin_trap();
    }
    QTextDocument again;
    const RtfReadResult reread = RtfReader().read(rtf, again);
    if (!reread.complete || again.toPlainText() != document.toPlainText())
        __builtin_trap();

    (void)RtfToPlainText(bytes);
    return 0;
}
