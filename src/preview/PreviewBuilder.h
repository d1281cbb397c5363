#pragma once
#include "PreviewContent.h"
#include "PreviewListings.h"

struct ItemRecord;
struct SharedState;

// Decides what the preview of one item shows and prepares it: empties the temp folder, unpacks a zipped
// stored copy into it, lists archives, reads text files, cuts the HTML item's document out of its block.
// The stored copy is found by the item's caption (a plain name in the working folder), then the caption is
// tested as an address, then the kind decides. Nothing is fetched: an address is shown, not loaded, and a
// folder to list is named in the result (PreviewContent::listFolder) for a walk off the GUI thread. Texts,
// pages and files are shown up to kPreviewTextLimit, ended by the line PreviewCutText. Slow steps show
// their alert through state.prompts and close it again before returning.
// Throws IoError when unpacking or reading a file fails, or when an HTML item's StartHTML or EndHTML
// header is not a whole number; nothing is to be shown then.
PreviewContent BuildItemPreview(SharedState &state, const ItemRecord &item);

// The most of a text, page or RTF a preview shows, in characters (bytes of a file): a 50 MB text would
// hold the window for seconds.
constexpr qsizetype kPreviewTextLimit = 256 * 1024;
// "Showing the first 256 KB", translated: the last line of a preview that was cut.
QString PreviewCutText(const SharedState &state);
// "Scanning folder...", translated: the alert while a folder is listed.
QString ScanningFolderText(const SharedState &state);
// The line that ends a folder listing that left entries out (ListingEndLine), translated.
QString ListingEndText(const SharedState &state, const FolderListingResult &result);

// "Cannot preview this file", translated.
QString CannotPreviewText(const SharedState &state);
// "Loading file's content...", translated.
QString LoadingFileText(const SharedState &state);
