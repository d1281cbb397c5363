#pragma once
#include "PreviewContent.h"

struct ItemRecord;
struct SharedState;

// Decides what the preview of one item shows and prepares it: empties the temp folder, unpacks a zipped
// stored copy into it, lists folders and archives, reads text files, writes the HTML item's page. The
// stored copy is found by the item's caption (a plain name in the working folder), then the caption is
// tested as an address, then the kind decides. Slow steps show their alert through state.prompts; every alert
// but the site's is closed again before returning.
// Throws IoError when unpacking, reading a file or writing the page fails, or when an HTML item's
// StartHTML or EndHTML header is not a whole number; nothing is to be shown then.
PreviewContent BuildItemPreview(SharedState &state, const ItemRecord &item);

// "Cannot preview this file", translated.
QString CannotPreviewText(const SharedState &state);
// "Loading file's content...", translated.
QString LoadingFileText(const SharedState &state);
