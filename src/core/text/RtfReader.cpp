/*
 * Parses RTF bytes into a QTextDocument. Parser walks the bytes with a stack of groups; each group
 * carries character and paragraph state and a destination that decides where its text goes. Raw
 * bytes wait in m_pendingBytes until a control word, symbol or group boundary makes flushBytes
 * decode them in the current font's code page. The decoded text grows a run until the character
 * state changes, then goes to RtfDocumentBuilder. The font table, colour table and field
 * instructions fill tables that charFormat and codePageOf read later. Group depth and the
 * builder's budget bound the work.
 */
#include "core/text/RtfReader.h"

#include "core/text/CodePageDecoder.h"
#include "core/text/RtfDocumentBuilder.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
// Table sizes that no real document comes near; entries past them are ignored.
constexpr int kMaxFonts = 32768;
// Indexes past this colour count are ignored by charFormat's range check.
constexpr int kMaxColours = 32768;
constexpr int kMaxFields = 65536;
constexpr qsizetype kMaxFieldInstruction = 2048;
constexpr qsizetype kMaxFontName = 256;
// A longer word becomes an empty name that matches no table entry; after \* it still skips the
// group.
constexpr int kMaxWordLength = 32;  // longer control words are read whole and ignored
// Digits past the tenth are read but not added, so a long parameter cannot overflow before it is
// clamped to int.
constexpr int kMaxParameterDigits = 10;
// 22 inches × 1440 twips an inch = 31680.
constexpr int kMaxTwips = 31680;    // 22 inches: indents and spacing beyond are clamped
// Half-points, so 3276 is 1638 pt.
constexpr int kMaxHalfPoints = 3276; // 1638 pt

// Where a group's text goes. Text builds the document; FontTable and ColorTable fill their tables;
// FieldInstruction collects a field's instruction; UnicodeAlternative drops the text.
enum class Destination { Text, FontTable, ColorTable, FieldInstruction, UnicodeAlternative };

// Several RTF words share one meaning, for example sect and page both end a paragraph like par.
enum class Word {
    Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, UnicodeSkip, Unicode, Binary,
    FontTable, ColorTable, Field, FieldInstruction, FieldResult, UnicodePair, UnicodeText, Skip,
    Font, Charset, CodePage, Red, Green, Blue,
    Plain, FontSize, Bold, Italic, Underline, UnderlineNone, Strike, Foreground, Background,
    Superscript, Subscript, NoSuperSub, Hidden,
    Par, Pard, Line, Tab, AlignLeft, AlignCenter, AlignRight, AlignJustify,
    LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter, InTable, Cell, Row,
    Character,
};

// The meaning of a control word, plus the character it stands for when it names one.
struct WordInfo
{
    Word word;
    char16_t character = 0; // for Word::Character
};

// Built once on first use. Besides the listed words it maps every underline style to Underline and
// every destination to be skipped to Skip.
const std::unordered_map<std::string_view, WordInfo> &words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"ansi", {Word::Ansi}}, {"mac", {Word::Mac}}, {"pc", {Word::Pc}}, {"pca", {Word::Pca}},
            {"ansicpg", {Word::AnsiCodePage}}, {"deff", {Word::DefaultFont}}, {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}}, {"bin", {Word::Binary}},
            {"fonttbl", {Word::FontTable}}, {"colortbl", {Word::ColorTable}}, {"field", {Word::Field}},
            {"fldinst", {Word::FieldInstruction}}, {"fldrslt", {Word::FieldResult}},
            {"upr", {Word::UnicodePair}}, {"ud", {Word::UnicodeText}},
            {"f", {Word::Font}}, {"fcharset", {Word::Charset}}, {"cpg", {Word::CodePage}},
            {"red", {Word::Red}}, {"green", {Word::Green}}, {"blue", {Word::Blue}},
            {"plain", {Word::Plain}}, {"fs", {Word::FontSize}}, {"b", {Word::Bold}}, {"i", {Word::Italic}},
            {"ul", {Word::Underline}}, {"ulnone", {Word::UnderlineNone}}, {"strike", {Word::Strike}},
            {"striked", {Word::Strike}}, {"cf", {Word::Foreground}}, {"cb", {Word::Background}},
            {"highlight", {Word::Background}}, {"chcbpat", {Word::Background}},
            {"super", {Word::Superscript}}, {"sub", {Word::Subscript}}, {"nosupersub", {Word::NoSuperSub}},
            {"v", {Word::Hidden}},
            {"par", {Word::Par}}, {"sect", {Word::Par}}, {"page", {Word::Par}}, {"pard", {Word::Pard}},
            {"line", {Word::Line}}, {"tab", {Word::Tab}}, {"ql", {Word::AlignLeft}}, {"qc", {Word::AlignCenter}},
            {"qr", {Word::AlignRight}}, {"qj", {Word::AlignJustify}}, {"qd", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}}, {"lin", {Word::LeftIndent}}, {"ri", {Word::RightIndent}},
            {"rin", {Word::RightIndent}}, {"fi", {Word::FirstIndent}}, {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}}, {"intbl", {Word::InTable}}, {"cell", {Word::Cell}},
            {"nestcell", {Word::Cell}}, {"row", {Word::Row}}, {"nestrow", {Word::Row}},
            {"emdash", {Word::Character, 0x2014}}, {"endash", {Word::Character, 0x2013}},
            {"bullet", {Word::Character, 0x2022}}, {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}}, {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}}, {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}}, {"qmspace", {Word::Character, 0x2005}},
            {"zwj", {Word::Character, 0x200D}}, {"zwnj", {Word::Character, 0x200C}},
            {"zwbo", {Word::Character, 0x200B}}, {"ltrmark", {Word::Character, 0x200E}},
            {"rtlmark", {Word::Character, 0x200F}},
        };
        // Underline styles all read as underline; \ulc (its colour) is not one of them.
        for (const char *name : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                                 "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                                 "ulwave"})
            t.emplace(name, WordInfo{Word::Underline});
        // Destinations whose content is not part of the text.
        for (const char *name :
             {"stylesheet", "info", "pict", "object", "objdata", "result", "header", "headerl", "headerr", "headerf",
              "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "themedata", "colorschememapping",
              "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
              "revtbl", "pgdsctbl", "shppict", "nonshppict", "shp", "shpinst", "shptxt", "sp", "sn", "sv", "pn",
              "pntxta", "pntxtb", "filetbl", "template", "docvar", "userprops", "private", "xe", "tc", "txe",
              "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "bkmkstart", "bkmkend", "formfield",
              "datafield", "background", "mmathPr", "wgrffmtfilter", "fchars", "lchars", "atnid", "atnauthor",
              "atrfstart", "atrfend", "protusertbl", "passwordhash", "listpicture", "panose", "falt", "fname"})
            t.emplace(name, WordInfo{Word::Skip});
        return t;
    }();
    return table;
}

// The character state a group carries. Two states that compare equal share a run, so any field
// that changes output must be compared.
struct CharState
{
    int font = -1; // -1: the default font (\deff)
    // 24 half-points, which is 12 pt.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0; // colour table index; 0 is "automatic"
    int background = 0;
    int vertical = 0; // 1 superscript, -1 subscript
    int link = -1;    // index into the links found in fields

    bool operator==(const CharState &) const = default;
};

// Paragraph properties, applied when the paragraph ends.
struct ParagraphState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool inTable = false;
};

// Copied whole when a group opens and popped when it closes, which is how RTF restores the outer
// state at '}'.
struct Group
{
    CharState chars;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
    // Index into m_fields of the field this group belongs to; inner groups inherit it by copy.
    int field = -1;
    bool ignorable = false; // after \*: an unknown destination is skipped
};

struct FontEntry
{
    QString name;
    int codePage = -1; // -1: the document's code page
};

struct Field
{
    QString instruction;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -1 for a character that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

qreal twipsToPixels(int twips)
{
    // For example, 720 twips is 48 pixels.
    return twips / 15.0; // 1440 twips an inch, 96 pixels an inch
}

// The link target of a HYPERLINK field: its first quoted argument (or first word), "#..." after \l.
QString hyperlinkTarget(const QString &instruction)
{
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // 9 is the length of "HYPERLINK". For `HYPERLINK \l "top"` the target is "#top". A quote that
    // never closes takes the rest of the text.
    QString rest = text.mid(9).trimmed();
    bool local = false;
    if (rest.startsWith(QLatin1String("\\l"))) {
        local = true;
        rest = rest.mid(2).trimmed();
    }
    QString target;
    if (rest.startsWith(u'"')) {
        const qsizetype end = rest.indexOf(u'"', 1);
        target = rest.mid(1, end < 0 ? -1 : end - 1);
    } else {
        target = rest.section(u' ', 0, 0);
    }
    if (target.isEmpty())
        return {};
    return local ? QLatin1Char('#') + target : target;
}

// One parse of one byte array. m_pos and m_end point into the caller's bytes, so the array must
// outlive the parser.
class Parser
{
public:
    // A depth below 1 is raised to 1 so the root group always fits.
    Parser(const QByteArray &rtf, QTextDocument &document, const RtfReadLimits &limits)
        : m_pos(rtf.constData())
        , m_end(rtf.constData() + rtf.size())
        , m_builder(document, limits.maxOutputUnits)
        , m_maxDepth(qMax(limits.maxDepth, 1))
    {
    }

    RtfReadResult run();

private:
    // run pushes the root group first and closeGroup never pops it, so the stack is not empty
    // while parsing.
    Group &group() { return m_stack.back(); }
    void openGroup();
    void closeGroup();
    bool skipGroup();
    void controlWord();
    void controlSymbol(char symbol);
    void handleWord(std::string_view name, bool hasParameter, int parameter);
    void addByte(char byte);
    void addPlainBytes();
    void addUnits(QStringView units);
    void flushBytes();
    void flushRun();
    void endParagraph();
    void commitFont();
    int codePageOf(const CharState &chars) const;
    QTextCharFormat charFormat(const CharState &chars) const;
    QTextBlockFormat blockFormat(const ParagraphState &paragraph) const;

    const char *m_pos;
    const char *m_end;
    RtfDocumentBuilder m_builder;
    const int m_maxDepth;
    CodePageDecoder m_decoder;
    std::vector<Group> m_stack;
    bool m_truncated = false;
    // Set when the root group's closing brace is read; parsing stops there.
    bool m_closed = false;

    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    int m_skipCharacters = 0; // \uN fallback still to skip
    // Raw bytes not yet decoded. They stay together so that a multibyte character split over
    // several \'hh escapes decodes as one.
    QByteArray m_pendingBytes;
    QString m_runText;
    CharState m_runChars;
    // A \cell leaves a tab to be written before the next text of the row, so the row's last cell
    // gets no trailing tab.
    bool m_pendingCellTab = false;

    QHash<int, FontEntry> m_fonts;
    // The font-table entry being read and its index; -1 when no entry is open.
    int m_fontIndex = -1;
    FontEntry m_font;
    QList<QColor> m_colours;
    // Colour components since the last ';'; -1 means not given.
    int m_red = -1, m_green = -1, m_blue = -1;
    // One entry per \field; a fldrslt whose instruction gives a HYPERLINK target adds it to
    // m_links, and CharState::link indexes that list.
    std::vector<Field> m_fields;
    QStringList m_links;
};

RtfReadResult Parser::run()
{
    RtfReadResult result;
    const char *start = m_pos;
    // Leading blanks are allowed; anything else that does not start with {\rtf returns the default
    // result and adds nothing.
    while (start < m_end && (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n'))
        ++start;
    if (m_end - start < 5 || std::string_view(start, 5) != "{\\rtf")
        return result;
    result.isRtf = true;
    // Past the '{' of the root group, which is pushed right after.
    m_pos = start + 1;
    // openGroup never lets the stack grow past m_maxDepth entries, so with this reserve pushing
    // never reallocates.
    m_stack.reserve(size_t(m_maxDepth) + 1);
    m_stack.emplace_back();

    // Stops at the end of the input, after the root group closes, or once the budget is spent.
    while (m_pos < m_end && !m_closed && !m_builder.exhausted()) {
        const char c = *m_pos++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            if (m_pos < m_end && isLetter(*m_pos))
                controlWord();
            else if (m_pos < m_end)
                controlSymbol(*m_pos++);
            break;
        case '\t':
            flushBytes();
            if (m_skipCharacters > 0)
                --m_skipCharacters;
            else
                addUnits(u"\t");
            break;
        default:
            // Line breaks in the file are not text, and neither are other control bytes.
            if (static_cast<unsigned char>(c) >= 0x20)
                addByte(c);
            // Called after every other byte, blank or not, to take the plain text that follows in
            // one piece.
            addPlainBytes();
            break;
        }
    }
    flushBytes();
    flushRun();
    const Group &last = m_stack.back();
    m_builder.finish(blockFormat(last.paragraph), charFormat(last.chars));
    // A spent budget also counts as truncation; complete needs the root group closed and nothing
    // cut.
    m_truncated = m_truncated || m_builder.exhausted();
    result.truncated = m_truncated;
    result.complete = m_closed && !m_truncated;
    return result;
}

void Parser::openGroup()
{
    // Bytes before the brace decode with the outer group's font, before the inner group can change
    // it.
    flushBytes();
    m_skipCharacters = 0;
    // Too deep: the whole group is skipped, including its closing brace, so the stack stays as it
    // is.
    if (int(m_stack.size()) >= m_maxDepth) {
        m_truncated = true;
        skipGroup();
        return;
    }
    // The inner group starts as a copy of the outer state; a pending \* applies only to the group
    // it was written in.
    Group inner = group();
    inner.ignorable = false;
    m_stack.push_back(inner);
}

void Parser::closeGroup()
{
    flushBytes();
    m_skipCharacters = 0;
    // A font entry not ended by ';' is still kept when its table closes.
    if (group().destination == Destination::FontTable && m_fontIndex >= 0 && !m_font.name.isEmpty())
        commitFont();
    // The root stays on the stack so run can read its state for the final paragraph.
    if (m_stack.size() == 1) {
        m_closed = true;
        return;
    }
    m_stack.pop_back();
}

// Skips to the end of the group just opened, braces, escapes and \bin data included. Returns false at
// the end of the input.
bool Parser::skipGroup()
{
    // Counts brace depth. Escaped characters are passed over so \{ and \} do not count, and \binN
    // skips N raw bytes that may hold braces. The count is capped at 2^40 and then at what is left
    // of the input.
    qint64 depth = 1;
    while (m_pos < m_end) {
        const char c = *m_pos++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return true;
        } else if (c == '\\' && m_pos < m_end) {
            if (!isLetter(*m_pos)) {
                ++m_pos; // an escaped character, hex digits after \' are plain text here
                continue;
            }
            const char *name = m_pos;
            while (m_pos < m_end && isLetter(*m_pos))
                ++m_pos;
            const bool binary = std::string_view(name, size_t(m_pos - name)) == "bin";
            qint64 count = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                count = qMin<qint64>(count * 10 + (*m_pos - '0'), qint64(1) << 40);
                ++m_pos;
            }
            if (m_pos < m_end && *m_pos == ' ')
                ++m_pos;
            if (binary)
                m_pos += qMin<qint64>(count, m_end - m_pos);
        }
    }
    return false;
}

void Parser::controlWord()
{
    const char *name = m_pos;
    while (m_pos < m_end && isLetter(*m_pos))
        ++m_pos;
    const qsizetype length = m_pos - name;
    bool negative = false;
    // A '-' belongs to the parameter only when a digit follows it, as in \fs-5.
    if (m_pos + 1 < m_end && *m_pos == '-' && isDigit(m_pos[1])) {
        negative = true;
        ++m_pos;
    }
    bool hasParameter = false;
    qint64 value = 0;
    int digits = 0;
    while (m_pos < m_end && isDigit(*m_pos)) {
        hasParameter = true;
        if (digits++ < kMaxParameterDigits)
            value = value * 10 + (*m_pos - '0');
        ++m_pos;
    }
    if (m_pos < m_end && *m_pos == ' ')
        ++m_pos;
    // Clamped to int, so handleWord always gets a value in range.
    value = std::clamp<qint64>(negative ? -value : value, INT32_MIN, INT32_MAX);
    const std::string_view word = length <= kMaxWordLength ? std::string_view(name, size_t(length)) : std::string_view();

    // Pending text is decoded before the word can change the font or code page it depends on.
    flushBytes();
    if (word == "bin") {
        // Binary data counts as one fallback character and is never text.
        m_pos += std::clamp<qint64>(value, 0, m_end - m_pos);
        if (m_skipCharacters > 0)
            --m_skipCharacters;
        return;
    }
    // While fallback characters remain, any other word is consumed as one and does nothing.
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    handleWord(word, hasParameter, int(value));
}

void Parser::controlSymbol(char symbol)
{
    // \'hh adds one byte without flushing, so neighbouring escapes decode together. A first
    // character that is not hex consumes nothing; a single hex digit is consumed and dropped.
    if (symbol == '\'') {
        const int high = m_pos < m_end ? hexValue(*m_pos) : -1;
        if (high < 0)
            return;
        const int low = m_pos + 1 < m_end ? hexValue(m_pos[1]) : -1;
        m_pos += low < 0 ? 1 : 2;
        if (low >= 0 && (high || low)) // a cut escape or a zero byte is no text
            addByte(char(high * 16 + low));
        return;
    }
    // Escaped braces and backslash are literal bytes of the text.
    if (symbol == '{' || symbol == '}' || symbol == '\\') {
        addByte(symbol);
        return;
    }
    flushBytes();
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    switch (symbol) {
    // Marks the group so the next word must be one handleWord honours, or the group is skipped.
    case '*':
        group().ignorable = true;
        break;
    case '~':
        addUnits(u"\u00A0");
        break;
    case '-':
        addUnits(u"\u00AD");
        break;
    case '_':
        addUnits(u"\u2011");
        break;
    case '\r':
    case '\n':
        endParagraph();
        break;
    default:
        break; // \| \: and unknown symbols have no text
    }
}

void Parser::handleWord(std::string_view name, bool hasParameter, int parameter)
{
    Group &g = group();
    const auto found = words().find(name);
    if (g.ignorable) {
        g.ignorable = false;
        const bool honoured = found != words().end()
            && (found->second.word == Word::UnicodeText || found->second.word == Word::FieldInstruction);
        if (!honoured) {
            skipGroup();
            closeGroup();
            return;
        }
    }
    if (found == words().end())
        return;
    // \b turns bold on and \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    CharState &chars = g.chars;
    ParagraphState &paragraph = g.paragraph;
    switch (found->second.word) {
    case Word::Ansi: m_documentCodePage = 1252; break;
    case Word::Mac: m_documentCodePage = 10000; break;
    case Word::Pc: m_documentCodePage = 437; break;
    case Word::Pca: m_documentCodePage = 850; break;
    case Word::AnsiCodePage:
        if (hasParameter && parameter > 0)
            m_documentCodePage = parameter;
        break;
    case Word::DefaultFont:
        if (hasParameter)
            m_defaultFont = parameter;
        break;
    case Word::UnicodeSkip:
        if (hasParameter)
            g.unicodeSkip = std::clamp(parameter, 0, 255);
        break;
    case Word::Unicode: {
        if (!hasParameter)
            break;
        // Writers give code units above 32767 as negative numbers; some give whole code points.
        const qint64 value = parameter < 0 ? qint64(parameter) + 65536 : parameter;
        if (value >= 0 && value <= 0xFFFF) {
            const char16_t unit = char16_t(value);
            addUnits(QStringView(&unit, 1));
        } else if (value > 0xFFFF && value <= 0x10FFFF) {
            const char32_t codePoint = char32_t(value);
            addUnits(QString::fromUcs4(&codePoint, 1));
        } else {
            break; // no character: its fallback stays as the text
        }
        // Set after the character is added, so the fallback text that follows is what gets
        // skipped.
        m_skipCharacters = g.unicodeSkip;
        break;
    }
    case Word::Binary: break; // handled while reading the word
    case Word::FontTable: g.destination = Destination::FontTable; break;
    case Word::ColorTable:
        g.destination = Destination::ColorTable;
        // A second colour table replaces the first.
        m_colours.clear();
        break;
    case Word::Field:
        // Beyond kMaxFields no entry is made, so the field's \fldinst is skipped and its result is
        // plain text.
        if (m_fields.size() < size_t(kMaxFields)) {
            m_fields.emplace_back();
            g.field = int(m_fields.size()) - 1;
        }
        break;
    case Word::FieldInstruction:
        if (g.field >= 0) {
            g.destination = Destination::FieldInstruction;
        } else {
            skipGroup();
            closeGroup();
        }
        break;
    case Word::FieldResult:
        g.destination = Destination::Text;
        if (g.field >= 0) {
            // Only a HYPERLINK instruction makes the result a link; the link is set in the
            // result's group, so only its text carries the anchor.
            const QString target = hyperlinkTarget(m_fields[size_t(g.field)].instruction);
            if (!target.isEmpty()) {
                m_links.append(target);
                chars.link = int(m_links.size()) - 1;
            }
            g.field = -1;
        }
        break;
    case Word::UnicodePair: g.destination = Destination::UnicodeAlternative; break;
    case Word::UnicodeText: g.destination = Destination::Text; break;
    case Word::Skip:
        skipGroup();
        closeGroup();
        break;
    case Word::Font:
        if (!hasParameter)
            break;
        if (g.destination == Destination::FontTable) {
            // \fN in the table starts a new entry and keeps the previous one if it has a name.
            if (m_fontIndex >= 0 && !m_font.name.isEmpty())
                commitFont();
            m_fontIndex = parameter;
            m_font = FontEntry();
        } else {
            chars.font = parameter;
        }
        break;
    case Word::Charset:
        if (g.destination == Destination::FontTable && hasParameter)
            m_font.codePage = CodePageDecoder::codePageForCharset(parameter);
        break;
    case Word::CodePage:
        if (g.destination == Destination::FontTable && hasParameter && parameter > 0)
            m_font.codePage = parameter;
        break;
    // Components wait until the ';' that ends the colour.
    case Word::Red: m_red = std::clamp(parameter, 0, 255); break;
    case Word::Green: m_green = std::clamp(parameter, 0, 255); break;
    case Word::Blue: m_blue = std::clamp(parameter, 0, 255); break;
    // Character properties return to their defaults, but the link stays, so \plain inside a
    // hyperlink's result keeps the anchor.
    case Word::Plain: chars = CharState{.link = chars.link}; break;
    case Word::FontSize:
        // No parameter or one below 1 gives the default 24 half-points.
        chars.halfPoints = hasParameter && parameter > 0 ? qMin(parameter, kMaxHalfPoints) : 24;
        break;
    case Word::Bold: chars.bold = on; break;
    case Word::Italic: chars.italic = on; break;
    case Word::Underline: chars.underline = on; break;
    case Word::UnderlineNone: chars.underline = false; break;
    case Word::Strike: chars.strike = on; break;
    case Word::Foreground: chars.foreground = qMax(parameter, 0); break;
    case Word::Background: chars.background = qMax(parameter, 0); break;
    case Word::Superscript: chars.vertical = on ? 1 : 0; break;
    case Word::Subscript: chars.vertical = on ? -1 : 0; break;
    case Word::NoSuperSub: chars.vertical = 0; break;
    case Word::Hidden: chars.hidden = on; break;
    case Word::Par: endParagraph(); break;
    // Resets the paragraph properties only; it does not end the paragraph.
    case Word::Pard: paragraph = ParagraphState(); break;
    // U+2028 stays inside the block, so \line is a break within the paragraph.
    case Word::Line: addUnits(QStringView(u"\u2028")); break;
    case Word::Tab: addUnits(u"\t"); break;
    case Word::AlignLeft: paragraph.alignment = Qt::AlignLeft; break;
    case Word::AlignCenter: paragraph.alignment = Qt::AlignHCenter; break;
    case Word::AlignRight: paragraph.alignment = Qt::AlignRight; break;
    case Word::AlignJustify: paragraph.alignment = Qt::AlignJustify; break;
    case Word::LeftIndent: paragraph.left = std::clamp(parameter, -kMaxTwips, kMaxTwips); break;
    case Word::RightIndent: paragraph.right = std::clamp(parameter, -kMaxTwips, kMaxTwips); break;
    case Word::FirstIndent: paragraph.first = std::clamp(parameter, -kMaxTwips, kMaxTwips); break;
    case Word::SpaceBefore: paragraph.before = std::clamp(parameter, 0, kMaxTwips); break;
    case Word::SpaceAfter: paragraph.after = std::clamp(parameter, 0, kMaxTwips); break;
    case Word::InTable: paragraph.inTable = on; break;
    case Word::Cell:
        if (g.destination == Destination::Text) {
            // Two \cell with no text between them: the first cell was empty, so its tab is written
            // now. "\cell\cell x\cell\row" gives "\t\tx".
            if (m_pendingCellTab) {
                m_pendingCellTab = false;
                addUnits(u"\t"); // the cell before was empty
            }
            m_pendingCellTab = true;
        }
        break;
    case Word::Row:
        // The pending tab of the row's last cell is dropped.
        m_pendingCellTab = false;
        endParagraph();
        break;
    case Word::Character: {
        const char16_t unit = found->second.character;
        addUnits(QStringView(&unit, 1));
        break;
    }
    }
}

void Parser::addByte(char byte)
{
    // Each byte counts as one fallback character, including those from \'hh.
    if (m_skipCharacters > 0) {
        --m_skipCharacters;
        return;
    }
    switch (group().destination) {
    case Destination::Text:
    case Destination::FieldInstruction:
        m_pendingBytes.append(byte);
        break;
    case Destination::FontTable:
        // A ';' ends the entry; the name limit counts both the decoded name and the bytes still
        // pending.
        if (byte == ';') {
            flushBytes();
            commitFont();
        } else if (m_font.name.size() + m_pendingBytes.size() < kMaxFontName) {
            m_pendingBytes.append(byte);
        }
        break;
    case Destination::ColorTable:
        if (byte == ';') {
            // ";" with no components gives an invalid colour, which charFormat does not apply; a
            // single missing component counts as 0.
            if (m_colours.size() < kMaxColours)
                m_colours.append(m_red < 0 && m_green < 0 && m_blue < 0
                                     ? QColor()
                                     : QColor(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0)));
            m_red = m_green = m_blue = -1;
        }
        break;
    case Destination::UnicodeAlternative:
        break;
    }
}

// Takes the plain text that follows in one piece: most of a document's bytes.
void Parser::addPlainBytes()
{
    const Destination destination = group().destination;
    // Not used while fallback characters remain, since each byte must pass addByte to be counted,
    // nor for the tables, which watch each byte for ';'.
    if (m_skipCharacters > 0 || (destination != Destination::Text && destination != Destination::FieldInstruction))
        return;
    const char *start = m_pos;
    while (m_pos < m_end) {
        const char c = *m_pos;
        if (c == '\\' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20)
            break;
        ++m_pos;
    }
    m_pendingBytes.append(start, m_pos - start);
}

void Parser::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    QString text;
    const Group &g = group();
    // A font name decodes with its own entry's code page, set by \fcharset or \cpg before the
    // name; other text uses the current font's code page.
    const int codePage = g.destination == Destination::FontTable
        ? (m_font.codePage >= 0 ? m_font.codePage : m_documentCodePage)
        : codePageOf(g.chars);
    m_decoder.decode(codePage, m_pendingBytes.constData(), m_pendingBytes.size(), text);
    m_pendingBytes.clear();
    addUnits(text);
}

void Parser::addUnits(QStringView units)
{
    if (units.isEmpty())
        return;
    Group &g = group();
    switch (g.destination) {
    case Destination::Text:
        // Hidden text is dropped and a pending cell tab stays pending.
        if (g.chars.hidden)
            return;
        if (!(g.chars == m_runChars)) {
            flushRun();
            m_runChars = g.chars;
        }
        // The tab joins the new run, so it takes the character state of the text after it.
        if (m_pendingCellTab) {
            m_pendingCellTab = false;
            m_runText.append(u'\t');
        }
        m_runText.append(units);
        // Long runs go to the document in pieces so that the budget is checked as the text grows.
        if (m_runText.size() >= 65536)
            flushRun();
        break;
    case Destination::FontTable:
        if (m_font.name.size() < kMaxFontName)
            m_font.name.append(units.left(kMaxFontName - m_font.name.size()));
        break;
    case Destination::FieldInstruction:
        // The instruction is capped at kMaxFieldInstruction units; anything more is dropped.
        if (g.field >= 0) {
            QString &instruction = m_fields[size_t(g.field)].instruction;
            if (instruction.size() < kMaxFieldInstruction)
                instruction.append(units.left(kMaxFieldInstruction - instruction.size()));
        }
        break;
    case Destination::ColorTable:
    case Destination::UnicodeAlternative:
        break;
    }
}

void Parser::flushRun()
{
    if (m_runText.isEmpty())
        return;
    // The format is built now, from the font and colour tables as they stand at the flush.
    m_builder.appendRun(std::move(m_runText), charFormat(m_runChars));
    // Reassigned so the run text is a defined empty string after the move.
    m_runText = QString();
}

void Parser::endParagraph()
{
    // A \par outside the text, such as in the font table, ends nothing.
    if (group().destination != Destination::Text)
        return;
    m_pendingCellTab = false;
    flushRun();
    // Uses the group's state at the \par, since RTF gives paragraph properties before the
    // paragraph ends.
    m_builder.endParagraph(blockFormat(group().paragraph), charFormat(group().chars));
}

void Parser::commitFont()
{
    // New indexes are refused once kMaxFonts entries exist, but an existing index can still be
    // replaced; the open entry is reset either way.
    if (m_fontIndex >= 0 && (m_fonts.size() < kMaxFonts || m_fonts.contains(m_fontIndex))) {
        m_font.name = m_font.name.trimmed();
        m_fonts.insert(m_fontIndex, m_font);
    }
    m_fontIndex = -1;
    m_font = FontEntry();
}

int Parser::codePageOf(const CharState &chars) const
{
    // Font -1 means the \deff font. An unknown font, or one without a code page, uses the
    // document's.
    const auto font = m_fonts.constFind(chars.font >= 0 ? chars.font : m_defaultFont);
    if (font != m_fonts.constEnd() && font->codePage >= 0)
        return font->codePage;
    return m_documentCodePage;
}

QTextCharFormat Parser::charFormat(const CharState &chars) const
{
    QTextCharFormat format;
    const auto font = m_fonts.constFind(chars.font >= 0 ? chars.font : m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    // 24 half-points give 12 pt.
    format.setFontPointSize(chars.halfPoints / 2.0);
    if (chars.bold)
        format.setFontWeight(QFont::Bold);
    if (chars.italic)
        format.setFontItalic(true);
    if (chars.underline)
        format.setFontUnderline(true);
    if (chars.strike)
        format.setFontStrikeOut(true);
    // Index 0 is automatic, and indexes past the table or naming an invalid colour are left unset.
    if (chars.foreground > 0 && chars.foreground < m_colours.size() && m_colours[chars.foreground].isValid())
        format.setForeground(m_colours[chars.foreground]);
    if (chars.background > 0 && chars.background < m_colours.size() && m_colours[chars.background].isValid())
        format.setBackground(m_colours[chars.background]);
    if (chars.vertical != 0)
        format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
    if (chars.link >= 0) {
        format.setAnchor(true);
        format.setAnchorHref(m_links[chars.link]);
    }
    return format;
}

QTextBlockFormat Parser::blockFormat(const ParagraphState &paragraph) const
{
    QTextBlockFormat format;
    format.setAlignment(paragraph.alignment);
    // Only nonzero values are set; a negative first indent makes a hanging indent.
    if (paragraph.left != 0)
        format.setLeftMargin(twipsToPixels(paragraph.left));
    if (paragraph.right != 0)
        format.setRightMargin(twipsToPixels(paragraph.right));
    if (paragraph.first != 0)
        format.setTextIndent(twipsToPixels(paragraph.first));
    if (paragraph.before != 0)
        format.setTopMargin(twipsToPixels(paragraph.before));
    if (paragraph.after != 0)
        format.setBottomMargin(twipsToPixels(paragraph.after));
    return format;
}
}

RtfReader::RtfReader(RtfReadLimits limits)
    : m_limits(limits)
{
}

RtfReadResult RtfReader::read(const QByteArray &rtf, QTextDocument &document) const
{
    // Undo is off while parsing so the builder's edit is not recorded; the old setting is restored
    // afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    RtfReadResult result;
    {
        // The parser lives in its own scope so the builder's destructor ends the edit block before
        // undo is turned back on.
        Parser parser(rtf, document, m_limits);
        result = parser.run();
    }
    document.setUndoRedoEnabled(undo);
    return result;
}
