/*
 * Converts an item's stored copy between its plain form and a ZIP form, and imports a stored copy
 * from another folder, without replacing anything in the working folder. Each operation builds the
 * new form under the staging folder, where StagedNames removes whatever the step registered when
 * it returns or throws. The result is then checked against its source by size and CRC
 * (checkFileZip, checkUnpackedFile, checkFolderZip, checkUnpackedFolder). Only then does
 * placeExclusively move it into the working folder, refusing a taken name, and only after that
 * move does ConvertStoredCopy remove the old form.
 */
#include "core/storedcopies/StoredCopyForms.h"

#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderHandle.h"
#include "core/files/Folders.h"
#include "core/files/ZipOpen.h"
#include "core/storedcopies/FileCopy.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
// Name of the staging subfolder of the settings folder; OpenStagingFolder deletes and recreates
// it, so nothing else should be kept under this name.
const QString kStagingName = QStringLiteral("Staging");

// Turns an errno value into the platform's message text for IoError texts; callers capture errno
// first because later calls may overwrite it.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns a raw descriptor and closes it when it leaves scope, so every throw after openat in
// ImportForeignCopy still releases it; -1 means nothing to close.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Moves from/name to to/toName only where nothing stands: false when the name is taken. Never replaces.
bool placeExclusively(const FolderHandle &from, const QString &name, const FolderHandle &to, const QString &toName)
{
    to.checkName(toName);
    const QByteArray source = QFile::encodeName(name);
    const QByteArray target = QFile::encodeName(toName);
    // RENAME_NOREPLACE makes the check and the move one kernel step, so a name another program
    // creates meanwhile yields EEXIST and false instead of being overwritten.
    if (::renameat2(from.fd(), source.constData(), to.fd(), target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (error == EEXIST)
        return false;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails on a taken name by itself; a folder
        // is renamed after a look (the one gap that remains on such a file system).
        struct stat st;
        // Only non-folders take the hard-link route, since folders cannot be hard-linked; the
        // source is examined without following a link.
        if (::fstatat(from.fd(), source.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
            if (::linkat(from.fd(), source.constData(), to.fd(), target.constData(), 0) == 0) {
                ::unlinkat(from.fd(), source.constData(), 0);
                return true;
            }
            error = errno;
            if (error == EEXIST)
                return false;
        } else if (to.kindOf(toName) != FolderHandle::Kind::None) {
            return false;
        } else if (::renameat(from.fd(), source.constData(), to.fd(), target.constData()) == 0) {
            return true;
        } else {
            error = errno;
        }
    }
    // Any other failure, including a failed fallback, is reported with both full paths and the
    // system message.
    throw IoError(QStringLiteral("Cannot move \"%1\" to \"%2\": %3").arg(from.path() + name, to.path() + toName,
                                                                          systemMessage(error)));
}

// Streams the file in 1 MiB reads through zlib's crc32 and reports the byte count through size;
// the cast to uInt holds because a read never exceeds the buffer. An empty file gives size 0 and
// CRC 0.
quint32 fileCrc(const QString &path, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    uLong crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        total += n;
    }
    *size = total;
    return quint32(crc);
}

// Every check failure goes through here, so the message names the produced path and which property
// differed.
[[noreturn]] void checkFailed(const QString &made, const QString &what)
{
    throw IoError(QStringLiteral("\"%1\" does not match its source (%2)").arg(made, what));
}

// The zipped file holds one entry, named name, with the file's bytes.
void checkFileZip(const QString &plain, const QString &zip, const QString &name)
{
    // Compares the source bytes with the first entry's central-directory size and CRC, so a wrong
    // or truncated archive is caught without decompressing it; an archive with no entry has an
    // empty name and fails the name check.
    qint64 size = 0;
    const quint32 crc = fileCrc(plain, &size);
    const ZipEntryInfo entry = FirstZipEntry(zip);
    if (entry.name != name)
        checkFailed(zip, QStringLiteral("entry name"));
    if (entry.size != size || entry.crc != crc)
        checkFailed(zip, QStringLiteral("size or checksum"));
}

// The unpacked file has the archive's first entry's bytes.
void checkUnpackedFile(const QString &zip, const QString &plain)
{
    // The unpacked file is compared with the archive's first entry; the entry name is not compared
    // because the file was written under the caption.
    qint64 size = 0;
    const quint32 crc = fileCrc(plain, &size);
    const ZipEntryInfo entry = FirstZipEntry(zip);
    if (entry.size != size || entry.crc != crc)
        checkFailed(plain, QStringLiteral("size or checksum"));
}

// Per-entry data for the folder checks: uncompressed size, and whether the entry's Unix mode marks
// a symbolic link.
struct EntryFacts
{
    qint64 size = -1;
    bool link = false;
};

// Every entry of an archive but folder entries, by name.
QHash<QString, EntryFacts> zipEntries(const QString &zipPath, bool *allSafe)
{
    // Opened read-only; the handle is discarded on both exits, including the throw on an
    // unreadable entry.
    zip_t *archive = OpenZipOrThrow(zipPath, ZIP_RDONLY);
    QHash<QString, EntryFacts> entries;
    *allSafe = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !st.name) {
            zip_discard(archive);
            throw IoError(QStringLiteral("Cannot read \"%1\"").arg(zipPath));
        }
        const QString name = QString::fromUtf8(st.name);
        // Folder entries end in '/' and carry no bytes, so they are skipped; the folder checks
        // compare only files and links.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // An unsafe name is recorded but still listed, leaving the decision to the caller:
        // checkUnpackedFolder refuses such archives.
        if (!IsSafeZipEntryName(name))
            *allSafe = false;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // For entries made on Unix the high 16 bits of the external attributes hold st_mode;
        // entries from other systems never count as links. A duplicate name keeps the later
        // entry's facts, since insert replaces.
        const bool link = system == ZIP_OPSYS_UNIX && S_ISLNK(mode_t(attributes >> 16));
        entries.insert(name, {qint64(st.size), link});
    }
    zip_discard(archive);
    return entries;
}

// Every regular file below folder by its path relative to it (links are not followed nor counted).
QHash<QString, qint64> treeFiles(const QString &folder)
{
    QHash<QString, qint64> files;
    const QDir root(folder);
    // Hidden and system files are included so dotfiles inside a folder item are checked too;
    // subfolders are walked recursively and keys are '/'-separated relative paths, the same form
    // as ZIP entry names.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // isSymLink is tested first because isFile follows links; a link to a file would otherwise
        // be counted with its target's size.
        if (!info.isSymLink() && info.isFile())
            files.insert(root.relativeFilePath(path), info.size());
    }
    return files;
}

// Every file of the folder is in the archive with its size.
void checkFolderZip(const QString &folder, const QString &zip)
{
    bool safe = true;
    const QHash<QString, EntryFacts> entries = zipEntries(zip, &safe);
    const QHash<QString, qint64> files = treeFiles(folder);
    // Only the folder's files are looked up: each needs an entry of the same relative path that is
    // not a link and has the same size; archive entries the tree lacks are not examined.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const auto entry = entries.constFind(it.key());
        if (entry == entries.cend() || entry->link || entry->size != it.value())
            checkFailed(zip, it.key());
    }
}

// Every entry of the archive is in the unpacked folder with its size; an archive holding an entry that
// cannot be unpacked safely is no archive to give up.
void checkUnpackedFolder(const QString &zip, const QString &folder)
{
    bool safe = true;
    const QHash<QString, EntryFacts> entries = zipEntries(zip, &safe);
    // Refused before comparing, so an archive that ExtractZip could only partly unpack is never
    // accepted and its original never deleted.
    if (!safe)
        throw IoError(QStringLiteral("\"%1\" holds entries that cannot be unpacked safely").arg(zip));
    const QHash<QString, qint64> files = treeFiles(folder);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A link entry only has to exist as a link at its place; its target is not compared.
        if (it->link) {
            if (!QFileInfo(folder + it.key()).isSymLink())
                checkFailed(folder, it.key());
        } else if (files.value(it.key(), -1) != it->size) {
            checkFailed(folder, it.key());
        }
    }
}

// Removes what a step left in the staging folder, however it ends.
class StagedNames
{
public:
    // Keeps a reference to staging, so the handle must outlive this object; the callers pass their
    // own parameters, which do.
    explicit StagedNames(const FolderHandle &staging) : m_staging(staging) {}
    ~StagedNames()
    {
        // Errors are swallowed because this destructor also runs while another IoError is
        // unwinding the stack.
        for (const QString &name : m_names) {
            try {
                m_staging.removeTree(name);
            } catch (const IoError &) {
                // Emptied again at the next action.
            }
        }
    }
    // Returns its argument so a name can be registered and used in one expression, as in
    // staging.path() + staged.add(zipName).
    const QString &add(const QString &name)
    {
        m_names << name;
        return name;
    }

private:
    const FolderHandle &m_staging;
    QStringList m_names;
};

// Chooses the ZIP suffix by item kind.
QString suffixOf(bool folder)
{
    return folder ? kFolderZipSuffix : kFileZipSuffix;
}

// Candidate k of the naming rule: the caption itself for 0.
QString candidateName(const QString &caption, bool isFile, int k)
{
    if (k == 0)
        return caption;
    // The number goes before the last dot only for files whose dot is past the first character:
    // report.txt with k 2 gives report2.txt, .bashrc with k 1 gives .bashrc1, a folder Photos with
    // k 3 gives Photos3.
    const int dot = isFile ? caption.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot > 0)
        return caption.left(dot) + QString::number(k) + caption.mid(dot);
    return caption + QString::number(k);
}
} // namespace

// Deletes any staging tree an earlier action left under the settings folder and returns a fresh
// empty one.
FolderHandle OpenStagingFolder(const Folders &folders)
{
    const FolderHandle settings = FolderHandle::create(folders.settings);
    settings.removeTree(kStagingName);
    return settings.subfolder(kStagingName, true);
}

Conversion ConvertStoredCopy(const Folders &folders, const FolderHandle &staging, const QString &caption, bool folder,
                             bool toZip)
{
    // A caption that fails IsStoredCopyName has no stored copy to convert.
    if (!IsStoredCopyName(caption))
        return Conversion::NothingToDo;
    const FolderHandle working = FolderHandle::open(folders.working);
    const QString zipName = caption + suffixOf(folder);
    const FolderHandle::Kind plainKind = working.kindOf(caption);
    // A plain entry of the wrong kind, such as a folder where a file copy is expected, counts as
    // absent.
    const bool hasPlain = plainKind == (folder ? FolderHandle::Kind::Folder : FolderHandle::Kind::File);
    const bool hasZip = working.kindOf(zipName) == FolderHandle::Kind::File;
    // Converting to ZIP needs the plain form and converting back needs the archive; without the
    // source form there is nothing to do.
    if (toZip ? !hasPlain : !hasZip)
        return Conversion::NothingToDo;
    // Both forms present is reported rather than resolved, so neither is lost.
    if (hasPlain && hasZip)
        return Conversion::BothPresent;
    StagedNames staged(staging);
    const QString plainPath = folders.working + caption;
    const QString zipPath = folders.working + zipName;
    if (toZip) {
        const QString made = staging.path() + staged.add(zipName);
        if (folder) {
            // The check reads the same tree that was just zipped, with the same trailing-slash
            // path.
            ZipFolderContents(plainPath + QLatin1Char('/'), made);
            checkFolderZip(plainPath + QLatin1Char('/'), made);
        } else {
            // The file is first copied into staging under its caption so the archive's single
            // entry carries the caption as its name; both the copy and the archive are registered
            // for cleanup.
            CopyFileInto(plainPath, staging, staged.add(caption));
            ZipItemFile(staging.path() + caption, staging.path());
            checkFileZip(plainPath, made, caption);
        }
        // A name taken since the kindOf look leaves the plain form in place and the staged archive
        // to StagedNames.
        if (!placeExclusively(staging, zipName, working, zipName))
            return Conversion::BothPresent;
        // Removed only after the archive is in place, so any failure before this point leaves the
        // plain form untouched.
        working.removeTree(caption);
    } else {
        const QString made = staging.path() + staged.add(caption);
        if (folder) {
            ExtractZip(zipPath, made + QLatin1Char('/'));
            checkUnpackedFolder(zipPath, made + QLatin1Char('/'));
        } else {
            UnpackStoredCopyAs(StoredCopy{zipPath, true}, caption, false, staging.path());
            checkUnpackedFile(zipPath, made);
        }
        if (!placeExclusively(staging, caption, working, caption))
            return Conversion::BothPresent;
        // The archive is a single file, so removeEntry suffices where the plain side needs
        // removeTree.
        working.removeEntry(zipName);
    }
    return Conversion::Converted;
}

ForeignCopy FindForeignCopy(const FolderHandle &source, const QString &caption, bool folder)
{
    ForeignCopy copy;
    if (!IsStoredCopyName(caption)) {
        copy.state = ForeignCopy::State::NoName;
        return copy;
    }
    const FolderHandle::Kind wanted = folder ? FolderHandle::Kind::Folder : FolderHandle::Kind::File;
    const QString zipName = caption + suffixOf(folder);
    // Plain name first, then zipped: a link in the plain place is reported even when a real
    // archive exists, and a plain entry of the wrong kind is passed over to look at the archive.
    for (const QString &name : {caption, zipName}) {
        const FolderHandle::Kind kind = source.kindOf(name);
        const bool zipped = name == zipName;
        if (kind == FolderHandle::Kind::Link) {
            copy = {ForeignCopy::State::Link, zipped, name};
            return copy;
        }
        if (kind == (zipped ? FolderHandle::Kind::File : wanted)) {
            copy = {ForeignCopy::State::Present, zipped, name};
            return copy;
        }
    }
    // Neither name matched, so copy keeps its default Missing state and empty entry.
    return copy;
}

QString FreeStoredCopyName(const Folders &folders, const QString &caption, bool isFile, int startAt)
{
    if (!IsStoredCopyName(caption))
        return {};
    // startAt lets a caller skip candidates it has already rejected; candidates that fail
    // IsStoredCopyName are passed over, and the search gives up after candidate 999999.
    for (int k = startAt; k < 1000000; ++k) {
        const QString name = candidateName(caption, isFile, k);
        if (IsStoredCopyName(name) && !StoredNameTaken(folders, name, isFile))
            return name;
    }
    throw IoError(QStringLiteral("No free name for \"%1\"").arg(caption));
}

ImportedCopy ImportForeignCopy(const Folders &folders, const FolderHandle &staging, const FolderHandle &source,
                               const ForeignCopy &copy, const QString &caption, bool folder, bool zipOn)
{
    // Only a copy FindForeignCopy reported as Present is imported; links, missing copies and
    // invalid captions raise an error.
    if (copy.state != ForeignCopy::State::Present || !IsStoredCopyName(caption))
        throw IoError(QStringLiteral("\"%1\" has no stored copy in \"%2\"").arg(caption, source.path()));
    const FolderHandle working = FolderHandle::create(folders.working);
    StagedNames staged(staging);
    // Apart in subfolders, so that no caption meets a name of the step's own.
    const FolderHandle plainFolder = staging.subfolder(staged.add(QStringLiteral("plain")), true);
    const FolderHandle zips = staging.subfolder(staged.add(QStringLiteral("zips")), true);
    const QString plain = plainFolder.path() + caption;

    // 1. The copy as a plain file or folder in the staging folder, read from the source without following
    // a link (the source's entry was opened with O_NOFOLLOW and is read through its descriptor).
    const QByteArray entry = QFile::encodeName(copy.entry);
    // O_NOFOLLOW makes the open fail on a link, and O_DIRECTORY is added only for a plain folder
    // so a file standing there fails; an archive is always opened as a file.
    const int openFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder && !copy.zipped ? O_DIRECTORY : 0);
    const Descriptor in{::openat(source.fd(), entry.constData(), openFlags)};
    if (in.fd < 0)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(source.path() + copy.entry, systemMessage(errno)));
    if (copy.zipped) {
        const QString archiveName = staged.add(QStringLiteral("archive"));
        // The archive bytes are copied from the open descriptor into staging first, so later
        // changes at the source do not affect what is unpacked and checked.
        CopyOpenFileInto(in.fd, staging, archiveName);
        const QString archive = staging.path() + archiveName;
        if (folder) {
            ExtractZip(archive, plain + QLatin1Char('/'));
            checkUnpackedFolder(archive, plain + QLatin1Char('/'));
        } else {
            UnpackStoredCopyAs(StoredCopy{archive, true}, caption, false, plainFolder.path());
            checkUnpackedFile(archive, plain);
        }
    } else if (folder) {
        // The folder as opened, whatever its path points at by now.
        CopyTree(QStringLiteral("/proc/self/fd/%1/").arg(in.fd), plain + QLatin1Char('/'));
    } else {
        CopyOpenFileInto(in.fd, plainFolder, caption);
    }

    // 2. Into the working folder in its form, under the first free name; a name taken meanwhile is passed.
    for (int k = 0; k < 1000000; ++k) {
        const QString name = candidateName(caption, !folder, k);
        if (!IsStoredCopyName(name) || StoredNameTaken(folders, name, !folder))
            continue;
        bool placed = false;
        if (!zipOn) {
            // Without ZIP the staged plain item itself is moved, so after a refused try it still
            // sits in plainFolder for the next candidate.
            placed = placeExclusively(plainFolder, caption, working, name);
        } else if (folder) {
            const QString zipName = name + kFolderZipSuffix;
            // A fresh archive is built for every candidate because the archive name contains the
            // candidate name.
            ZipFolderContents(plain + QLatin1Char('/'), zips.path() + zipName);
            checkFolderZip(plain + QLatin1Char('/'), zips.path() + zipName);
            placed = placeExclusively(zips, zipName, working, zipName);
        } else {
            // The one entry carries the stored name.
            CopyFileInto(plain, zips, name);
            ZipItemFile(zips.path() + name, zips.path());
            checkFileZip(plain, zips.path() + name + kFileZipSuffix, name);
            placed = placeExclusively(zips, name + kFileZipSuffix, working, name + kFileZipSuffix);
        }
        if (placed) {
            ImportedCopy result{name, QString()};
            if (!folder) {
                if (zipOn) {
                    // Kept for the icon until the caller removes it (or the next action empties the staging folder).
                    const FolderHandle icons = staging.subfolder(QStringLiteral("icons"), true);
                    const QByteArray raw = QFile::encodeName(caption);
                    // Moved out of plainFolder, which StagedNames deletes at return, into icons,
                    // which is not registered; plainFile is set only if this rename succeeds and
                    // stays empty otherwise.
                    if (::renameat(plainFolder.fd(), raw.constData(), icons.fd(), raw.constData()) == 0)
                        result.plainFile = icons.path() + caption;
                } else {
                    // Without ZIP the placed file is itself the plain copy.
                    result.plainFile = folders.working + name;
                }
            }
            return result;
        }
        // The archive built for a refused name is removed before the next candidate builds its
        // own.
        zips.removeTree(name + suffixOf(folder));
    }
    throw IoError(QStringLiteral("No free name for \"%1\"").arg(caption));
}
