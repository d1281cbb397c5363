#pragma once
#include <QString>
#include <QStringList>

class FolderHandle;

// Copies made when files and folders are stored, saved or unpacked. Errors are IoError with the system's
// message. Every target is written whole (beside it, then renamed into place), owner-only (folders 0700,
// files 0600 plus the owner's execute right of the source) and never through a symbolic link: a link
// standing where a copy goes is replaced.

// Copies one file over target: a failure leaves the old target as it was. Throws when source cannot be
// read or target cannot be written.
void CopyFileReplacing(const QString &source, const QString &target);
// The same into an open folder under name.
void CopyFileInto(const QString &source, const FolderHandle &folder, const QString &name);
// Copies the open file fd (read from its start, whatever its position) over target, or into folder under
// name. The file is never named again, so what its path points at by now plays no part. Every copy keeps
// the source's holes: a sparse file takes no more room than it does at its source.
void CopyOpenFileReplacing(int fd, const QString &target);
void CopyOpenFileInto(int fd, const FolderHandle &folder, const QString &name);
// Copies the whole tree below sourceFolder into targetFolder (created as needed; files present in both are
// replaced, others kept). A source file that cannot be opened is skipped; a failed write throws. Links in
// the source are copied as links and never followed, so the copy never reaches outside the source tree;
// every target below targetFolder is reached without passing through a link. Throws when sourceFolder is
// not a folder. created, when given, receives every folder, file and link the copy made where nothing was
// before, in the order made, so that a failed copy can take back exactly those.
void CopyTree(const QString &sourceFolder, const QString &targetFolder, QStringList *created = nullptr);
// Zips every file below folder into zipPath (replaced when present; 0600): Deflate entries named by their
// path relative to folder with "/" separators, links stored as links, empty folders left out. Throws IoError.
void ZipFolderContents(const QString &folder, const QString &zipPath);
