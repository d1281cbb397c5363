// Scrambled bytes into the repository reader: hostile counts and lengths must be refused before they
// cost memory, and whatever decodes must go into the item table and round-trip through the writer.
#include "core/ItemTable.h"
#include "core/Repository.h"
#include "core/RepositoryPacket.h"
#include "core/Scrambler.h"
#include "core/UserInterface.h"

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
        SilentUserInterface ui;
        ItemTable table;
        // Field names match without regard to case and in any order; only the very layout the writer
        // uses comes back byte for byte.
        bool sameLayout = packet.matchesCurrentStructure();
        for (size_t i = 0; sameLayout && i < packet.fields.size(); ++i)
            sameLayout = packet.mapping[i] == int(i) && packet.fields[i].name == ItemFieldDefs()[i].name;
        TakeStoredItems(table, std::move(packet), ui);
        const QByteArray written = EncodeItemPacket(table);
        if (sameLayout && written != plain)
            std::abort();
        const StoredPacket again = DecodeItemPacket(written);
        if (int(again.records.size()) != table.storedCount())
            std::abort();
    }
    return 0;
}
