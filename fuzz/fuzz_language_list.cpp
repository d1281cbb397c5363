// Bytes from the web site into the language list and the language file check: any answer must parse,
// every name offered is a plain file name, and a file that passes the check reads as a language file.
#include "core/settings/LanguageFile.h"
#include "core/settings/LanguageFiles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LanguageFiles::Offered offered = LanguageFiles::ParseList(bytes);
    for (const QString &name : offered.names) {
        if (!LanguageFiles::IsPlainName(name) || name.contains(QLatin1Char('/')) || name.size() > LanguageFiles::MaxNameLength)
            std::abort();
    }
    for (const QString &name : offered.refused) {
        if (LanguageFiles::IsPlainName(name) || LanguageFiles::Printable(name).size() > LanguageFiles::MaxNameLength + 19)
            std::abort();
    }
    if (LanguageFiles::Check(bytes) == LanguageFiles::Problem::None && LanguageFile::fromBytes(bytes).size() == 0)
        std::abort();
    return 0;
}
