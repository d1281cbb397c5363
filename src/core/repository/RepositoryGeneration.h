#pragma once
#include "core/repository/ItemTable.h"

#include <QString>

#include <memory>
#include <vector>

// Writes a new generation of the repository file: records (a snapshot of the item table), the next ID and
// the last journal change they hold, encoded and scrambled in pieces of about a megabyte straight into a
// temporary file, so that no copy of the whole file is kept in memory. The file in place becomes the
// previous generation ("ClipboardContainer.previous.stm") and the new one takes its place; both steps are
// renames of whole, flushed files. Safe to run on another thread: it only reads the snapshot. Throws
// IoError; the repository file is then as it was.
void WriteRepositoryGeneration(const QString &repositoryPath, const std::vector<std::shared_ptr<const ItemRecord>> &records,
                               int nextId, quint64 journalSeq);
