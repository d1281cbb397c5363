// Reads arbitrary bytes as the web site's version text, the way the version check does.
#include "update/VersionNumber.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const int version = ParseVersionText(bytes);
    // Either no version at all, or a plain number from a text within the cap.
    if (version < -1 || version > 999999999 || (version >= 0 && bytes.size() > MaxVersionTextBytes))
        __builtin_trap();
    if (version >= 0 && ParseVersionText(bytes) != version)
        __builtin_trap();
    return 0;
}
