// A repository file and its journal into the loader: the input is split at a length in its first four
// bytes. Hostile counts and lengths must be refused before they cost memory, a damaged journal must be
// read up to its last good record, and whatever loads must go into the item table and round-trip through
// the writer.
#include "core/repository/ItemTable.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryLoader.h"
#include "core/repository/RepositoryPacket.h"
#include "core/files/Scrambler.h"
#include "core/Prompts.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {
void loadPair(const QByteArray &repository, const QByteArray &journalBytes)
{
    StoredPacket packet;
    try {
        packet = DecodeItemPacket(repository);
    } catch (const PacketFormatError &) {
        packet = StoredPacket();
        packet.fields = ItemFieldDefs();
        for (int i = 0; i < ItemFieldCount; ++i)
            packet.mapping.push_back(i);
    }
    JournalContents journal;
    try {
        journal = ParseJournal(journalBytes);
    } catch (const PacketFormatError &) {
    }
    if (journal.goodLength > journal.size && journal.exists)
        std::abort();
    LoadedRepository loaded;
    if (packet.matchesCurrentStructure())
        ReplayJournal(packet, {&journal}, loaded);
    ItemTable table;
    TakeStoredItems(table, std::move(packet));
    // What the writer makes of the table reads back into the same table: writing it again gives the
    // very same bytes.
    const QByteArray written = EncodeItemPacket(table, 7);
    ItemTable again;
    TakeStoredItems(again, DecodeItemPacket(written));
    if (again.storedCount() != table.storedCount() || EncodeItemPacket(again, 7) != written)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t split = std::min<size_t>(qFromLittleEndian<quint32>(data), size - 4);
    const QByteArray repository(reinterpret_cast<const char *>(data + 4), qsizetype(split));
    const QByteArray journal(reinterpret_cast<const char *>(data + 4 + split), qsizetype(size - 4 - split));
    // The files as the program reads them, and the raw bytes as an unscrambled packet, which lets the
    // fuzzer reach the packet reader's checks directly (the journal is always read scrambled: each
    // record carries a checksum, which only whole records pass).
    loadPair(Unscrambled(repository), journal);
    loadPair(repository, journal);
    return 0;
}
