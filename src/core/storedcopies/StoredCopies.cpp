/*
 * Manages the copies of items in the working folder, each found by caption alone: IsStoredCopyName
 * guards every path, and the paths are built as working folder + caption, plus a zip suffix for
 * the zipped form. The storing steps record every path they made where nothing stood before. When
 * a later step throws, TakeBack removes exactly those, newest first. StoreNewVersion moves the
 * numbered versions in the versions folder up before it copies over the current copy.
 * RefreshStoredFolder unpacks an existing folder archive, merges the source into it and zips the
 * result again.
 */
#include "core/storedcopies/StoredCopies.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderHandle.h"
#include "core/files/Folders.h"
#include "core/repository/ItemKinds.h"
#include "core/storedcopies/FileCopy.h"
#include "core/storedcopies/ZipExtract.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Refused as a stored-copy name in any letter case, since such a copy would stand in place of the
// settings folder.
const QString kSettingsFolderName = QStringLiteral("HoardlySettings");

// Whether nothing (not even a dangling link) is at path.
bool isFree(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink still sees that link, so
    // the name counts as taken.
    return !info.exists() && !info.isSymLink();
}

// Removes whatever stands at path (a folder tree, a file or a link), reached from its folder without
// following a link at the last step.
void removePath(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    // cleanPath drops a trailing "/": for example, "/w/Docs/" gives the parent "/w" and the name
    // "Docs", so removeTree works on the last component itself.
    FolderHandle::open(info.absolutePath()).removeTree(info.fileName());
}

// Zips the plain copy working folder + name (a file) into its "-File.zip" form and removes the plain copy.
void zipStoredFile(const Folders &folders, const QString &name)
{
    ZipItemFile(folders.working + name, folders.working);
}
}

bool IsStoredCopyName(const QString &name)
{
    // Comparing case-insensitively also refuses "hoardlysettings", which names the same folder on
    // a file system that ignores letter case.
    if (!IsSingleComponent(name) || name.compare(kSettingsFolderName, Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : name) {
        // Refuses a caption holding a control character or a line or paragraph separator, such as
        // a newline.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QString StoredCopyPath(const Folders &folders, const QString &caption)
{
    return IsStoredCopyName(caption) ? folders.working + caption : QString();
}

QString StoredZipPath(const Folders &folders, const QString &caption, bool folder)
{
    // For example, a working folder "/w/", the caption "Docs" and folder true give
    // "/w/Docs-Folder.zip".
    return IsStoredCopyName(caption) ? folders.working + caption + (folder ? kFolderZipSuffix : kFileZipSuffix)
                                     : QString();
}

std::optional<StoredCopy> FindStoredCopy(const Folders &folders, const QString &caption, bool folder, bool zipOn)
{
    if (!IsStoredCopyName(caption))
        return std::nullopt;
    const QString plain = StoredCopyPath(folders, caption);
    const QString zip = StoredZipPath(folders, caption, folder);
    const QFileInfo plainInfo(plain);
    // The plain form counts only when its kind matches the item's kind: a file standing under a
    // folder item's caption is ignored.
    const bool hasPlain = folder ? plainInfo.isDir() : plainInfo.isFile();
    const bool hasZip = QFileInfo(zip).isFile();
    // With both forms present, zipOn picks the zip and the plain copy otherwise. With only one
    // form present, that form is used. With neither, there is no copy.
    if (hasZip && (!hasPlain || zipOn))
        return StoredCopy{zip, true};
    if (hasPlain)
        return StoredCopy{plain, false};
    return std::nullopt;
}

bool StoredNameTaken(const Folders &folders, const QString &name, bool isFile)
{
    if (!IsStoredCopyName(name))
        return true;
    const QString path = folders.working + name;
    // Either form blocks the name. The suffix follows the kind, so a folder's "-File.zip" does not
    // count.
    return !isFree(path) || !isFree(path + (isFile ? kFileZipSuffix : kFolderZipSuffix));
}

QString UnpackStoredCopy(const Folders &folders, const QString &caption, int kind, bool zipOn, const QString &into)
{
    const bool folder = kind == ContentKind::Folder;
    const bool storedKind = folder || ContentKind::isFileLike(kind);
    const std::optional<StoredCopy> copy = FindStoredCopy(folders, caption, folder, zipOn);
    // A plain copy needs no unpacking: the working folder already holds it.
    if (!copy || !copy->zipped)
        return folders.working;
    // Without "ZipFolder" a zipped copy counts only as the only copy of a file or folder item.
    if (!zipOn && !storedKind)
        return folders.working;
    // A folder archive holds paths relative to the tree, so it is unpacked into into + caption +
    // "/". A file archive's entry lands directly in into.
    ExtractZip(copy->path, folder ? into + caption + QLatin1Char('/') : into);
    return into;
}

QString UnpackStoredCopyAs(const StoredCopy &copy, const QString &caption, bool folder, const QString &into)
{
    if (!IsStoredCopyName(caption))
        throw IoError(QStringLiteral("\"%1\" is no name of a stored copy").arg(caption));
    // Every path below is built from the handle's own path, so the returned path points inside the
    // folder that was created.
    const FolderHandle target = FolderHandle::create(into);
    if (folder) {
        ExtractZip(copy.path, target.path() + caption + QLatin1Char('/'));
        return target.path() + caption;
    }
    // The first entry is taken whatever its name and renamed to the caption below. For example, an
    // entry "old.txt" becomes into + "Docs".
    const QString extracted = ExtractFirstZipEntry(copy.path, target.path());
    if (extracted.isEmpty())
        throw IoError(QStringLiteral("\"%1\" holds no file that can be unpacked").arg(copy.path));
    const QString entry = QFileInfo(extracted).fileName();
    if (entry != caption)
        target.rename(entry, caption);
    return target.path() + caption;
}

namespace {
// An opened file is copied from its descriptor only.
void copyFileIn(const QString &source, int sourceFd, const FolderHandle &folder, const QString &name)
{
    // Any descriptor of 0 or more is used instead of the path, so a path that changed after the
    // caller checked it is never read.
    if (sourceFd >= 0)
        CopyOpenFileInto(sourceFd, folder, name);
    else
        CopyFileInto(source, folder, name);
}
}

void TakeBack(const QStringList &created) noexcept
{
    // Paths were appended as they were made, so walking backwards removes children before the
    // folders that hold them.
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        // Each failure is swallowed so that the remaining entries are still removed.
        try {
            removePath(*it); // made by the step: all of it is the step's
        } catch (const IoError &) {
            // The first error is the one the user needs to see.
        }
    }
}

QStringList CopyIntoWorkingFolder(const Folders &folders, const QString &source, bool isFile, const QString &name,
                                  bool zipOn, int sourceFd)
{
    if (!IsStoredCopyName(name))
        throw IoError(QStringLiteral("Cannot store \"%1\" as \"%2\"").arg(source, name));
    const QString target = folders.working + name;
    const QString zip = target + (isFile ? kFileZipSuffix : kFolderZipSuffix);
    // These are taken before anything is written, so only entries this step creates are listed for
    // taking back.
    const bool targetWasFree = isFree(target);
    const bool zipWasFree = isFree(zip);
    QStringList created;
    try {
        if (isFile) {
            // The working folder is made as needed, and the file is written through its handle.
            copyFileIn(source, sourceFd, FolderHandle::create(folders.working), name);
            if (targetWasFree)
                created << target;
        } else {
            // CopyTree lists target itself when it was free, and every folder, file and link it
            // made below it.
            CopyTree(source, target, &created);
        }
        if (zipOn && isFile) {
            zipStoredFile(folders, name);
            if (zipWasFree)
                created << zip;
        } else if (zipOn) {
            // The trailing "/" makes entry names relative to the tree: "/w/Docs/a/b.txt" is stored
            // as "a/b.txt".
            ZipFolderContents(target + QLatin1Char('/'), zip);
            if (zipWasFree)
                created << zip;
            // The plain copy goes once zipped; a folder of that name that was there before keeps its own files.
            if (targetWasFree) {
                // Dropped from created once removed, so the returned list names only what still
                // exists.
                created.removeAll(target);
                removePath(target);
            } else {
                // The match on target + "/" collects only entries below the existing folder;
                // "/w/Docs-Folder.zip" is not below "/w/Docs/".
                QStringList plain;
                for (const QString &made : created)
                    if (made.startsWith(target + QLatin1Char('/')))
                        plain << made;
                TakeBack(plain);
                for (const QString &p : plain)
                    created.removeAll(p);
            }
        }
    } catch (const IoError &) {
        // Rethrowing keeps the original error for the caller after the cleanup.
        TakeBack(created);
        throw;
    }
    return created;
}

void StoreNewVersion(const Folders &folders, const QString &source, const QString &name, bool zipOn, int keep,
                     int sourceFd)
{
    if (!IsStoredCopyName(name))
        throw IoError(QStringLiteral("Cannot store \"%1\" as \"%2\"").arg(source, name));
    const FolderHandle versions = FolderHandle::create(folders.versions);
    // Only versions in the current form are moved up. Versions of zipped copies carry "-File.zip".
    const QString suffix = zipOn ? kFileZipSuffix : QString();
    // With keep below 2, only the current copy remains. Versions in both forms are deleted, and
    // the old copy is not saved as a version.
    if (keep < 2) {
        for (const QString &suffixKind : {QString(), kFileZipSuffix})
            for (const QString &file : VersionFiles(folders.versions, name, suffixKind))
                versions.removeEntry(QFileInfo(file).fileName());
    } else {
        // Example with keep 3 and versions 0, 1 and 2: 2 and 1 are deleted, 0 becomes 1, and the
        // old copy becomes 0. That gives three copies including the new one.
        const QMap<int, QString> files = VersionFiles(folders.versions, name, suffix);
        // Highest first, so that each version moves up before its own slot is taken by the one below.
        for (auto it = files.end(); it != files.begin();) {
            // end() is past the last entry, so the iterator steps back before it is read.
            --it;
            const QString file = QFileInfo(it.value()).fileName();
            if (it.key() < keep - 2)
                versions.rename(file, QString::number(it.key() + 1) + QLatin1Char(';') + name + suffix);
            else
                versions.removeEntry(file);
        }
        const QString current = folders.working + name + suffix;
        const QFileInfo currentInfo(current);
        // A missing copy or a link standing at its name adds no version 0.
        if (currentInfo.isFile() && !currentInfo.isSymLink())
            CopyFileInto(current, versions, QStringLiteral("0;") + name + suffix);
    }
    // The plain name is written even when zipOn is set; zipStoredFile then turns it into the
    // archive.
    copyFileIn(source, sourceFd, FolderHandle::create(folders.working), name);
    if (zipOn) {
        try {
            zipStoredFile(folders, name);
        } catch (const IoError &) {
            // The plain file just copied goes when zipping fails; the versions stay in their new
            // places.
            TakeBack({folders.working + name});
            throw;
        }
    }
}

void RefreshStoredFolder(const Folders &folders, const QString &source, const QString &name, bool zipOn)
{
    if (!IsStoredCopyName(name))
        throw IoError(QStringLiteral("Cannot store \"%1\" as \"%2\"").arg(source, name));
    const QString target = folders.working + name;
    const QString zip = target + kFolderZipSuffix;
    if (!zipOn) {
        // Without zipping, the source is merged straight into the plain tree and nothing is
        // recorded for taking back.
        CopyTree(source, target);
        return;
    }
    // A plain copy from before "ZipFolder" was switched on is the item's copy: never removed on failure.
    const bool hadPlainCopy = !isFree(target);
    QStringList created;
    try {
        // Listed first, so TakeBack removes this temporary tree last, after everything made inside
        // it.
        if (!hadPlainCopy)
            created << target;
        if (QFileInfo(zip).isFile())
            ExtractZip(zip, target);
        CopyTree(source, target, &created);
        ZipFolderContents(target + QLatin1Char('/'), zip);
    } catch (const IoError &) {
        TakeBack(created);
        throw;
    }
    // Here the plain tree was only a working area for building the archive, and it goes once the
    // archive is written.
    if (!hadPlainCopy)
        removePath(target);
}

QMap<int, QString> VersionFiles(const QString &versionsFolder, const QString &storedName, const QString &suffix)
{
    QMap<int, QString> result;
    // For example, the name "Docs" with suffix "-File.zip" gives the tail ";Docs-File.zip", and
    // "2;Docs-File.zip" maps to 2.
    const QString tail = QLatin1Char(';') + storedName + suffix;
    const QStringList names = QDir(versionsFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : names) {
        // A file named exactly the tail has no number and is skipped.
        if (!file.endsWith(tail) || file.size() == tail.size())
            continue;
        bool ok = false;
        const QString prefix = file.left(file.size() - tail.size());
        const int k = prefix.toInt(&ok);
        // toInt would accept a leading "+", so that form is refused. Negative numbers are refused
        // as well. "03" and "3" both map to 3, and the later name in the listing wins.
        if (ok && k >= 0 && !prefix.startsWith(QLatin1Char('+')))
            result.insert(k, versionsFolder + file);
    }
    return result;
}

void DeleteItemFiles(SharedState &state, int kind, const QString &caption)
{
    // Only folder and file-like kinds have stored copies. Any other kind returns without touching
    // the disk.
    if (!IsStoredCopyName(caption) || !(kind == ContentKind::Folder || ContentKind::isFileLike(kind)))
        return;
    const QFileInfo working(state.folders.working);
    if (!working.isDir())
        return;
    const FolderHandle folder = FolderHandle::open(state.folders.working);
    // Both forms go, whatever "ZipFolder" says now: a copy made before it was switched keeps its old form.
    const bool isFolder = kind == ContentKind::Folder;
    const QString zip = caption + (isFolder ? kFolderZipSuffix : kFileZipSuffix);
    // An archive name held by a folder is left in place; only a file or a link there is removed.
    if (folder.kindOf(zip) == FolderHandle::Kind::File || folder.kindOf(zip) == FolderHandle::Kind::Link)
        folder.removeEntry(zip);
    const FolderHandle::Kind plain = folder.kindOf(caption);
    // A plain entry of the wrong kind stays: a folder item leaves a file of its name, and a file
    // item leaves a folder.
    if (plain == FolderHandle::Kind::Link || (!isFolder && plain == FolderHandle::Kind::File))
        folder.removeEntry(caption); // a link goes as a link, never what it points to
    else if (isFolder && plain == FolderHandle::Kind::Folder)
        folder.removeTree(caption);
}
