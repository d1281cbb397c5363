#pragma once
#include "core/repository/RepositoryJournal.h"
#include "core/repository/RepositoryPacket.h"

#include <QString>
#include <QStringList>

// The files of one repository. Beside the repository file lie the journal of the changes made since it
// was written, and the generation before it with the journal that led from there to it: when the
// repository file is damaged, the previous generation plus both journals give the items back.
struct RepositoryFiles
{
    QString repository;      // "ClipboardContainer.stm"
    QString journal;         // "ClipboardContainer.journal"
    QString previous;        // "ClipboardContainer.previous.stm"
    QString previousJournal; // "ClipboardContainer.previous.journal"

    // The files beside a repository file (its name without ".stm" gives the others' stem).
    static RepositoryFiles of(const QString &repositoryPath);
};

// What the loader found and did.
struct LoadedRepository
{
    StoredPacket packet; // the repository with every journal change after it applied, in stored order
    quint64 lastSeq = 0; // the last change the packet holds, or the highest sequence number seen, if higher
    bool repositoryExists = false;
    bool currentFormat = false; // the repository file was written in the current format version
    QString repositoryDamage; // the repository file could not be decoded: why (empty when it could)
    bool fromPrevious = false; // the items came from the previous generation (the repository was damaged or missing)
    QString journalDamage;    // the journal is not one (a foreign or damaged header): why; it was not used
    JournalContents journal;  // the journal as found, without its records (for the writer: where it ends)
    int changesApplied = 0;
    int changesSkipped = 0;    // changes that did not apply (a delete of a missing ID), each logged
    int damagedStretches = 0;  // damaged stretches skipped inside the journals
    bool tornTail = false;     // the journal ends in a torn or damaged record
    // Saved changes after the repository that no journal gave back: sequence numbers missing between
    // the records read, and whole records that failed their check. A record cut short by a crash was
    // never confirmed as saved and is not counted.
    int changesLost = 0;
    QStringList damagedJournals; // the journal files in which damage was found (not only a torn tail)
};

// Every reader of a repository uses this: the repository file, then the journal records after it in
// order (the previous journal first, for records a crash left only there). A damaged or missing
// repository file falls back to the previous generation (or to nothing) plus the journal records after
// it. Every record of a damaged journal that checks out is used; what is lost is counted. A torn tail
// is left out; a change that does not apply is skipped and logged. Nothing on disk is changed. Throws
// IoError when a file exists but cannot be read.
LoadedRepository LoadRepositoryFiles(const QString &repositoryPath);

// Applies the journal records after packet.journalSeq to packet (which must have the current structure),
// in order, and keeps count in loaded (changes applied, skipped and missing between the records; missing
// before the first record only when the packet names the change it ends with). Returns the highest
// sequence number seen.
quint64 ReplayJournal(StoredPacket &packet, const std::vector<const JournalContents *> &journals, LoadedRepository &loaded);
