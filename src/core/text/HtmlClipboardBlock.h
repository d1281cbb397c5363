#pragma once
#include <QByteArray>
#include <QString>

// The "HTML Format" clipboard block: a header with byte offsets into the UTF-8 block, then the page.
//
//   Version:0.9
//   StartHTML:0000000105        first byte of the page
//   EndHTML:0000000321          end of the page (the block's length, its final CR LF included)
//   StartFragment:0000000150    first byte after <!--StartFragment-->
//   EndFragment:0000000290      first byte of <!--EndFragment-->
//   SourceURL:https://...       only when the source names its page
//   <html>...                   the page
//
// HTML items store this block (in normal form: every line ended by CR LF), so one builder serves the
// capture (which wraps a bare fragment into a page) and the copy back (which writes the page as it is).

struct HtmlFormatOptions
{
    // Written as the "SourceURL:" line when not empty (only its first line, trimmed).
    QString sourceUrl;
    // Width of the zero-padded offsets.
    int offsetDigits = 10;
    // true: capture; a bare fragment is wrapped as <html><body><!--StartFragment-->...<!--EndFragment-->
    // </body></html>, a full document is kept and its fragment located. false: copy back; the fragment
    // is the whole HTML, nothing is wrapped or marked.
    bool wrapFragment = true;

    // The block the copy back writes: 8-digit offsets (StartHTML 97), no SourceURL, no markers.
    static HtmlFormatOptions forCopyBack() { return {QString(), 8, false}; }
};

// Builds the block as UTF-8. The page is cut at its first NUL and its line breaks become CR LF, so that
// the offsets still hold for the stored item. An empty (or blank) page gives an empty block.
QByteArray BuildHtmlFormatBlock(const QString &html, const HtmlFormatOptions &options = {});

// What a block says. Offsets that are missing, not numbers or outside the block are -1; html and fragment
// are then empty. Never throws, whatever the bytes.
struct HtmlFormatBlock
{
    QString version;
    qint64 startHtml = -1;
    qint64 endHtml = -1;
    qint64 startFragment = -1;
    qint64 endFragment = -1;
    QString sourceUrl;
    QByteArray html;
    QByteArray fragment;
};
HtmlFormatBlock ReadHtmlFormatBlock(const QByteArray &block);

// Text of a clipboard format that may arrive as UTF-16 (with a byte-order mark, or little-endian ASCII
// without one) or as UTF-8; cut at the first NUL.
QString DecodeClipboardText(const QByteArray &bytes);
// The page address of Firefox's text/x-moz-url-priv (its first line, trimmed); empty when there is none.
QString SourceUrlFromMozUrl(const QByteArray &bytes);
