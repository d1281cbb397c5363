/*
 * Turns what the preview's editor holds into an EditedItem, or into nothing when the stored item
 * should stay, and writes an EditedItem back to the table in one update.
 */
#include "EditInPlace.h"

#include "core/SharedState.h"
#include "core/text/TextLines.h"

namespace {
// The caption taken from edited plain text is cut to this many characters.
constexpr int kCaptionWidth = 255;
}

std::optional<EditedItem> FinishPlainTextEdit(const ItemRecord &item, const QString &viewerText)
{
    const QString text = NormalLines(viewerText);
    if (text == item.values[fTheContent].toString())
        return std::nullopt;
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    EditedItem edited;
    edited.content = NormalLines(trimmed);
    edited.caption = SplitLines(trimmed).value(0).left(kCaptionWidth);
    // The size is counted in units of 1024 characters: 2048 characters give 2.0.
    edited.itemSize = edited.content.size() / 1024.0;
    return edited;
}

std::optional<EditedItem> FinishRichTextEdit(const QByteArray &viewerRtf, bool modified)
{
    if (!modified)
        return std::nullopt;
    EditedItem edited;
    edited.content = QString::fromUtf8(viewerRtf);
    edited.itemSize = edited.content.size() / 1024.0;
    return edited;
}

bool ApplyEditedItem(SharedState &state, int id, const EditedItem &edited)
{
    ItemFieldValues values{{fTheContent, edited.content}, {fItemSize, edited.itemSize}};
    // Rich text edits leave caption empty, so only plain text edits change the caption.
    if (edited.caption)
        values.push_back({fCaption, *edited.caption});
    return state.items.updateItem(id, values);
}
