// Archive bytes from the working folder into the ZIP readers: whatever the archive holds, nothing may be
// written outside the target folder, and the readers never crash or read past their limits.
#include "capture/ZipExtract.h"
#include "core/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
int entriesBelow(const QString &folder)
{
    int n = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("input.zip"));
    const QString outside = dir.filePath(QStringLiteral("outside/"));
    const QString target = dir.filePath(QStringLiteral("outside/target/"));
    QDir().mkpath(target);
    {
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        ZipEntryNames(zip);
        FirstZipEntry(zip);
        ExtractFirstZipEntry(zip, target);
        ExtractZip(zip, target);
    } catch (const IoError &) {
    }
    // The target sits in its own folder: anything else appearing there escaped it.
    if (entriesBelow(outside) != entriesBelow(target) + 1)
        std::abort();
    if (entriesBelow(dir.path()) != entriesBelow(outside) + 2)
        std::abort();
    return 0;
}
