#pragma once
#include "core/repository/RepositoryPacket.h"

#include <QString>
#include <QStringList>

struct SharedState;

// The repository file "ClipboardContainer.stm" of a settings folder: the item table as a packet
// (RepositoryPacket.h), scrambled with the data-file key, always written whole and atomically.

QString RepositoryFilePath(const QString &settingsFolder);

// Fills the item table from folder's repository file; a missing file gives an empty table. A damaged or
// foreign file is never overwritten by a later save: it is renamed to
// "ClipboardContainer.corrupt-<yyyyMMdd-HHmmss>.stm" in the same folder, the user is told where it went,
// and the table starts empty. Throws IoError when the file cannot be read or cannot be moved aside.
void LoadRepository(SharedState &state, const QString &folder);
// The same for the settings folder in use.
void LoadRepository(SharedState &state);

// Writes the whole item table to the repository file of the settings folder in use. Throws IoError;
// the table in memory keeps its content, so the next successful save writes it.
void SaveRepository(SharedState &state);

// Takes a stored packet into the item table: a packet of the current structure is taken whole (IDs and
// order kept); any other is copied field by field with new IDs from 1 and then saved at once.
void AdoptStoredItems(SharedState &state, StoredPacket packet);
// The taking itself, without saving: returns true when the packet was copied field by field. Lets
// pending events run now and then during a long copy. The table's save hooks are off meanwhile.
bool TakeStoredItems(ItemTable &table, StoredPacket packet);

// Reads and decodes a repository file without changing anything on disk; a missing file gives an empty
// packet of the current structure. Throws IoError and PacketFormatError.
StoredPacket ReadRepositoryFile(const QString &path);

// One-time conversion of early repositories whose contents were kept as comma text: every content
// becomes its names as lines (CR LF after each). Runs only while "FixedContent" is off, then sets it.
void FixContentOnce(SharedState &state);

// Writes "Groups" as comma text and saves the settings file; nothing while the settings store is gone.
void SaveGroupList(SharedState &state, const QStringList &groups);

// After-post and after-delete of the item table save the repository.
void AttachRepositoryHooks(SharedState &state);
