// Bytes into the language file reader: any file must parse, and a lookup never returns more than the cap.
#include "core/settings/LanguageFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LanguageFile file = LanguageFile::fromBytes(bytes);
    for (const QString &text : {QStringLiteral("Settings"), QString::fromLatin1(bytes.left(64)), QString()}) {
        if (file.lookup(text).size() > LanguageFile::MaxResultLength)
            std::abort();
    }
    return 0;
}
