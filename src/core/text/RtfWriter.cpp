/*
 * Turns a QTextDocument into RTF bytes. It walks the blocks in order and writes each block's
 * paragraph controls, then a marker group for list items, then one braced group per fragment
 * carrying its font, size, style and colours. Fonts and colours are entered into Tables as runs
 * are written, so the header holding both tables can only be built after the body and is put in
 * front of it. Font 0 is the document's default family, and colour entry 0 stays "automatic".
 */
#include "core/text/RtfWriter.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {
int pixelsToTwips(qreal pixels)
{
    // Rounds to the nearest twip, so margins under about 0.03 pixels give 0 and the callers then
    // leave the control word out.
    return qRound(pixels * 15.0); // 96 pixels and 1440 twips an inch
}

void appendNumber(QByteArray &out, const char *word, qint64 value)
{
    out.append(word);
    out.append(QByteArray::number(value));
}

// Text as RTF: escapes for the characters RTF gives a meaning, \uN? for everything outside ASCII.
void appendText(QByteArray &out, QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\\': out.append("\\\\"); continue;
        case u'{': out.append("\\{"); continue;
        case u'}': out.append("\\}"); continue;
        case u'\t': out.append("\\tab "); continue;
        case QChar::LineSeparator:
        case u'\n': out.append("\\line "); continue;
        case QChar::Nbsp: out.append("\\~"); continue;
        case QChar::SoftHyphen: out.append("\\-"); continue;
        case 0x2011: out.append("\\_"); continue;
        case QChar::ObjectReplacementCharacter: continue; // an image or other object
        default: break;
        }
        // Control characters below 0x20 that the switch does not handle, and 0x7F, are dropped.
        if (unit >= 0x20 && unit < 0x7F) {
            out.append(char(unit));
        } else if (unit >= 0x80) {
            // \u takes a signed 16-bit number; "?" is what readers without Unicode show instead.
            appendNumber(out, "\\u", unit > 0x7FFF ? qint64(unit) - 0x10000 : qint64(unit));
            out.append('?');
        }
    }
}

// Prefers the first FontFamilies entry, then FontFamily, and only then the document's default
// family.
QString familyOf(const QTextCharFormat &format, const QString &fallback)
{
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    const QString family = format.property(QTextFormat::FontFamily).toString();
    return family.isEmpty() ? fallback : family;
}

// The point size of a run; sizes from HTML ("<h1>", "<font size=5>") are steps relative to the
// document's font, scaled the way Qt lays them out.
qreal pointSizeOf(const QTextCharFormat &format, qreal defaultSize)
{
    if (format.fontPointSize() > 0)
        return format.fontPointSize();
    if (!format.hasProperty(QTextFormat::FontSizeAdjustment))
        return defaultSize;
    // The adjustment is clamped to -2..4 and indexes from -2. With +1 and a 12 pt default, this
    // gives kSteps[3] = 1.2, so 14.4 pt.
    static constexpr qreal kSteps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    const int step = qBound(-2, format.intProperty(QTextFormat::FontSizeAdjustment), 4);
    return defaultSize * kSteps[step + 2];
}

QColor colourOf(const QBrush &brush)
{
    // An invalid colour tells appendRun to write no \cf or \highlight.
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

QString listMarker(const QTextBlock &block)
{
    // Called only for blocks in a list, so list is not null. Numbered styles use Qt's item text
    // and fall back to a bullet when that text is empty.
    const QTextList *list = block.textList();
    switch (list->format().style()) {
    case QTextListFormat::ListDisc: return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle: return QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare: return QStringLiteral("\u25AA");
    default: break;
    }
    const QString text = list->itemText(block);
    return text.isEmpty() ? QStringLiteral("\u2022") : text;
}

class Tables
{
public:
    // Index 0 is the default family, which \deff0 in the header makes the default font.
    explicit Tables(const QString &defaultFamily) { m_fonts.append(defaultFamily); }

    int font(const QString &family)
    {
        // A family already seen keeps its first index, so each name appears once in \fonttbl.
        qsizetype index = m_fonts.indexOf(family);
        if (index < 0) {
            m_fonts.append(family);
            index = m_fonts.size() - 1;
        }
        return int(index);
    }

    // Index in the colour table; entry 0 is "automatic".
    int colour(const QColor &colour)
    {
        // rgb() drops alpha, so colours that differ only in transparency share one entry.
        const QRgb rgb = colour.rgb();
        qsizetype index = m_colours.indexOf(rgb);
        if (index < 0) {
            m_colours.append(rgb);
            index = m_colours.size() - 1;
        }
        // The +1 skips the empty first entry that header() writes as the leading ";".
        return int(index) + 1;
    }

    QByteArray header() const
    {
        QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            appendNumber(out, "{\\f", i);
            out.append("\\fnil\\fcharset0 ");
            QString name = m_fonts[i];
            // A ';' would end the table entry early, so it is removed from the name.
            appendText(out, name.remove(u';'));
            out.append(";}");
        }
        out.append("}{\\colortbl ;");
        for (const QRgb rgb : m_colours) {
            appendNumber(out, "\\red", qRed(rgb));
            appendNumber(out, "\\green", qGreen(rgb));
            appendNumber(out, "\\blue", qBlue(rgb));
            out.append(';');
        }
        // The group opened by {\rtf1 is left open here; write() closes it after the body.
        out.append("}\r\n");
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colours;
};

void appendParagraphFormat(QByteArray &out, const QTextBlock &block, const QTextDocument &document)
{
    const QTextBlockFormat format = block.blockFormat();
    // \pard resets paragraph properties, so nothing carries over from the previous block.
    out.append("\\pard");
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        out.append("\\qc");
    else if (alignment & Qt::AlignRight)
        out.append("\\qr");
    else if (alignment & Qt::AlignJustify)
        out.append("\\qj");
    // Indent levels are multiplied by the document's indent width. For example, level 2 at 40 px
    // plus a 10 px margin gives 90 px, which is 1350 twips.
    qreal left = format.leftMargin() + format.indent() * document.indentWidth();
    qreal first = format.textIndent();
    if (const QTextList *list = block.textList()) {
        // A list item becomes a paragraph that hangs its marker a quarter inch to the left.
        left += list->format().indent() * document.indentWidth();
        // -24 px becomes -360 twips, pulling the first line back to where the \pntext marker sits.
        first = -24;
    }
    if (const int twips = pixelsToTwips(left))
        appendNumber(out, "\\li", twips);
    if (const int twips = pixelsToTwips(format.rightMargin()))
        appendNumber(out, "\\ri", twips);
    if (const int twips = pixelsToTwips(first))
        appendNumber(out, "\\fi", twips);
    if (const int twips = pixelsToTwips(format.topMargin()))
        appendNumber(out, "\\sb", twips);
    if (const int twips = pixelsToTwips(format.bottomMargin()))
        appendNumber(out, "\\sa", twips);
    out.append(' ');
}

void appendRun(QByteArray &out, Tables &tables, const QTextCharFormat &format, QStringView text,
               const QString &defaultFamily, qreal defaultSize)
{
    const QString href = format.isAnchor() ? format.anchorHref() : QString();
    if (!href.isEmpty()) {
        // A link becomes a field: the HYPERLINK instruction holds the target, and \fldrslt holds
        // the formatted run; both groups close at the end.
        out.append("{\\field{\\*\\fldinst{HYPERLINK \"");
        // The instruction quotes the target, so a quote in it is written as a URL escape.
        appendText(out, QString(href).replace(u'"', QLatin1String("%22")));
        out.append("\"}}{\\fldrslt");
    }
    appendNumber(out, "{\\f", tables.font(familyOf(format, defaultFamily)));
    // \fs counts half-points, so 10.5 pt becomes 21. The value is bounded to 1..3276.
    appendNumber(out, "\\fs", qBound(1, qRound(pointSizeOf(format, defaultSize) * 2), 3276));
    if (format.fontWeight() >= QFont::DemiBold)
        out.append("\\b");
    if (format.fontItalic())
        out.append("\\i");
    if (format.fontUnderline())
        out.append("\\ul");
    if (format.fontStrikeOut())
        out.append("\\strike");
    if (const QColor colour = colourOf(format.foreground()); colour.isValid())
        appendNumber(out, "\\cf", tables.colour(colour));
    if (const QColor colour = colourOf(format.background()); colour.isValid())
        appendNumber(out, "\\highlight", tables.colour(colour));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out.append("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out.append("\\sub");
    // The space ends the last control word, so text that starts with a letter or digit is not read
    // as part of it.
    out.append(' ');
    appendText(out, text);
    out.append('}');
    if (!href.isEmpty())
        out.append("}}");
}
}

QByteArray RtfWriter::write(const QTextDocument &document)
{
    const QFont defaultFont = document.defaultFont();
    const QString defaultFamily = defaultFont.family();
    // A font sized in pixels reports no point size, so runs then fall back to 12 pt.
    const qreal defaultSize = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12.0;
    Tables tables(defaultFamily);
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        appendParagraphFormat(body, block, document);
        if (block.textList()) {
            // The marker and a tab go in \pntext, and the paragraph's negative first-line indent
            // hangs them.
            body.append("{\\pntext ");
            appendText(body, listMarker(block));
            body.append("\\tab}");
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                appendRun(body, tables, fragment.charFormat(), fragment.text(), defaultFamily, defaultSize);
        }
        body.append("\\par\r\n");
    }
    // The body is built first because the font and colour tables are only complete after every run
    // has been written.
    return tables.header() + body + '}';
}
