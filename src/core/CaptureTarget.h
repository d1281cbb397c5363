#pragma once

// The item the capture found or appended last: the capture marks it used (TouchItem), and a copy back
// names the item it wrote so that the capture of that write marks the same item. Only capture and copy
// back set it; the views keep their own current items.
struct CaptureTarget
{
    int itemId = -1;
    // While a clipboard pass runs, an item it appends counts as used from its append on, so that the
    // append and the first use are one save (one journal record); usedNewItemId is the item appended so.
    bool countsNewItemUsed = false;
    int usedNewItemId = -1;
};
