#pragma once
#include <QLatin1StringView>
#include <QByteArray>
#include <QString>
#include <QStringView>

// The form texts are compared in when someone searches for them: compatibility decomposition (NFKD), the
// combining marks dropped and letter case folded, so that "koln", "KÖLN" and "Köln" are the same word, and
// "ﬁ" reads "fi". A NUL character reads as a blank (it separates the parts of a FoldedText).
QString FoldForSearch(QStringView text);

// A folded text as a search keeps it for every item: Latin-1 bytes when every folded character fits
// (nearly every copied text, at one byte per character), UTF-16 otherwise. Several parts (an item's caption
// and its content) are kept as one text with a NUL between them, which no pattern character matches.
class FoldedText
{
public:
    // One part to fold: Latin-1 bytes or UTF-16, as the text is kept.
    struct Part
    {
        Part() = default;
        Part(QLatin1StringView text) : latin1(text) {}
        Part(QStringView text) : wide(text), isWide(true) {}
        Part(const QString &text) : wide(text), isWide(true) {}
        QLatin1StringView latin1;
        QStringView wide;
        bool isWide = false;
    };

    FoldedText() = default;
    // Folds the parts and joins them; a first part that the second one starts with is left out (a caption
    // that is the start of the content costs nothing).
    static FoldedText fromParts(Part first, Part second);
    static FoldedText fromParts(Part only);

    bool isWide() const { return m_wide; }
    // Latin-1 bytes (when !isWide()).
    QByteArrayView latin1() const { return m_bytes; }
    // UTF-16 code units (when isWide()).
    QStringView wide() const
    {
        return QStringView(reinterpret_cast<const char16_t *>(m_bytes.constData()), m_bytes.size() / 2);
    }
    // Bytes held, for the memory the search costs.
    qsizetype byteSize() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    bool m_wide = false;
};
