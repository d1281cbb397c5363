#pragma once
#include "core/repository/RepositoryPacket.h"

#include <QString>
#include <QStringList>

struct SharedState;

// The repository file "ClipboardContainer.stm" of a settings folder: the item table as a packet
// (RepositoryPacket.h), scrambled with the data-file key, written whole and atomically now and then; the
// journal beside it ("ClipboardContainer.journal", RepositoryJournal.h) holds every change since.

QString RepositoryFilePath(const QString &settingsFolder);

// Fills the item table from folder's repository file and the journal after it (RepositoryLoader.h); a
// missing file gives an empty table. A damaged or foreign file is never overwritten by a later save: it is
// renamed to "ClipboardContainer.corrupt-<yyyyMMdd-HHmmss>.stm" in the same folder, the table takes the
// previous generation plus the journal after it (or the journal alone), the user is told where the file
// went and what was recovered, and the recovered items are written at once. A journal that is not one is
// set aside the same way. A file that cannot be read at all (no rights, an I/O error) may hold items
// that come back: the user is asked to try again, to start a new repository (the file is then renamed to
// "ClipboardContainer.unreadable-<yyyyMMdd-HHmmss>.stm") or to go on without one; in the last case the
// table stays empty and RepositoryWritable is false until a later load reads a file. Throws IoError when
// a file cannot be moved aside.
void LoadRepository(SharedState &state, const QString &folder);
// The same for the settings folder in use.
void LoadRepository(SharedState &state);

// False while the repository file of the settings folder in use exists but could not be read and the user
// did not start a new one: nothing may then be captured or saved, so that the file is never replaced.
bool RepositoryWritable(const SharedState &state);
// The (translated) reason shown in the status bar and the tray tip while captures are refused.
QString RepositoryUnavailableText(const SharedState &state);

// Makes every change of the item table since the last save durable in the repository of the settings
// folder in use: one journal record, flushed to the disk, or the whole file when the journal cannot
// describe the change (RepositoryStore.h). Throws IoError, also while the repository is not writable; the
// files are then as they were and the table in memory keeps its content, so the next successful save
// writes it.
void SaveRepository(SharedState &state);
// Writes the whole repository file and empties the journal, when the journal holds anything. For a clean
// exit and before anything reads the repository file without its journal. Throws IoError.
void CompactRepository(SharedState &state);
// At a clean exit: saves what is pending, compacts when the journal has grown past its threshold (a
// failure there is only logged: the journal keeps every change) and lets go of the files. Returns, for
// the user, what could not be saved and is lost with the exit (empty when everything is on disk).
QString CloseRepository(SharedState &state);

// Takes a stored packet into the item table: a packet of the current structure is taken whole (IDs and
// order kept); any other is copied field by field with new IDs from 1 and then saved at once. Such a
// packet comes from the old writer, which kept texts as comma text: the content of every text-like item
// (kinds 0, 4, 5, 6) that is one line becomes its names as lines (CR LF after each) as it is copied.
// File, folder and picture items are never touched, nor is any record of the current structure.
void AdoptStoredItems(SharedState &state, StoredPacket packet);
// The taking itself, without saving: returns true when the packet was copied field by field. Lets
// pending events run now and then during a long copy. The table's save hooks are off meanwhile.
bool TakeStoredItems(ItemTable &table, StoredPacket packet);

// Reads and decodes a repository file and replays its journal, without changing anything on disk; a
// missing file gives an empty packet of the current structure. Throws IoError, and PacketFormatError when
// the file or its journal is damaged.
StoredPacket ReadRepositoryFile(const QString &path);

// The one-time conversion of early repositories whose texts were kept as comma text belongs to the
// repository's own format: it happens while a file of the old writer's structure is taken over (see
// TakeStoredItems), never to a file this program wrote, so a lost settings file cannot rewrite item
// texts. This only sets "FixedContent" (and saves the settings file) when it is off.
void FixContentOnce(SharedState &state);

// Writes "Groups" as comma text and saves the settings file; nothing while the settings store is gone.
void SaveGroupList(SharedState &state, const QStringList &groups);

// After-post and after-delete of the item table save the repository.
void AttachRepositoryHooks(SharedState &state);
