/*
 * Folds texts into the form searches compare and packs one or two folded parts into a FoldedText.
 * FoldForSearch is the one definition of folding: an all-ASCII text only has A to Z lowered and
 * NUL turned into a blank, while any other text goes through NFKD, loses its non-spacing and
 * enclosing marks and is case folded. FoldedText::fromParts folds each part through foldPart,
 * which tries a per-byte table built from FoldForSearch and falls back to the full fold. It then
 * stores the result as Latin-1 bytes or as raw UTF-16 bytes, two per unit.
 */
#include "core/text/SearchFolding.h"

#include <array>

namespace {
bool isDroppedMark(QChar c)
{
    // Accents are non-spacing marks; spacing ones are vowel signs of other scripts and stay.
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// What each Latin-1 character folds to when that is one Latin-1 character again, else -1 ("µ" folds to
// Greek "μ", "½" to "1⁄2"). Built once from FoldForSearch, so both ways fold alike.
const std::array<qint16, 256> &latin1Folds()
{
    // Built on first use; C++ makes the initialisation of a function-local static run once even
    // across threads. Each byte 0 to 255 is folded as a one-character text: "Ä" decomposes to "A"
    // plus a combining diaeresis, the mark is dropped and case folding gives "a", so the entry for
    // "Ä" holds "a".
    static const std::array<qint16, 256> table = [] {
        std::array<qint16, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QChar c{char16_t(b)};
            const QString folded = FoldForSearch(QStringView(&c, 1));
            // A fold longer than one character, or one that leaves Latin-1, gives -1, and
            // foldLatin1Units then gives up on the whole part.
            t[size_t(b)] = folded.size() == 1 && folded[0].unicode() <= 0xff ? qint16(folded[0].unicode()) : qint16(-1);
        }
        return t;
    }();
    return table;
}

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// A part folded: Latin-1 bytes, or UTF-16 when a character does not fit.
struct FoldedPart
{
    QByteArray latin1;
    QString wide;
    bool isWide = false;
};

template <typename Char>
bool foldLatin1Units(const Char *units, qsizetype count, QByteArray *out)
{
    const std::array<qint16, 256> &folds = latin1Folds();
    // The output is sized up front. On a false return its bytes are only partly written, and
    // foldPart either overwrites them or leaves them unused.
    out->resize(count);
    char *to = out->data();
    for (qsizetype i = 0; i < count; ++i) {
        // The cast to quint8 assumes every unit is at most 0xff; foldPart checks a wide part with
        // fitsLatin1 before calling.
        const qint16 f = folds[size_t(quint8(units[i]))];
        if (f < 0)
            return false;
        to[i] = char(f);
    }
    return true;
}

FoldedPart foldPart(const FoldedText::Part &part)
{
    FoldedPart folded;
    if (!part.isWide) {
        if (foldLatin1Units(reinterpret_cast<const quint8 *>(part.latin1.data()), part.latin1.size(), &folded.latin1))
            return folded;
        // One byte without a one-byte fold sends the whole part through the full fold, not just
        // that byte.
        folded.wide = FoldForSearch(QString(part.latin1));
    } else {
        if (fitsLatin1(part.wide) && foldLatin1Units(part.wide.utf16(), part.wide.size(), &folded.latin1))
            return folded;
        folded.wide = FoldForSearch(part.wide);
    }
    // Folding may bring a wide text down to Latin-1 ("Ａ" to "a").
    if (fitsLatin1(folded.wide)) {
        folded.latin1 = folded.wide.toLatin1();
        folded.wide.clear();
        return folded;
    }
    folded.isWide = true;
    return folded;
}

QString asWide(const FoldedPart &part)
{
    return part.isWide ? part.wide : QString::fromLatin1(part.latin1);
}
}

QString FoldForSearch(QStringView text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    QString folded;
    if (ascii) {
        folded.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            folded[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u == 0 ? u' ' : u);
        }
        return folded;
    }
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (isDroppedMark(c))
            continue;
        folded.append(c.unicode() == 0 ? QChar(u' ') : c);
    }
    return folded.toCaseFolded();
}

FoldedText FoldedText::fromParts(Part only)
{
    return fromParts(only, Part());
}

FoldedText FoldedText::fromParts(Part first, Part second)
{
    FoldedPart a = foldPart(first);
    // A default Part has null views in both members, so the one-argument fromParts takes the
    // single-part branch. An empty but non-null second part still counts as present.
    const bool hasSecond = second.isWide ? !second.wide.isNull() : !second.latin1.isNull();
    FoldedText text;
    if (!hasSecond) {
        text.m_wide = a.isWide;
        text.m_bytes = a.isWide ? QByteArray(reinterpret_cast<const char *>(a.wide.utf16()), a.wide.size() * 2)
                                : std::move(a.latin1);
        return text;
    }
    FoldedPart b = foldPart(second);
    if (!a.isWide && !b.isWide) {
        // When the folded content starts with the folded caption, only the content is kept.
        // Caption "Notes" and content "Notes on x" fold to "notes" and "notes on x", so the bytes
        // are "notes on x" with no NUL; an empty caption is always such a prefix.
        if (b.latin1.startsWith(a.latin1)) {
            text.m_bytes = std::move(b.latin1);
        } else {
            text.m_bytes.reserve(a.latin1.size() + 1 + b.latin1.size());
            // FoldForSearch turned every NUL into a blank, so this NUL is the only one and marks
            // the boundary between the parts.
            text.m_bytes.append(a.latin1).append('\0').append(b.latin1);
        }
        return text;
    }
    const QString wa = asWide(a);
    const QString wb = asWide(b);
    // When the two forms differ, both sides are widened so that the prefix test and the join are
    // done in UTF-16. The result is then wide even though one part was Latin-1.
    const QString joined = wb.startsWith(wa) ? wb : wa + QChar(u'\0') + wb;
    text.m_wide = true;
    text.m_bytes = QByteArray(reinterpret_cast<const char *>(joined.utf16()), joined.size() * 2);
    return text;
}
