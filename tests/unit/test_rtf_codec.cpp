/*
 * Exercises the RTF reader, writer and plain-text helpers by reading RTF into a QTextDocument and
 * comparing its paragraphs, character formats and block formats with expected values. Helpers in
 * the anonymous namespace do the shared work: readRtf keeps the filled document beside its
 * RtfReadResult, paragraphs and layout flatten a document to strings, and formatAt and blockAt
 * look up formats at a piece of text. Reader tests cover code pages, Unicode escapes, group-scoped
 * formatting, skipped destinations, fields, tables, lists, clipboard output of word processors,
 * hostile input and size limits. Writer tests write a built or imported document, read the bytes
 * back, compare text and layout, and require a second write to give identical bytes.
 */
#include "core/text/RtfDocumentBuilder.h"
#include "core/text/RtfPlainText.h"
#include "core/text/RtfReader.h"
#include "core/text/RtfWriter.h"

#include <gtest/gtest.h>

#include <QtPrinters.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <memory>

namespace {
// Pairs the document the reader fills with the result it returns; QTextDocument is a QObject and
// cannot be copied or moved, so holding it through unique_ptr is what lets readRtf return a Read
// by value.
struct Read
{
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    // Carries the flags the tests check after reading: complete, truncated and isRtf.
    RtfReadResult result;
};

// When no limits are passed, a value-initialized RtfReadLimits goes to the reader;
// LimitsBoundTheDocument passes explicit small limits instead.
Read readRtf(const QByteArray &rtf, RtfReadLimits limits = {})
{
    Read read;
    read.result = RtfReader(limits).read(rtf, *read.document);
    return read;
}

// Every block's text in document order; a QTextDocument always holds at least one block, so an
// empty document would otherwise yield one empty string.
QStringList paragraphs(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    // A lone empty block is mapped to an empty list so that "nothing read" compares equal to {}; a
    // document with several blocks keeps its empty ones, as the trailing "" in the clipboard test
    // shows.
    if (texts == QStringList{QString()})
        return {};
    return texts;
}

// The text of a document as one string, paragraphs joined by "|".
QString joined(const QByteArray &rtf)
{
    // The temporary Read lives until the end of the full expression, so the document is still
    // valid while paragraphs walks it.
    return paragraphs(*readRtf(rtf).document).join(u'|');
}

// The format of the first character of needle.
QTextCharFormat formatAt(const QTextDocument &document, const QString &needle)
{
    // The search starts at position 0 and is case sensitive, so needle must be unique or the first
    // occurrence is the one checked.
    const QTextCursor found = document.find(needle, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull()) {
        // Records a non-fatal failure and returns a default format, so the caller's EXPECTs fail
        // on default values instead of the test crashing.
        ADD_FAILURE() << "no " << needle.toStdString();
        return {};
    }
    // QTextCursor only takes a non-const document pointer; this cursor only reads, so casting away
    // const leaves the document unchanged.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // QTextCursor::charFormat reports the format of the character before the cursor, so standing
    // one past the match start yields the format of needle's first character.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// Format of the paragraph holding the first case-sensitive match; unlike formatAt it adds no
// failure of its own when needle is absent, so only the comparisons that follow notice.
QTextBlockFormat blockAt(const QTextDocument &document, const QString &needle)
{
    return document.find(needle, 0, QTextDocument::FindCaseSensitively).block().blockFormat();
}

// What a run looks like on screen, with the document's defaults filled in.
QString describe(const QTextCharFormat &format, const QTextDocument &document)
{
    // Unset font properties are filled from the document's default font, so a run that never named
    // a family still reports the one it is shown in.
    const QFont font = format.font().resolve(document.defaultFont());
    // An unset brush prints as nothing, so an unset foreground appears as just "fg".
    auto colour = [](const QBrush &brush) { return brush.style() == Qt::NoBrush ? QString() : brush.color().name(); };
    // fontPointSize() is 0 when the format sets no size, and the default font's size is used then.
    const qreal size = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
    // Bold, italic, underline and strike flags are concatenated into one field; for example a bold
    // red 12-point Arial run gives "Arial/12/b/fg#ff0000/bg/v0/", and a normal run ends "v0" while
    // superscript and subscript give their enum values.
    return QStringLiteral("%1/%2/%3%4%5%6/fg%7/bg%8/v%9/%10")
        .arg(font.families().value(0, font.family()))
        .arg(size)
        .arg(format.fontWeight() >= QFont::DemiBold ? "b" : "")
        .arg(format.fontItalic() ? "i" : "")
        .arg(format.fontUnderline() ? "u" : "")
        .arg(format.fontStrikeOut() ? "s" : "")
        .arg(colour(format.foreground()), colour(format.background()))
        .arg(int(format.verticalAlignment()))
        .arg(format.anchorHref());
}

// Paragraphs as "alignment,left,right,indent,top,bottom:" followed by their runs, equal runs merged.
QStringList layout(const QTextDocument &document)
{
    // One line per block, so two documents compare equal only if they have the same number of
    // paragraphs in the same order.
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        // Only the horizontal part of the alignment is kept, so vertical flags never make layouts
        // differ; a centred block with top margin 8 and bottom margin 4 starts "4,0,0,0,8,4:".
        QString line = QStringLiteral("%1,%2,%3,%4,%5,%6:")
                           .arg(int(b.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(b.leftMargin())
                           .arg(b.rightMargin())
                           .arg(b.textIndent())
                           .arg(b.topMargin())
                           .arg(b.bottomMargin());
        // Starts empty so the first fragment of each block always prints its format in brackets.
        QString lastFormat;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = describe(it.fragment().charFormat(), document);
            // Adjacent fragments whose descriptions match are printed as one run, so fragments
            // split differently, or differing only in properties describe ignores, still compare
            // equal.
            if (format != lastFormat)
                line += QStringLiteral("[") + format + QStringLiteral("]");
            line += it.fragment().text();
            lastFormat = format;
        }
        out.append(line);
    }
    return out;
}

// Wraps inner in depth opening and depth closing braces, e.g. nested(3, "x") is "{{{x}}}".
QByteArray nested(int depth, const QByteArray &inner)
{
    return QByteArray(depth, '{') + inner + QByteArray(depth, '}');
}
}

// The font selected by \f decides which code page turns \' escapes and raw high bytes into text,
// through either its \fcharset or its \cpg.
TEST(RtfReader, DecodesCodePageBytesWithTheFontCharset)
{
    const struct
    {
        const char *rtf;
        const char *text;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}}\f0 Gr\'fc\'dfe \'e4\'80})", "Grüße ä€"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial CYR;}}\f1\'cf\'f0\'e8\'e2\'e5\'f2 \f0\'e4})",
         "Привет ä"},
        // A font of the default charset follows \ansicpg.
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 Times;}}\f0\'e4\'e0})", "да"},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Times;}}\f0\'e4})", "ä"},
        // Shift-JIS: two escapes per character, or a lead escape with a plain trail byte.
        {R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0\'93\'fa\'96\'7b \'82\'a0\'83e})", "日本 あテ"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset134 SimSun;}}\f0\'d6\'d0\'ce\'c4})", "中文"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset136 MingLiU;}}\f0\'a4\'a4\'a4\'e5})", "中文"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset129 Gulim;}}\f0\'c7\'d1})", "한"},
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset161 Arial Greek;}{\f1\fcharset238 Arial CE;}{\f2\fcharset222 Tahoma;}})"
         R"(\f0\'e1\f1\'b3\f2\'a1})",
         "αłก"},
        {R"({\rtf1\ansi{\fonttbl{\f0\cpg1253 Arial;}}\f0\'e1})", "α"},
        // Raw bytes above ASCII are code-page text too; an undefined byte is marked.
        {"{\\rtf1\\ansi\\ansicpg1252 caf\xe9 \\'81}", "café \xef\xbf\xbd"},
        // A lead byte with no trail byte does not swallow the next character.
        {R"({\rtf1\ansi\ansicpg932 \'82})", "\xef\xbf\xbd"},
        // Bullets of the Symbol font.
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}{\f1\'b7}x})", "•x"},
        // The Unicode font names of \upr win over the ANSI ones.
        {R"({\rtf1\ansi{\upr{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Gothic;}}{\*\ud{\fonttbl{\f0 \u65325?\u65331? Gothic;}}}}\f0 x})",
         "x"},
    };
    // Each case is read on its own; SCOPED_TRACE prints the RTF of any case that fails.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(joined(c.rtf), QString::fromUtf8(c.text));
    }
    const Read read = readRtf(R"({\rtf1\ansi{\upr{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Gothic;}}{\*\ud{\fonttbl{\f0 \u65325?\u65331? Gothic;}}}}\f0 x})");
    EXPECT_EQ(formatAt(*read.document, "x").fontFamilies().toStringList(), QStringList{QStringLiteral("ＭＳ Gothic")});
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallback)
{
    const struct
    {
        const char *rtf;
        const char *text;
    } cases[] = {
        {R"({\rtf1 \u8364?x})", "€x"},                        // \uc1 is the default
        {R"({\rtf1 \uc1\u228\'e4x})", "äx"},                  // the fallback is an escape
        {R"({\rtf1 \uc0\u228 x})", "äx"},                     // no fallback at all
        {R"({\rtf1\ansicpg932 \uc2\u12354\'82\'a0x})", "あx"}, // a double-byte fallback
        {R"({\rtf1 \uc2\u12354 ab x})", "あ x"},             // plain letters are fallback characters too
        {R"({\rtf1 \u-10179?\u-8704?})", "😀"},              // negative numbers, a surrogate pair
        {R"({\rtf1 \u-3?})", "\xef\xbf\xbd"},                // -3 is U+FFFD
        {R"({\rtf1 {\uc2\u228ab}\u246?c})", "äöc"},          // \uc belongs to its group
        {R"({\rtf1 \uc3\u228{}x})", "äx"},                    // a brace ends the fallback
        {R"({\rtf1 \uc1\u228\b x})", "äx"},                   // a control word counts as one character
        {R"({\rtf1 \uc999999999\u65 abc})", "A"},             // clamped, and still linear
        {R"({\rtf1 \u128512?x})", "😀x"},                     // a whole code point
        {R"({\rtf1 \u99999999999999999999 x})", "x"},         // out of range: the fallback shows
    };
    // Each expectation is the whole text, so a fallback character that is not skipped shows up as
    // an extra letter.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(joined(c.rtf), QString::fromUtf8(c.text));
    }
}

TEST(RtfReader, FormatsBelongToTheirGroups)
{
    const Read read = readRtf(R"({\rtf1 a{\b b{\i c}d}e\b f\b0 g{\ul h\ulnone i\uldb j\ul0 k}{\strike l\strike0 m}})");
    EXPECT_EQ(read.document->toPlainText(), QStringLiteral("abcdefghijklm"));
    const struct
    {
        const char *at;
        bool bold, italic, underline, strike;
    } cases[] = {
        {"a", false, false, false, false}, {"b", true, false, false, false}, {"c", true, true, false, false},
        {"d", true, false, false, false},  {"e", false, false, false, false}, {"f", true, false, false, false},
        {"g", false, false, false, false}, {"h", false, false, true, false},  {"i", false, false, false, false},
        {"j", false, false, true, false},  {"k", false, false, false, false}, {"l", false, false, false, true},
        {"m", false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        // Each letter occurs once in "abcdefghijklm", so the search lands on exactly the character
        // each case names.
        const QTextCharFormat format = formatAt(*read.document, c.at);
        EXPECT_EQ(format.fontWeight() >= QFont::DemiBold, c.bold);
        EXPECT_EQ(format.fontItalic(), c.italic);
        EXPECT_EQ(format.fontUnderline(), c.underline);
        EXPECT_EQ(format.fontStrikeOut(), c.strike);
    }
    // All braces are balanced, so the read must report complete.
    EXPECT_TRUE(read.result.complete);
}

TEST(RtfReader, FontsSizesColoursAndParagraphs)
{
    // Sizes are in half-points (\fs24 is 12 pt, \fs40 is 20 pt) and distances in twips shown here
    // as twips divided by 15: \sb240 gives 16, \sa120 gives 8, \li1440 gives 96, \ri720 gives 48
    // and \fi-360 gives -24.
    const Read read = readRtf(R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss\fcharset0 Arial;}})"
                              R"({\colortbl;\red255\green0\blue0;\red0\green128\blue255;})"
                              R"(\pard\qc\sb240\sa120 Centred\par)"
                              R"(\pard\qr\li1440\ri720\fi-360 {\f0\fs40 Big}\cf1 Red\highlight2 Hi\cb0\cf0 Plain\par)"
                              R"(\pard\qj Just{\super 2}{\sub x}\line L\tab T\par)"
                              R"(\pard\ql\plain Left})");
    // \line stays inside its paragraph as U+2028 and \tab becomes a tab character, so the third
    // paragraph is one block.
    EXPECT_EQ(paragraphs(*read.document),
              (QStringList{"Centred", "BigRedHiPlain", QStringLiteral("Just2x\u2028L\tT"), "Left"}));
    const QTextDocument &d = *read.document;
    EXPECT_EQ(blockAt(d, "Centred").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blockAt(d, "Centred").topMargin(), 16);
    EXPECT_EQ(blockAt(d, "Centred").bottomMargin(), 8);
    EXPECT_EQ(blockAt(d, "Big").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(blockAt(d, "Big").leftMargin(), 96);
    EXPECT_EQ(blockAt(d, "Big").rightMargin(), 48);
    EXPECT_EQ(blockAt(d, "Big").textIndent(), -24);
    EXPECT_EQ(blockAt(d, "Just").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(blockAt(d, "Left").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // "Centred" comes before any \f, so it takes font 1 named by \deff1.
    EXPECT_EQ(formatAt(d, "Centred").fontFamilies().toStringList(), QStringList{"Arial"}) << "\\deff1";
    EXPECT_EQ(formatAt(d, "Centred").fontPointSize(), 12) << "the default \\fs24";
    EXPECT_EQ(formatAt(d, "Big").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(formatAt(d, "Big").fontPointSize(), 20);
    // Colour table entry 0 is empty, so \cf1 selects the first listed colour, and \highlight2 sets
    // the second as background.
    EXPECT_EQ(formatAt(d, "Red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(d, "Red").background().style(), Qt::NoBrush);
    EXPECT_EQ(formatAt(d, "Hi").background().color(), QColor(0, 128, 255));
    EXPECT_EQ(formatAt(d, "Plain").foreground().style(), Qt::NoBrush) << "\\cf0 is automatic";
    // \cb0 after "Hi" removes the highlight, so the following run has no background brush.
    EXPECT_EQ(formatAt(d, "Plain").background().style(), Qt::NoBrush);
    EXPECT_EQ(formatAt(d, "2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatAt(d, "x").verticalAlignment(), QTextCharFormat::AlignSubScript);
}

TEST(RtfReader, SkipsDestinationsThatAreNotText)
{
    const struct
    {
        const char *rtf;
        const char *text;
    } cases[] = {
        {R"({\rtf1{\*\generator Riched20 10.0.19041;}A})", "A"},
        {R"({\rtf1{\info{\title Secret}{\author Me}}{\stylesheet{\s0 Normal;}{\*\cs1 Link;}}A})", "A"},
        {R"({\rtf1 A{\pict\pngblip\picw10\pich10 89504e470d0a1a0a{\*\blipuid 0123}0000}B})", "AB"},
        {R"({\rtf1 A{\*\shppict{\pict\wmetafile8 0100}}{\nonshppict{\pict\wmetafile8 0100}}B})", "AB"},
        {R"({\rtf1 A{\object\objemb{\*\objclass Paint}{\*\objdata 0102}{\result{\pict 00}}}B})", "AB"},
        {R"({\rtf1{\header Head}{\footerr Foot}{\*\themedata 504b0304}{\*\xmlnstbl{\xmlns1 http://x}}A})", "A"},
        {R"({\rtf1 A{\*\unknown {nested {deeply}} text \'e4}B})", "AB"},
        {R"({\rtf1 A{\*\pn\pnlvlblt{\pntxtb\'b7}}B})", "AB"},
        // Binary data may hold braces and backslashes.
        {"{\\rtf1 A{\\pict\\bin4 }}\\{}B}", "AB"},
        {"{\\rtf1 A\\bin3 {}}B}", "AB"},
        {R"({\rtf1 A{\v hidden}B})", "AB"},
        // A field shows its result, not its instruction.
        {R"({\rtf1 {\field{\*\fldinst{ PAGE }}{\fldrslt 7}}})", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        // Text is compared across all paragraphs joined by "|", so text leaking from a skipped
        // group into any paragraph fails the case.
        const Read read = readRtf(c.rtf);
        EXPECT_EQ(paragraphs(*read.document).join(u'|'), QString::fromUtf8(c.text));
        // Skipped groups, \bin runs included, must leave the brace count balanced; in the \bin4
        // case the four bytes after the delimiting space are }}\{, so the picture group closes
        // only at the brace after them and B follows.
        EXPECT_TRUE(read.result.complete);
    }
}

TEST(RtfReader, EscapesAndSpecialCharacters)
{
    // \~, \- and \_ map to no-break space, soft hyphen and non-breaking hyphen, and the named
    // punctuation words map to the dashes, bullet and quotes listed in the expectation.
    EXPECT_EQ(joined(R"({\rtf1 a\~b\-c\_d\{e\}f\\g\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})"),
              QStringLiteral("a\u00A0b\u00ADc\u2011d{e}f\\g—–•‘’“”"));
    // Line breaks in the file are not text; a backslash before one is a paragraph break.
    EXPECT_EQ(joined("{\\rtf1 a\r\nb\\\nc}"), QStringLiteral("ab|c"));
    // Characters that would open blocks or frames in the document stay inside the paragraph.
    EXPECT_EQ(joined(R"({\rtf1 a\u8233?b\u10?c\u64976?})"), QStringLiteral("a\u2028b\u2028c\uFFFD"));
    // Control characters are junk, and an object mark without its object shows as unknown.
    EXPECT_EQ(joined(R"({\rtf1 a\'01\u7?\'7fb\u65532?})"), QStringLiteral("ab\uFFFD"));
}

TEST(RtfReader, LinksComeFromHyperlinkFields)
{
    // The first field's URL is quoted and its result carries its own formatting; the second uses
    // the \l switch, whose target is expected back with a leading "#".
    const Read read = readRtf(R"({\rtf1 {\field{\*\fldinst{HYPERLINK "https://example.org/a?b=1" }}{\fldrslt{\ul\cf1 site}}}, )"
                              R"({\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}} end})");
    EXPECT_EQ(read.document->toPlainText(), QStringLiteral("site, up end"));
    // Only the result text "site" appears in the document; the instruction text is used for the
    // href alone.
    EXPECT_EQ(formatAt(*read.document, "site").anchorHref(), QStringLiteral("https://example.org/a?b=1"));
    EXPECT_TRUE(formatAt(*read.document, "site").isAnchor());
    EXPECT_EQ(formatAt(*read.document, "up").anchorHref(), QStringLiteral("#top"));
    // The anchor must end with its field group, so text after the field is not a link.
    EXPECT_FALSE(formatAt(*read.document, "end").isAnchor());
}

TEST(RtfReader, TablesBecomeTabSeparatedRows)
{
    const Read read = readRtf(R"({\rtf1 Before\par)"
                              R"(\trowd\trgaph108\cellx1000\cellx2000\cellx3000)"
                              R"(\pard\intbl A1\cell B1\cell C1\cell\row)"
                              R"(\trowd\cellx1000\cellx2000\cellx3000\pard\intbl\cell B2\cell\cell\row)"
                              R"(\pard After\par})");
    // Cells are separated by tabs with none after the last, and \row ends the paragraph; empty
    // cells keep their place, so the second row is tab, B2, tab.
    EXPECT_EQ(paragraphs(*read.document), (QStringList{"Before", "A1\tB1\tC1", "\tB2\t", "After"}));
}

TEST(RtfReader, ListsBecomeIndentedParagraphs)
{
    const struct
    {
        const char *name;
        const char *rtf;
    } cases[] = {
        {"word", R"({\rtf1{\fonttbl{\f0 Calibri;}{\f1\fcharset2 Symbol;}}{\*\listtable{\list{\listlevel{\leveltext\'01\u-3913 ?;}}}})"
                 R"({\listtext\pard\plain\f1 \'b7\tab}\pard\li720\fi-360\ls1 One\par)"
                 R"({\listtext\pard\plain\f1 \'b7\tab}Two\par})"},
        {"wordpad", R"({\rtf1{\fonttbl{\f0 Calibri;}{\f1\fnil\fcharset2 Symbol;}})"
                    R"(\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li720 One\par)"
                    R"({\pntext\f1\'B7\tab}Two\par})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readRtf(c.rtf);
        // Both list syntaxes must give the same text: the bullet from the list-text group, a tab,
        // then the item.
        EXPECT_EQ(paragraphs(*read.document), (QStringList{"•\tOne", "•\tTwo"}));
        for (const char *item : {"One", "Two"}) {
            // \li720 and \fi-360 give 48 and -24; "Two" has no \pard before it, so it keeps the
            // indents set for "One".
            EXPECT_EQ(blockAt(*read.document, item).leftMargin(), 48);
            EXPECT_EQ(blockAt(*read.document, item).textIndent(), -24);
        }
    }
}

// Written the way LibreOffice Writer puts a selection on the clipboard.
static const char kLibreOfficeWriter[] = R"({\rtf1\ansi\deff4\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\fnil\fprq2\fcharset0 Noto Sans CJK SC;}{\f6\fnil\fprq2\fcharset0 Lohit Devanagari;}{\f7\fnil\fprq2\fcharset2 OpenSymbol{\*\falt Arial Unicode MS};}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue128;\red201\green33\blue30;\red255\green255\blue0;}
{\stylesheet{\s0\snext0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033 Normal;}
{\s15\sbasedon0\snext16\ilvl0\sb240\sa120\keepn\ltrpar\dbch\af5\dbch\af6\afs28\loch\f4\fs28 Heading;}
{\*\cs19\cf2\ul\ulc0\langfe255\alang255\lang255 Hyperlink;}
}{\*\listtable{\list\listtemplateid1
{\listlevel\levelnfc23\leveljc0\levelstartat1\levelfollow0{\leveltext \'01\u8226 ?;}{\levelnumbers;}\f7\fi-360\li720}\listid1}
}{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2024\mo3\dy5\hr10\min12}{\revtim\yr2024\mo3\dy5\hr10\min13}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab709
\hyphauto1\viewscale100\formshade\paperh16838\paperw11906\margl1134\margr1134\margt1134\margb1134\sectd\sbknone\sftnnar\saftnnrlc\sectunlocked1\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\b\fs32\rtlch \ltrch\loch
Report title}
\par \pard\plain \s0\qc\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\i\cf3\rtlch \ltrch\loch
Gr\u252\'fc\u223\'dfe aus K\u246\'f6ln \u8211\'96 \u26085\'3f\u26412\'3f}
\par \pard\plain \s0\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\rtlch \ltrch\loch
See }{\field{\*\fldinst HYPERLINK "https://example.org/docs" }{\fldrslt {\cf2\ul\ulc0\langfe255\alang255\lang255\rtlch \ltrch\loch
the docs}}}{\rtlch \ltrch\loch
 and {\highlight4 this}.}
\par \pard\plain \s0\ilvl0\ls1\li720\ri0\lin720\rin0\fi-360\widctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\listtext\pard\plain \rtlch\af6\loch\f7 \u8226\'95\tab}\ilvl0\ls1\li720\ri0\lin720\rin0\fi-360{\rtlch \ltrch\loch
First item}
\par \trowd\trql\trleft0\ltrrow\trpaddft3\trpaddt0\trpaddfl3\trpaddl0\trpaddfb3\trpaddb0\trpaddfr3\trpaddr0\clbrdrt\brdrs\brdrw10\brdrcf1\cellx4819\clbrdrt\brdrs\brdrw10\brdrcf1\cellx9638\pgndec\pard\plain \s0\intbl\widctlpar\hyphpar0\ltrpar\cf0{\rtlch \ltrch\loch
Name}\cell\pard\plain \s0\intbl\widctlpar\hyphpar0\ltrpar\cf0{\rtlch \ltrch\loch
Value}\cell\row\pard\trowd\trql\trleft0\ltrrow\cellx4819\cellx9638\pgndec\pard\plain \s0\intbl{\rtlch \ltrch\loch
a}\cell\pard\plain \s0\intbl{\rtlch \ltrch\loch
1}\cell\row\pard\pard\plain \s0\widctlpar{\rtlch \ltrch\loch
End}
\par })";

// Written the way WordPad and other RichEdit-based editors put text on the clipboard.
static const char kWordPad[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
                               "{\\f1\\fnil\\fcharset204 Calibri;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
                               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
                               "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                               "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f0\\fs32\\lang9 Title\\b0\\fs22\\par\r\n"
                               "\\pard\\sa200\\sl276\\slmult1\\cf1 Red \\cf2\\i blue italic\\cf0\\i0  and \\ul underlined\\ulnone  and "
                               "\\strike struck\\strike0\\par\r\n"
                               "\\f1\\lang1049\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\f0\\lang9 , caf\\'e9 \\u8364?\\par\r\n"
                               "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720\\sa200\\sl276"
                               "\\slmult1 One\\par\r\n"
                               "{\\pntext\\f2\\'B7\\tab}Two\\par\r\n"
                               "\\pard\\sa200\\sl276\\slmult1\\par\r\n"
                               "}\r\n";

TEST(RtfReader, ReadsWhatWordProcessorsCopy)
{
    const Read office = readRtf(kLibreOfficeWriter);
    // Every group in the sample closes, so the read must be complete despite the many unknown
    // control words.
    EXPECT_TRUE(office.result.complete);
    EXPECT_EQ(paragraphs(*office.document),
              (QStringList{"Report title", QStringLiteral("Grüße aus Köln – 日本"), "See the docs and this.",
                           "•\tFirst item", "Name\tValue", "a\t1", "End"}));
    const QTextDocument &o = *office.document;
    EXPECT_EQ(formatAt(o, "Report").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(o, "Report").fontPointSize(), 16);
    // \loch\f3 selects a font entry with a nested \falt group; the expected family shows that the
    // alternative name is not added to the family.
    EXPECT_EQ(formatAt(o, "Report").fontFamilies().toStringList(), QStringList{"Liberation Serif"});
    EXPECT_TRUE(formatAt(o, "Köln").fontItalic());
    // \cf3 selects the third listed colour, (201, 33, 30).
    EXPECT_EQ(formatAt(o, "Köln").foreground().color(), QColor(201, 33, 30));
    EXPECT_EQ(blockAt(o, "Köln").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(formatAt(o, "the docs").anchorHref(), QStringLiteral("https://example.org/docs"));
    EXPECT_TRUE(formatAt(o, "the docs").fontUnderline());
    EXPECT_EQ(formatAt(o, "this").background().color(), QColor(255, 255, 0));
    EXPECT_FALSE(formatAt(o, "See").isAnchor());
    EXPECT_EQ(blockAt(o, "First item").leftMargin(), 48);
    // The final paragraph starts with \pard\plain, so the list indent of the earlier item does not
    // carry over.
    EXPECT_EQ(blockAt(o, "End").leftMargin(), 0);

    const Read pad = readRtf(kWordPad);
    EXPECT_TRUE(pad.result.complete);
    EXPECT_EQ(paragraphs(*pad.document),
              (QStringList{"Title", "Red blue italic and underlined and struck", QStringLiteral("Привет, café €"),
                           "•\tOne", "•\tTwo", ""}));
    const QTextDocument &p = *pad.document;
    EXPECT_EQ(formatAt(p, "Title").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(p, "Title").fontPointSize(), 16);
    EXPECT_EQ(formatAt(p, "Red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(p, "blue").foreground().color(), QColor(0, 77, 187));
    EXPECT_TRUE(formatAt(p, "blue").fontItalic());
    EXPECT_TRUE(formatAt(p, "underlined").fontUnderline());
    EXPECT_FALSE(formatAt(p, " and s").fontUnderline());
    EXPECT_TRUE(formatAt(p, "struck").fontStrikeOut());
    // \fs22 was set in the title paragraph; \pard resets paragraph properties only, so 11 pt is
    // still in force for the Cyrillic line.
    EXPECT_EQ(formatAt(p, "Привет").fontPointSize(), 11);
    EXPECT_EQ(blockAt(p, "One").leftMargin(), 48);
    EXPECT_EQ(blockAt(p, "One").textIndent(), -24);
}

namespace {
// Builds a document that uses most of what the writer must preserve: centred, justified and
// right-aligned paragraphs with margins and a negative indent, RTF special characters, non-Latin
// and astral text, tab, line separator, no-break space, soft and non-breaking hyphens, a link with
// a query and non-ASCII text, a font name holding semicolons, and empty paragraphs.
QTextDocument *richDocument(QTextDocument &document)
{
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    // Each run starts from a fresh format with only the properties its lambda sets, so runs differ
    // exactly in what each one names.
    auto with = [](auto set) {
        QTextCharFormat format;
        set(format);
        return format;
    };
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(8);
    centred.setBottomMargin(4);
    // The first block already exists in the document, so its format is set in place rather than by
    // inserting a block.
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("Title "), with([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); f.setFontPointSize(18); }));
    cursor.insertText(QStringLiteral("grün"), with([](QTextCharFormat &f) { f.setForeground(QColor(0, 128, 0)); }));

    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignJustify);
    indented.setLeftMargin(48);
    indented.setRightMargin(24);
    indented.setTextIndent(-16);
    cursor.insertBlock(indented);
    // Braces and backslashes must be escaped by the writer and restored by the reader.
    cursor.insertText(QStringLiteral("{braces} \\back\\slash\\ "), plain);
    cursor.insertText(QStringLiteral("italic "), with([](QTextCharFormat &f) { f.setFontItalic(true); }));
    cursor.insertText(QStringLiteral("under"), with([](QTextCharFormat &f) { f.setFontUnderline(true); }));
    cursor.insertText(QStringLiteral("struck"), with([](QTextCharFormat &f) { f.setFontStrikeOut(true); }));
    cursor.insertText(QStringLiteral("mark"), with([](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); f.setFontFamilies({QStringLiteral("Courier New")}); }));
    cursor.insertText(QStringLiteral("2"), with([](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
    cursor.insertText(QStringLiteral("i"), with([](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("Привет 日本語 😀 ü\tTab\u2028Line\u00A0nbsp\u00ADsoft\u2011hyph"), plain);
    cursor.insertText(QStringLiteral("link"), with([](QTextCharFormat &f) { f.setAnchor(true); f.setAnchorHref(QStringLiteral("https://example.org/?a=1&b=ü")); f.setFontUnderline(true); }));
    cursor.insertText(QStringLiteral(" ; semicolon"), with([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("Font;With;Semis Ä")}); }));
    cursor.insertBlock(QTextBlockFormat());
    // Two insertBlock calls in a row leave one empty paragraph between the semicolon run and the
    // following text.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("after an empty paragraph"), plain);
    // Leaves an empty last paragraph, which the round trip must keep too.
    cursor.insertBlock(QTextBlockFormat());
    return &document;
}
}

TEST(RtfWriter, RoundTripKeepsTextAndFormat)
{
    QTextDocument empty;
    QTextDocument plainText;
    plainText.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    plainText.setPlainText(QStringLiteral("one\n\ntwo"));
    QTextDocument rich;
    richDocument(rich);
    // The empty document tests the degenerate case: one empty block written and read back.
    for (QTextDocument *original : {&empty, &plainText, &rich}) {
        const QByteArray rtf = RtfWriter::write(*original);
        SCOPED_TRACE(rtf.toStdString());
        // Every byte must be between 1 and 126: with signed char, bytes of 0x80 and above are
        // negative and fail the first test, and with unsigned char they fail the second, so all
        // non-ASCII text has to be escaped.
        for (const char c : rtf)
            ASSERT_TRUE(c > 0 && c < 0x7F) << "RTF is 7-bit text";
        const Read again = readRtf(rtf);
        EXPECT_TRUE(again.result.complete);
        EXPECT_EQ(again.document->toPlainText(), original->toPlainText());
        // layout compares formats as they look with defaults filled in, so properties stored
        // differently but shown the same still match.
        QStringList expected = layout(*original);
        // Font names cannot hold a semicolon in RTF.
        expected.replaceInStrings(QStringLiteral("Font;With;Semis"), QStringLiteral("FontWithSemis"));
        EXPECT_EQ(layout(*again.document), expected);
        // Reading and writing again is stable.
        again.document->setDefaultFont(original->defaultFont());
        // The read document gets the original's default font first, so both writes start from the
        // same default and the byte-for-byte comparison tests only what was read back.
        EXPECT_EQ(RtfWriter::write(*again.document), rtf);
    }
}

TEST(RtfWriter, RichTextFromHtmlCarriesOver)
{
    // What Qt's own rich-text widgets hold after a paste of HTML.
    QTextDocument html;
    html.setHtml(QStringLiteral("<h1>Head</h1><p>Some <b>bold</b> and <i>italic</i> <a href=\"https://x.org\">link</a>.</p>"
                                "<ul><li>first</li><li>second</li></ul><ol><li>one</li></ol>"
                                "<p align=\"center\" style=\"color:#ff0000\">red centre</p><img src=\"missing.png\"/>"));
    // HTML headings, lists and links go through the writer and come back through the reader.
    const Read read = readRtf(RtfWriter::write(html));
    EXPECT_TRUE(read.result.complete);
    EXPECT_EQ(paragraphs(*read.document),
              (QStringList{"Head", "Some bold and italic link.", "•\tfirst", "•\tsecond", "1.\tone", "red centre"}));
    const QTextDocument &d = *read.document;
    EXPECT_EQ(formatAt(d, "Head").fontWeight(), QFont::Bold);
    // Only the ordering of sizes is checked, as the heading size comes from Qt's HTML import.
    EXPECT_GT(formatAt(d, "Head").fontPointSize(), formatAt(d, "Some").fontPointSize());
    EXPECT_EQ(formatAt(d, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(d, "italic").fontItalic());
    EXPECT_EQ(formatAt(d, "link").anchorHref(), QStringLiteral("https://x.org"));
    EXPECT_EQ(formatAt(d, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(blockAt(d, "red").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_GT(blockAt(d, "first").leftMargin(), 0);
    EXPECT_EQ(blockAt(d, "first").textIndent(), -24);
}

TEST(RtfPlainText, BothWays)
{
    // Paragraphs are joined with "\n"; the sample's final empty paragraph is what leaves the
    // trailing newline.
    EXPECT_EQ(RtfToPlainText(kWordPad), QStringLiteral("Title\nRed blue italic and underlined and struck\nПривет, café €\n•\tOne\n•\tTwo\n"));
    // In plain text \line becomes "\n" and \~ becomes an ordinary space.
    EXPECT_EQ(RtfToPlainText(R"({\rtf1 a\line b\~c})"), QStringLiteral("a\nb c"));
    // Input that is not RTF yields an empty string rather than being passed through.
    EXPECT_EQ(RtfToPlainText("plain text, not RTF"), QString());
    const struct
    {
        const char *text;
        const char *back;
    } cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"{x} \\y\\ \t é 😀 \u00A0", "{x} \\y\\ \t é 😀  "},
        {"trailing\n", "trailing\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray rtf = PlainTextToRtf(QString::fromUtf8(c.text));
        // Every conversion, including that of the empty string, must start with this header.
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
        // CR LF and lone CR come back as "\n" and a no-break space comes back as a plain space, as
        // the second column of the cases shows.
        EXPECT_EQ(RtfToPlainText(rtf), QString::fromUtf8(c.back));
    }
}

TEST(RtfReader, HostileInputEndsWithABoundedDocument)
{
    // A million unclosed groups, far deeper than the reader goes, used both alone and as padding
    // around text.
    const QByteArray million(1000000, '{');
    const struct
    {
        const char *name;
        QByteArray rtf;
        const char *text; // nullptr: whatever was read
        // Whether the read may report complete: input ending inside a group, an escape or \bin
        // data must not.
        bool complete;
    } cases[] = {
        {"a million open groups", "{\\rtf1 a" + million, "a", false},
        {"deep text is dropped", "{\\rtf1 a" + nested(1000000, "deep") + "b}", "ab", false},
        {"unterminated group", "{\\rtf1 {\\b abc", "abc", false},
        {"text after the document", "{\\rtf1 abc}def{\\b x}", "abc", true},
        {"stray closing braces", "{\\rtf1 a}}}}", "a", true},
        {"huge font size", "{\\rtf1 \\fs999999999999999999999 x}", "x", true},
        {"huge indents", "{\\rtf1 \\li-99999999999\\fi99999999999\\sb99999999 x}", "x", true},
        {"a very long control word", "{\\rtf1 \\" + QByteArray(1000000, 'a') + "123 x}", "x", true},
        {"a very long number", "{\\rtf1 \\f" + QByteArray(1000000, '9') + " x}", "x", true},
        {"binary past the end", "{\\rtf1 a\\bin999999999999 b}", "a", false},
        {"negative binary", "{\\rtf1 a\\bin-5 b}", "ab", true},
        {"cut escape", "{\\rtf1 a\\'4", "a", false},
        {"bad escape", "{\\rtf1 a\\'zzb}", "azzb", true},
        {"backslash at the end", "{\\rtf1 a\\", "a", false},
        {"zero bytes", QByteArray("{\\rtf1 a\0b\\'00c}", 16), "abc", true},
        {"garbage words", "{\\rtf1 \\x\\y-\\z-1\\-\\'\\*\\*\\* a}", nullptr, true},
        {"colour table abuse", "{\\rtf1{\\colortbl\\red99999\\green-5;;;}\\cf2\\cf99999\\cf-1 x}", "x", true},
        {"font table abuse", "{\\rtf1{\\fonttbl\\f1\\f2\\f3{\\f-4 ;}{\\f5" + QByteArray(100000, 'n') + ";}}\\f5 x}", "x", true},
        {"a field in a field", "{\\rtf1{\\field{\\*\\fldinst{\\field{\\*\\fldinst HYPERLINK x}}}{\\fldrslt{\\fldrslt y}}}}", "y", true},
        {"not RTF", "hello", "", false},
        {"empty", "", "", false},
    };
    // Each case must finish and leave its document and flags within the expectations; a hang or
    // crash here fails the whole test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readRtf(c.rtf);
        // Cases whose text is nullptr only check the flags.
        if (c.text) {
            EXPECT_EQ(read.document->toPlainText(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(read.result.complete, c.complete);
        // isRtf is expected false for exactly the two cases named "not RTF" and "empty".
        EXPECT_EQ(read.result.isRtf, qstrcmp(c.name, "not RTF") != 0 && qstrcmp(c.name, "empty") != 0);
    }
    // An oversized \fs must clamp to the 1638-point size the test expects instead of overflowing.
    EXPECT_EQ(formatAt(*readRtf("{\\rtf1 \\fs999999999999999999999 x}").document, "x").fontPointSize(), 1638);
    // Text dropped for depth sets truncated as well as clearing complete.
    EXPECT_TRUE(readRtf("{\\rtf1 a" + million).result.truncated);
}

TEST(RtfReader, LimitsBoundTheDocument)
{
    // The "deep" case below shows the first value bounding group depth (3) and the loop shows the
    // second, 4000, bounding how much the document may hold.
    const RtfReadLimits small{3, 4000};
    const struct
    {
        const char *name;
        QByteArray rtf;
    } cases[] = {
        {"long text", "{\\rtf1 " + QByteArray(100000, 'x') + "}"},
        {"many paragraphs", "{\\rtf1 " + QByteArray("\\par ").repeated(100000) + "}"},
        {"many runs", "{\\rtf1 " + QByteArray("{\\b a}{\\i b}").repeated(100000) + "}"},
        {"many characters", "{\\rtf1 " + QByteArray("\\u8364?").repeated(100000) + "}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readRtf(c.rtf, small);
        // Every case exceeds the budget, so each must report truncated and therefore not complete.
        EXPECT_TRUE(read.result.truncated);
        EXPECT_FALSE(read.result.complete);
        // characterCount counts the final paragraph separator as well, so 4000 characters of
        // budget allow 4001.
        EXPECT_LE(read.document->characterCount(), 4001);
        // Paragraphs are charged RtfDocumentBuilder::kParagraphCost from the same budget, so 4000
        // / kParagraphCost paragraphs plus slack for the first and last block is the most
        // expected.
        EXPECT_LE(read.document->blockCount(), 4000 / RtfDocumentBuilder::kParagraphCost + 2);
        // Truncation keeps the prefix that fits instead of discarding everything read.
        EXPECT_GT(read.document->characterCount(), 1) << "what fits is kept";
    }
    const Read deep = readRtf("{\\rtf1 a{b{c{d}}}e}", small);
    // With depth 3, "a", "b" and "c" sit in groups one to three deep and "e" in the outer group;
    // only "d", four groups deep, is dropped.
    EXPECT_EQ(deep.document->toPlainText(), QStringLiteral("abce"));
    EXPECT_TRUE(deep.result.truncated);
}

TEST(RtfReader, ParagraphsOfManyRunsKeepTheirFormat)
{
    // Paragraphs of many runs go to the document before their end, where RTF gives their format.
    const QByteArray runs = QByteArray("{\\b a}{\\i b}").repeated(1000);
    // Each paragraph holds 2000 runs; the alignment words come before the runs, but the
    // paragraph's block format must still end up on the block.
    const Read read = readRtf("{\\rtf1 \\qc " + runs + "\\par\\pard\\qr " + runs + "\\par\\pard " + runs + "}");
    ASSERT_EQ(read.document->blockCount(), 3);
    const Qt::Alignment expected[] = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    QTextBlock block = read.document->begin();
    for (const Qt::Alignment alignment : expected) {
        EXPECT_EQ(block.text(), QString(QStringLiteral("ab").repeated(1000)));
        // Blocks written early must still receive the alignment set by their own \qc, \qr or the
        // bare \pard.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignment);
        // The first run of each paragraph is "{\b a}", so the first fragment must be bold; merging
        // runs would lose this.
        EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
        block = block.next();
    }
    // All groups close in this input, so flushing long paragraphs early must not mark the read
    // incomplete.
    EXPECT_TRUE(read.result.complete);
}
