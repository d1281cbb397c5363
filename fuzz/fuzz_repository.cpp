// Scrambled bytes into the repository reader: hostile counts and lengths must be refused before they
// cost memory, and whatever decodes must go into the item table and round-trip through the writer.
#include "core/Prompts.h"
#include "core/files/Scrambler.h"
#include "core/repository/ItemTable.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryPacket.h"
#include "core/repository/RepositorySaveCache.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    // The file as the program reads it, and the raw bytes as an unscrambled packet, which lets the
    // fuzzer reach the packet reader's checks directly.
    for (const QByteArray &plain : {Unscrambled(raw), raw}) {
        StoredPacket packet;
        try {
            packet = DecodeItemPacket(plain);
        } catch (const PacketFormatError &) {
            continue;
        }
        ItemTable table;
        TakeStoredItems(table, std::move(packet));
        // What the writer makes of the table reads back into the same table: writing it again gives the
        // very same bytes.
        const QByteArray written = EncodeItemPacket(table);
        ItemTable again;
        TakeStoredItems(again, DecodeItemPacket(written));
        if (again.storedCount() != table.storedCount() || EncodeItemPacket(again) != written)
            std::abort();
        // The incremental writer gives the bytes of a full save, also after changes in the middle and at
        // the end of the table.
        RepositorySaveCache cache;
        const QString path = QStringLiteral("unused");
        if (cache.fileBytes(table, path) != Scrambled(written))
            std::abort();
        for (int row : {table.storedCount() / 2, table.storedCount() - 1}) {
            if (table.storedCount() == 0)
                break;
            table.moveTo(row);
            table.edit();
            table.setValue(fTimesUsed, qint64(row));
            table.post();
            if (cache.fileBytes(table, path) != Scrambled(EncodeItemPacket(table)))
                std::abort();
        }
    }
    return 0;
}
