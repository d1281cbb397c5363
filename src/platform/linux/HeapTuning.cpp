/*
 * Applies the mmap threshold and the mapping cap through mallopt, only when building against
 * glibc.
 */
#include "HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TuneHeapForCapturedContents()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeTransientBytes);
    mallopt(M_MMAP_MAX, kMaxLargeMappings);
#endif
}
