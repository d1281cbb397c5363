#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading the program's ZIP archives (stored copies of files, folders and pictures). Archives come from the
// working folder, which other programs can write too, so every entry name is checked: an entry whose path
// would land outside the target folder (absolute, "..", a backslash or drive form, or through a link) is
// never written. All functions throw IoError when the archive cannot be opened or read.

struct ZipEntryInfo
{
    QString name;      // as stored, "/" separated; empty when the archive has no entries
    qint64 size = -1;  // uncompressed bytes
    quint32 crc = 0;   // CRC-32 of the uncompressed bytes
    bool isSymLink = false;
};

// True when name is a relative path that stays inside the folder it is extracted into.
bool IsSafeZipEntryName(const QString &name);
// Every entry name in archive order.
QStringList ZipEntryNames(const QString &zipPath);
// The archive's first entry, from its central directory (nothing is decompressed).
ZipEntryInfo FirstZipEntry(const QString &zipPath);
// The uncompressed bytes of the first entry.
QByteArray ReadFirstZipEntry(const QString &zipPath);
// Extracts the first entry into folder (created as needed) under its own name, replacing a link there; returns its path, or an empty string when the
// archive is empty or the entry's name is not safe.
QString ExtractFirstZipEntry(const QString &zipPath, const QString &folder);
// Extracts every safe entry below folder (created as needed, 0700; existing files are replaced, files are
// 0600). Links are recreated as links and never written through; a link standing in the folder before is
// replaced by what the archive holds under its name. Returns the number of entries written.
int ExtractZip(const QString &zipPath, const QString &folder);
