#pragma once

// Tunes the C library's allocator for a program that keeps copied texts for hours.
//
// A capture holds several passing copies of the text as UTF-16 (twice the size of the kept copy) while it
// stores the kept copy. From the heap, those passing copies leave holes between the kept contents that later
// captures only partly fill: memory the process keeps but no longer uses. Blocks of
// kLargeTransientBytes and more are therefore mapped on their own and given back when freed; the kept
// contents of ordinary copies stay smaller than that and remain in the heap. The number of such mappings
// is capped so that a repository of many large items cannot use up the system's mapping limit: past the
// cap, large blocks come from the heap again.
//
// Does nothing where the C library is not glibc.
void TuneHeapForCapturedContents();

constexpr int kLargeTransientBytes = 16 * 1024;
constexpr int kMaxLargeMappings = 16384;
