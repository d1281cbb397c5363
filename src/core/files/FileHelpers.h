#pragma once
#include <QDateTime>
#include <QString>

// Small file-system operations shared by many features. Paths are full; folders end in "/".
// Sizes are in KB: bytes / 1024 rounded to the nearest integer, halves to even.

// Size of one file in KB; -1 when the file's attributes cannot be read. Never throws.
qint64 FileSizeKB(const QString &path);
// Bytes to KB with the rounding above.
qint64 BytesToKB(qint64 bytes);
// Sum of FileSizeKB over every file below folder (all depths). With stopAboveKB > 0 the sum stops as soon
// as it exceeds stopAboveKB and that running sum is returned.
qint64 FolderSizeKB(const QString &folder, qint64 stopAboveKB = 0);
// Zips the file into workingFolder + file name + "-File.zip" (one Deflate entry named by the file name,
// in UTF-8) and deletes the file. Throws IoError.
void ZipItemFile(const QString &path, const QString &workingFolder);
// Deletes every file below folder, then every subfolder, then (removeFolder) the folder. Throws IoError.
void ClearFolder(const QString &folder, bool removeFolder);
// Deletes every file below folder, at all depths, whose name matches the shell wildcard mask. Throws IoError.
void DeleteMatchingFiles(const QString &folder, const QString &mask);
// Whether a file name matches a shell wildcard mask: "*" any run of characters, "?" one character,
// everything else itself (letter case counts).
bool MatchesShellMask(const QString &name, const QString &mask);
// Removes every subfolder below folder, deepest first; each must be empty by then. Throws IoError.
void DeleteSubfolders(const QString &folder);
// Deletes one file; throws IoError with the system's message when it exists and cannot be deleted.
void DeleteFileOrThrow(const QString &path);
// A free name beside a data file that cannot be used, for keeping it aside: "<folder>/<name>.<tag>-
// <yyyyMMdd-HHmmss>.<suffix>", with "-2", "-3", ... before the suffix when that name is taken.
QString AsideFileName(const QString &path, const QString &tag, const QDateTime &now);
// Renames a file (or whatever stands in its place) to aside. Throws IoError with the system's message.
void MoveAside(const QString &path, const QString &aside);
