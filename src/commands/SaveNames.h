#pragma once
#include <QString>

struct ItemRecord;

// What the save dialog proposes for an item: a file name and the extension added to a name typed without
// one (no dot; empty for none).
struct ProposedSaveName
{
    QString fileName;
    QString defaultSuffix;
};

// Plain text "Clipboard.txt", HTML "Clipboard.html", rich text "RichText.rtf"; an e-mail address without
// its angle brackets; a URL's host after its first "." up to the first "/" (empty when no "/" follows); a
// file, folder or picture its caption with up to five characters of its extension. The name is always
// usable as one file name (SafeFileName).
ProposedSaveName ProposeSaveName(const ItemRecord &item);

// name as one file name in a folder: separators and control characters become "_", "." and ".." become
// empty, and a name longer than a file system takes (255 bytes in UTF-8) is cut before its extension.
QString SafeFileName(const QString &name);
