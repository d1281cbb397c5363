/*
 * Builds the file name and default extension that the save dialog proposes for an item, and cleans
 * any name so it fits as one Linux file name. ProposeSaveName picks a fixed name for the three
 * text kinds. For a URL item it takes the bare e-mail address or a host-like part of the caption.
 * For any other kind it takes the caption and its short extension. Every name and extension it
 * derives from a caption passes through SafeFileName, which replaces separators and control
 * characters and trims the name to 255 UTF-8 bytes while keeping a short extension.
 */
#include "SaveNames.h"

#include "capture/TextItems.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/ItemTable.h"

#include <QFileInfo>

namespace {
// The longest file name that Linux file systems take, in bytes.
constexpr int kMaxNameBytes = 255;
// An extension of at most five characters after the dot is kept when a long name is cut and is
// proposed as the default suffix; a longer tail counts as part of the base name.
constexpr int kMaxSuffixChars = 5;

QString emailWithoutBrackets(const QString &caption)
{
    if (!caption.endsWith(QLatin1Char('>')))
        return caption;
    const QString withoutEnd = caption.left(caption.size() - 1);
    const int open = withoutEnd.indexOf(QLatin1Char('<'));
    return open < 0 ? withoutEnd : withoutEnd.mid(open + 1);
}

// "https://www.example.com/page" gives "example.com": after the first ".", up to the first "/".
// Without any "." the host after the scheme is proposed.
QString urlName(const QString &caption)
{
    const int dot = caption.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        const int scheme = caption.indexOf(QStringLiteral("://"));
        const QString rest = scheme < 0 ? caption : caption.mid(scheme + 3);
        return rest.section(QLatin1Char('/'), 0, 0);
    }
    const QString rest = caption.mid(dot + 1);
    const int slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rest.left(slash);
}

QString extensionOf(const QString &caption)
{
    // The text after the last ".", cut to five characters: "photo.jpeg" gives "jpeg", "a.backup1"
    // gives "backu", and no dot gives an empty string.
    const int dot = caption.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return caption.mid(dot + 1, kMaxSuffixChars);
}
}

QString SafeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f) ? QLatin1Char('_') : c;
    // After replacement these two would still name the folder itself or its parent, so they give
    // no name at all.
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QString();
    if (safe.toUtf8().size() <= kMaxNameBytes)
        return safe;
    // Keep a short extension, cut the base name by whole characters (never half a surrogate pair).
    const int dot = safe.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (a hidden-file name) gives no suffix, and the suffix with its dot may be at
    // most six characters. Example: 300 "a" plus ".txt" keeps ".txt" and cuts the base to 251
    // characters.
    const QString suffix = dot > 0 && safe.size() - dot <= kMaxSuffixChars + 1 ? safe.mid(dot) : QString();
    QString base = suffix.isEmpty() ? safe : safe.left(dot);
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > kMaxNameBytes) {
        base.chop(1);
        // Chopping a low surrogate leaves its high surrogate at the end; this second chop removes
        // it too, so no half character remains.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + suffix;
}

ProposedSaveName ProposeSaveName(const ItemRecord &item)
{
    const int kind = item.values[fContentType].toInt();
    const QString caption = item.values[fCaption].toString();
    switch (kind) {
    case ContentKind::Text:
        return {QStringLiteral("Clipboard.txt"), QStringLiteral("txt")};
    case ContentKind::Html:
        return {QStringLiteral("Clipboard.html"), QStringLiteral("html")};
    case ContentKind::RichText:
        return {QStringLiteral("RichText.rtf"), QStringLiteral("rtf")};
    case ContentKind::Url:
        // E-mail addresses are URL items too. A link has no default suffix, so the save code alone
        // decides whether ".desktop" is added.
        return {SafeFileName(IsEmailAddress(caption) ? emailWithoutBrackets(caption) : urlName(caption)), QString()};
    default:
        // The extension goes through SafeFileName as well, so a "/" or control character in it
        // becomes "_".
        return {SafeFileName(caption), SafeFileName(extensionOf(caption))};
    }
}
