#pragma once
#include <QString>
#include <QStringList>

// Copies made when files and folders are stored. Errors are IoError with the system's message.

// Copies one file over target: the copy is written beside it and renamed into place, so a failure leaves
// the old target as it was. Throws when source cannot be read or target cannot be written.
void CopyFileReplacing(const QString &source, const QString &target);
// Copies the open file fd (read from its start, whatever its position) over target the same way. Its holes
// stay holes: only the parts that hold data are read and written, so a sparse file takes no more room than
// it does at its source. The file is never named again, so what its path points at by now plays no part.
void CopyOpenFileReplacing(int fd, const QString &target);
// Copies the whole tree below sourceFolder into targetFolder (created as needed; files present in both are
// replaced, others kept). A source file that cannot be opened is skipped; a failed write throws. Links are
// copied as links and never followed, so the copy never reaches outside the source tree. Throws when
// sourceFolder is not a folder. created, when given, receives every folder, file and link the copy made
// where nothing was before, in the order made, so that a failed copy can take back exactly those.
void CopyTree(const QString &sourceFolder, const QString &targetFolder, QStringList *created = nullptr);
// Zips every file below folder into zipPath (replaced when present): Deflate entries named by their path
// relative to folder with "/" separators, links stored as links, empty folders left out. Throws IoError.
void ZipFolderContents(const QString &folder, const QString &zipPath);
