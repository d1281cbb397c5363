/*
 * Builds and reads the clipboard's HTML Format block. BuildHtmlFormatBlock cuts the page at a NUL.
 * It then either keeps it as it is (copy back), keeps a whole document and finds its fragment, or
 * wraps a bare fragment in a page. Next it works out how wide the zero-padded offsets must be so
 * that the header can describe itself. ReadHtmlFormatBlock reads the header lines up to the first
 * markup and checks each offset pair against the block's size. DecodeClipboardText detects UTF-16
 * or UTF-8 in other clipboard formats.
 */
#include "core/text/HtmlClipboardBlock.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
const QByteArray kStartMarker = QByteArrayLiteral("<!--StartFragment-->");
const QByteArray kEndMarker = QByteArrayLiteral("<!--EndFragment-->");

// Every line ended by CR LF, the last included; an empty text stays empty.
QString normalLineBreaks(const QString &text)
{
    // CR, LF and CR LF each become one CR LF, and a last line without a break gets one: "a\rb"
    // gives "a\r\nb\r\n".
    QString out;
    out.reserve(text.size() + 64);
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QStringView(text).mid(start, i - start);
            out += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n) {
        out += QStringView(text).mid(start);
        out += QLatin1String("\r\n");
    }
    return out;
}

// Stops at CR, LF or NUL, so only the first line counts.
QString firstLineTrimmed(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')
           && text[end] != QChar(0))
        ++end;
    return text.left(end).trimmed();
}

// True for empty text too; any character above space counts as content.
bool isBlank(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

// A page is a whole document when it starts (after blanks, a DOCTYPE and comments) with its <html> tag.
// Returns the position of that tag, or -1 for a fragment.
qsizetype documentHtmlTag(const QString &page)
{
    qsizetype i = 0;
    const qsizetype n = page.size();
    for (;;) {
        while (i < n && page[i].unicode() <= 0x20)
            ++i;
        const QStringView rest = QStringView(page).mid(i);
        if (rest.startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
            return i;
        if (rest.startsWith(QLatin1String("<!--"))) {
            // A comment that never closes leaves no tag to find, so the page counts as a fragment.
            const qsizetype end = page.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                return -1;
            i = end + 3;
        } else if (rest.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
            const qsizetype end = page.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                return -1;
            i = end + 1;
        } else {
            return -1;
        }
    }
}

QByteArray number(qint64 value, int digits)
{
    // Pads to at least digits characters, so number(97, 8) gives "00000097". A longer number is
    // kept whole; the width loop in BuildHtmlFormatBlock keeps every offset within the width.
    return QByteArray::number(value).rightJustified(digits, '0');
}

qint64 parseOffset(const QByteArray &value)
{
    bool ok = false;
    // A negative number is returned as it is; the range check in ReadHtmlFormatBlock then rejects
    // it, just as it rejects a failed parse.
    const qint64 v = value.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}
}

QByteArray BuildHtmlFormatBlock(const QString &html, const HtmlFormatOptions &options)
{
    const qsizetype nul = html.indexOf(QChar(0));
    QString page = nul >= 0 ? html.left(nul) : html;
    if (isBlank(page))
        return QByteArray();

    QByteArray body;
    qint64 fragmentStart = -1; // offsets within body
    qint64 fragmentEnd = -1;
    if (!options.wrapFragment) {
        // The copy back keeps the page's line breaks as they are and makes the whole body the
        // fragment, including the added final CR LF.
        body = page.toUtf8() + "\r\n";
        fragmentStart = 0;
        fragmentEnd = body.size();
    } else {
        const qsizetype tag = documentHtmlTag(page);
        if (tag >= 0) {
            // Blanks before a document mean nothing, and its first line must be markup.
            qsizetype lead = 0;
            // Cannot run past the end: a tag was found, so the page has a character above blank.
            while (page[lead].unicode() <= 0x20)
                ++lead;
            page.remove(0, lead);
            const qsizetype tagAt = tag - lead;
            // The item's caption is read from the line that starts with <html>: give the tag a line.
            if (tagAt > 0 && page[tagAt - 1] != QLatin1Char('\n') && page[tagAt - 1] != QLatin1Char('\r'))
                page.insert(tagAt, QLatin1String("\r\n"));
            body = normalLineBreaks(page).toUtf8();
            fragmentStart = body.indexOf(kStartMarker);
            if (fragmentStart >= 0) {
                fragmentStart += kStartMarker.size();
                fragmentEnd = body.indexOf(kEndMarker, fragmentStart);
            }
            // Without both markers, the fragment is what lies between the '>' of the <body> tag
            // and the last </body. Without a usable body pair it is the whole page.
            if (fragmentStart < 0 || fragmentEnd < 0) {
                const QByteArray lower = body.toLower();
                const qsizetype bodyTag = lower.indexOf("<body");
                const qsizetype bodyOpenEnd = bodyTag >= 0 ? lower.indexOf('>', bodyTag) : -1;
                const qsizetype bodyClose = lower.lastIndexOf("</body");
                if (bodyOpenEnd >= 0 && bodyClose > bodyOpenEnd) {
                    fragmentStart = bodyOpenEnd + 1;
                    fragmentEnd = bodyClose;
                } else {
                    fragmentStart = 0;
                    fragmentEnd = body.size();
                }
            }
        } else {
            // normalLineBreaks of a page that is not blank always ends in CR LF, so the chop below
            // removes exactly that break.
            QByteArray fragment = normalLineBreaks(page).toUtf8();
            fragment.chop(2); // the markers close the fragment; its last line break would only add space
            body = QByteArrayLiteral("<html>\r\n<body>\r\n") + kStartMarker;
            fragmentStart = body.size();
            body += fragment;
            fragmentEnd = body.size();
            body += kEndMarker + QByteArrayLiteral("\r\n</body>\r\n</html>\r\n");
        }
    }

    const QString url = firstLineTrimmed(options.sourceUrl);
    const QByteArray urlLine = url.isEmpty() ? QByteArray() : "SourceURL:" + url.toUtf8() + "\r\n";
    const auto headerSize = [&urlLine](int digits) {
        // The header is the 13 bytes of the version line, the four key names (10 + 8 + 14 + 12
        // bytes), four values of digits plus CR LF each, and the SourceURL line. With 8 digits and
        // no URL that is 13 + 44 + 40 = 97; with 10 digits it is 105.
        return qint64(sizeof("Version:0.9\r\n") - 1) + (10 + 8 + 14 + 12) + 4 * (digits + 2) + urlLine.size();
    };
    // Offsets wider than the requested width widen every field rather than break the layout.
    int digits = std::max(1, options.offsetDigits);
    // The header grows with the width, so the end offset is recomputed at each step. Starting at 1
    // digit with a 50-byte body: 69 + 50 = 119 needs 3 digits; at 2, 73 + 50 = 123 still needs 3;
    // at 3, 77 + 50 = 127 fits.
    while (QByteArray::number(headerSize(digits) + body.size()).size() > digits)
        ++digits;
    const qint64 header = headerSize(digits);
    QByteArray block;
    block.reserve(header + body.size());
    block += "Version:0.9\r\n";
    block += "StartHTML:" + number(header, digits) + "\r\n";
    block += "EndHTML:" + number(header + body.size(), digits) + "\r\n";
    block += "StartFragment:" + number(header + fragmentStart, digits) + "\r\n";
    block += "EndFragment:" + number(header + fragmentEnd, digits) + "\r\n";
    block += urlLine;
    // Checks headerSize against the lines actually written; a change to the header lines must
    // change both.
    Q_ASSERT(block.size() == header);
    block += body;
    return block;
}

HtmlFormatBlock ReadHtmlFormatBlock(const QByteArray &block)
{
    HtmlFormatBlock result;
    qsizetype pos = 0;
    const qsizetype n = block.size();
    // Header lines are read until a line starts with '<', the page's first markup. A line with no
    // key before a colon is skipped, and a repeated key keeps its last value.
    while (pos < n && block[pos] != '<') {
        qsizetype end = block.indexOf('\n', pos);
        if (end < 0)
            end = n;
        QByteArray line = block.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1);
        if (key == "version")
            result.version = QString::fromUtf8(value).trimmed();
        else if (key == "starthtml")
            result.startHtml = parseOffset(value);
        else if (key == "endhtml")
            result.endHtml = parseOffset(value);
        else if (key == "startfragment")
            result.startFragment = parseOffset(value);
        else if (key == "endfragment")
            result.endFragment = parseOffset(value);
        else if (key == "sourceurl")
            result.sourceUrl = QString::fromUtf8(value).trimmed();
    }
    // An offset pair is kept only when both values are present, in order and within the block; a
    // bad pair loses both offsets.
    const auto valid = [n](qint64 begin, qint64 end) { return begin >= 0 && begin <= end && end <= n; };
    if (valid(result.startHtml, result.endHtml)) {
        result.html = block.mid(result.startHtml, result.endHtml - result.startHtml);
    } else {
        result.startHtml = result.endHtml = -1;
    }
    if (valid(result.startFragment, result.endFragment)) {
        result.fragment = block.mid(result.startFragment, result.endFragment - result.startFragment);
    } else {
        result.startFragment = result.endFragment = -1;
    }
    return result;
}

QString DecodeClipboardText(const QByteArray &bytes)
{
    QString text;
    // Byte-order marks are checked first and are dropped before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] != 0 && bytes[1] == 0) {
        // Firefox writes some formats as UTF-16LE without a byte-order mark.
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes);
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    // Whatever the encoding, a NUL and everything after it is dropped.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QString SourceUrlFromMozUrl(const QByteArray &bytes)
{
    return firstLineTrimmed(DecodeClipboardText(bytes));
}
