#pragma once

// Item kinds (ContentType): also the index of the kind's icon in the item icon list.
namespace ContentKind {
inline constexpr int Text = 0;
inline constexpr int File = 1;
inline constexpr int Folder = 2;
inline constexpr int Image = 3;
inline constexpr int Url = 4;
inline constexpr int Html = 5;
inline constexpr int RichText = 6;
inline constexpr int FirstOwnIcon = 7;
// Items with a stored copy of a file in the working folder.
inline bool isFileLike(int kind) { return kind == File || kind == Image || kind >= FirstOwnIcon; }
// Items whose content is the text itself (plain text, URL or e-mail address, HTML, rich text).
inline bool isTextLike(int kind) { return kind == Text || kind == Url || kind == Html || kind == RichText; }
}
