// Scrambled bytes into the settings reader: any file must load into some store without a crash, and
// whatever loads must survive a save and a second load.
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsStore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    // Both the unscrambled file, as the program reads it, and the raw bytes taken as plain text, which
    // reach the text reader without the scrambler's mixing.
    for (const QByteArray &plain : {Unscrambled(raw), raw}) {
        SettingsStore store;
        store.loadFromLines(DecodeTextLines(plain));
        store.readInteger(QStringLiteral("Email"), QStringLiteral("Port"), 25);
        store.readBool(QStringLiteral("General Settings"), QStringLiteral("ZipFolder"), false);

        const QStringList lines = store.toLines();
        SettingsStore again;
        again.loadFromLines(DecodeTextLines(EncodeUtf16Lines(lines)));
        // Saving what was loaded and loading it again gives the same store.
        if (again.toLines() != lines)
            std::abort();
    }
    return 0;
}
