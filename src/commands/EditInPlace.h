#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

struct ItemRecord;
struct SharedState;

// The finish rules of editing an item's text in the preview. LastUsed and TimesUsed never change.
struct EditedItem
{
    QString content;
    std::optional<QString> caption; // plain text only: the first line, at most 255 characters
    double itemSize = 0;            // characters of content / 1024
};

// Plain text: the viewer's text in lines with CR LF after each. Unchanged from the stored content, or
// only blanks and control characters: nothing (the stored item stays). Otherwise the text trimmed of
// blanks and control characters at both ends.
std::optional<EditedItem> FinishPlainTextEdit(const ItemRecord &item, const QString &viewerText);
// Rich text: the viewer's document written as RTF; nothing when the document was not modified (a
// re-written RTF never equals the captured bytes, so the document's own modified flag decides).
std::optional<EditedItem> FinishRichTextEdit(const QByteArray &viewerRtf, bool modified);

// Posts the edit to the record with id (its own save follows); false when the record is gone.
bool ApplyEditedItem(SharedState &state, int id, const EditedItem &edited);
