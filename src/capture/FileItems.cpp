#include "FileItems.h"

#include "FileCopy.h"
#include "IncomingPaths.h"
#include "ItemIcons.h"
#include "TextItems.h"
#include "ZipExtract.h"

#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kFileZip = QStringLiteral("-File.zip");
const QString kFolderZip = QStringLiteral("-Folder.zip");

QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The source folder an item was stored from: the folder part of its content, which (unlike CopiedFrom)
// is never cut to a field's width. A line break left at the end by an old conversion does not count.
QString contentFolder(QString content)
{
    while (content.endsWith(QLatin1Char('\n')) || content.endsWith(QLatin1Char('\r')))
        content.chop(1);
    return folderPart(content);
}

int findCaption(const ItemTable &table, const QString &caption, const QString *sourceFolder = nullptr)
{
    for (int row = 0; row < table.storedCount(); ++row) {
        const ItemRecord &r = table.storedRecord(row);
        if (r.values[fCaption].toString().compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        if (sourceFolder
            && contentFolder(r.values[fTheContent].toString()).compare(*sourceFolder, Qt::CaseInsensitive) != 0)
            continue;
        return row;
    }
    return -1;
}

void makeCurrent(ItemTable &table, int storedRow)
{
    const int pos = table.viewPositionOfStoredRow(storedRow);
    if (pos >= 0)
        table.moveTo(pos);
}

// The working folder lies inside the folder: copying it there would copy the copy without end.
bool containsWorkingFolder(const QString &folder, const QString &working)
{
    const QString outer = QFileInfo(folder).canonicalFilePath();
    const QString inner = QFileInfo(working).canonicalFilePath();
    return !outer.isEmpty() && !inner.isEmpty() && (inner + QLatin1Char('/')).startsWith(outer + QLatin1Char('/'));
}

// Asks before storing something big. Returns true to go on; "No" also makes the size a limit from now on.
bool confirmSize(SharedState &state, const QString &name, int warnMB)
{
    const QString text = name + QStringLiteral(": ") + Translate(state, QStringLiteral("size is more than"))
                         + QLatin1Char(' ') + QString::number(warnMB)
                         + Translate(state, QStringLiteral("MB, store anyway")) + QStringLiteral("?\r\n")
                         + Translate(state, QStringLiteral("Clicking \"No\" will set this size as a limit from now on"))
                         + QStringLiteral("\r\n")
                         + Translate(state, QStringLiteral("Clicking \"Cancel\" will cancel the operation without setting a limit"));
    state.prompts->bringToFront();
    using B = IPrompts::Button;
    const B answer = state.prompts->ask(text, {B::Yes, B::No, B::Cancel});
    if (answer == B::Yes)
        return true;
    if (answer == B::No) {
        const int limitKB = warnMB * 1024;
        Write(state.store(), Keys::FileSize, limitKB);
        Write(state.store(), Keys::FolderSize, limitKB);
        SaveSettings(state.folders.settings, state.store());
    }
    return false;
}

// path is where the source is read (for an opened file its /proc/self/fd path), name its own name.
bool refused(SharedState &state, const QString &path, const QFileInfo &info, const QString &name)
{
    const SettingsStore &s = state.store();
    const bool isFile = info.isFile(), isFolder = info.isDir();
    if ((isFile && !Read(s, Keys::CopyFiles)) || (isFolder && !Read(s, Keys::CopyFolders)))
        return true;
    const qint64 fileLimit = Read(s, Keys::FileSize), folderLimit = Read(s, Keys::FolderSize);
    if (isFolder && folderLimit > 0 && FolderSizeKB(path + QLatin1Char('/'), 0) > folderLimit)
        return true;
    if (isFile && fileLimit > 0 && FileSizeKB(path) > fileLimit)
        return true;
    if (name.toLower() == QLatin1String("hoardlysettings"))
        return true;
    if (isFolder && (path + QLatin1Char('/')).compare(state.folders.working, Qt::CaseInsensitive) == 0)
        return true;
    if (isFolder && containsWorkingFolder(path, state.folders.working))
        return true;
    const int warnMB = Read(s, Keys::WarnLimit);
    const qint64 warnKB = qint64(warnMB) * 1024;
    const bool warn = (fileLimit == 0 && isFile && FileSizeKB(path) > warnKB)
                      || (folderLimit == 0 && isFolder && FolderSizeKB(path + QLatin1Char('/'), warnKB) > warnKB);
    return warn && !confirmSize(state, name, warnMB);
}

// Whether nothing (not even a dangling link) is at path.
bool isFree(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

// Takes back what a failed step made, newest first: only those paths, never anything that was there before.
void takeBack(const QStringList &created) noexcept
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        try {
            const QFileInfo info(*it);
            if (info.isDir() && !info.isSymLink())
                ClearFolder(*it + QLatin1Char('/'), true); // made by the step: all of it is the step's
            else
                DeleteFileOrThrow(*it);
        } catch (const IoError &) {
            // The first error is the one the user needs to see.
        }
    }
}

// An opened file is copied from its descriptor only.
void copyFile(const QString &path, int fd, const QString &target)
{
    if (fd >= 0)
        CopyOpenFileReplacing(fd, target);
    else
        CopyFileReplacing(path, target);
}

// The program's own copy (a large sparse file taken from the shell) keeps its holes as a version too.
void copyKeepingHoles(const QString &path, const QString &target)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    try {
        CopyOpenFileReplacing(fd, target);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

// Puts the copy of path into the working folder as name, zipped when the setting says so. Returns what it
// made where nothing was before. On failure exactly that is taken back and the error goes on to the caller.
QStringList copyIntoWorkingFolder(SharedState &state, const QString &path, int fd, bool isFile, const QString &name)
{
    const QString target = state.folders.working + name;
    const QString zip = target + (isFile ? kFileZip : kFolderZip);
    const bool zipped = Read(state.store(), Keys::ZipFolder);
    const bool targetWasFree = isFree(target);
    const bool zipWasFree = isFree(zip);
    QStringList created;
    try {
        if (isFile) {
            copyFile(path, fd, target);
            if (targetWasFree)
                created << target;
        } else {
            CopyTree(path, target, &created);
        }
        if (zipped && isFile) {
            ZipItemFile(target, state.folders.working);
            if (zipWasFree)
                created << zip;
        } else if (zipped) {
            ZipFolderContents(target + QLatin1Char('/'), zip);
            if (zipWasFree)
                created << zip;
            // The plain copy goes once zipped; a folder of that name that was there before keeps its own files.
            if (targetWasFree) {
                created.removeAll(target);
                ClearFolder(target + QLatin1Char('/'), true);
            } else {
                QStringList plain;
                for (const QString &made : created)
                    if (made.startsWith(target + QLatin1Char('/')))
                        plain << made;
                takeBack(plain);
                for (const QString &p : plain)
                    created.removeAll(p);
            }
        }
    } catch (const IoError &) {
        takeBack(created);
        throw;
    }
    return created;
}

// The first name + k free in every form. Only the current form's name counts by the rule of old, but a
// copy left in the other form (stored before "ZipFolder" changed) or an item of that name would then be
// overwritten by the new copy; those names are passed over too.
QString numberedName(const SharedState &state, const QString &name, bool isFile)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = isFile && dot >= 0 ? name.left(dot) : name;
    const QString ext = isFile && dot >= 0 ? name.mid(dot) : QString();
    for (int k = 1;; ++k) {
        const QString candidate = stem + QString::number(k) + ext;
        const QString path = state.folders.working + candidate;
        const bool taken = QFileInfo::exists(path) || QFileInfo(path).isSymLink()
                           || QFileInfo::exists(path + (isFile ? kFileZip : kFolderZip))
                           || findCaption(state.items, candidate) >= 0;
        if (!taken)
            return candidate;
    }
}

void moveReplacing(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw IoError(QStringLiteral("Cannot move \"%1\" to \"%2\": %3")
                          .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

// The same file stored again from the same place: keep older copies as versions, then replace the copy.
// While copies are zipped the archive itself is versioned, under the same names plus "-File.zip".
void storeNewVersion(SharedState &state, const QString &path, int fd, const QString &name)
{
    const QString versions = state.folders.versions;
    const bool zipped = Read(state.store(), Keys::ZipFolder);
    const QString suffix = zipped ? kFileZip : QString();
    const int keep = Read(state.store(), Keys::FileVersionsToKeep);
    if (keep < 2) {
        for (const QString &suffixKind : {QString(), kFileZip})
            for (const QString &file : VersionFiles(versions, name, suffixKind))
                DeleteFileOrThrow(file);
    } else {
        const QMap<int, QString> files = VersionFiles(versions, name, suffix);
        // Highest first, so that each version moves up before its own slot is taken by the one below.
        for (auto it = files.end(); it != files.begin();) {
            --it;
            if (it.key() < keep - 2)
                moveReplacing(it.value(), versions + QString::number(it.key() + 1) + QLatin1Char(';') + name + suffix);
            else
                DeleteFileOrThrow(it.value());
        }
        const QString current = state.folders.working + name + suffix;
        if (QFileInfo(current).isFile())
            copyKeepingHoles(current, versions + QStringLiteral("0;") + name + suffix);
    }
    const QString target = state.folders.working + name;
    copyFile(path, fd, target);
    if (zipped) {
        try {
            ZipItemFile(target, state.folders.working);
        } catch (const IoError &) {
            QFile::remove(target);
            throw;
        }
    }
}

// The same folder stored again from the same place: its files are copied over the stored copy.
void refreshFolderCopy(SharedState &state, const QString &path, const QString &name)
{
    const QString target = state.folders.working + name;
    const QString zip = target + kFolderZip;
    if (!Read(state.store(), Keys::ZipFolder)) {
        CopyTree(path, target);
        return;
    }
    // A plain copy from before "ZipFolder" was switched on is the item's copy: never removed on failure.
    const bool hadPlainCopy = !isFree(target);
    QStringList created;
    try {
        if (!hadPlainCopy)
            created << target;
        if (QFileInfo(zip).isFile())
            ExtractZip(zip, target);
        CopyTree(path, target, &created);
        ZipFolderContents(target + QLatin1Char('/'), zip);
    } catch (const IoError &) {
        takeBack(created);
        throw;
    }
    if (!hadPlainCopy)
        ClearFolder(target + QLatin1Char('/'), true);
}

// The item just appended could not be saved: it leaves the table again without a save of its own, so
// that the list never shows an item that the repository file does not hold.
void dropUnsavedItem(ItemTable &table, int id)
{
    if (table.state() != ItemTable::State::Browse)
        table.cancel();
    const int row = table.storedRowOfId(id);
    const int pos = row >= 0 ? table.viewPositionOfStoredRow(row) : -1;
    if (pos < 0)
        return;
    const ItemTableHooksSuspended noSave(table);
    table.moveTo(pos);
    table.remove();
}

// Copies path in as name and appends its item (content = the source folder + name). When the item cannot
// be appended or saved, neither the item nor the copy stays: a copy without an item would only take a later
// name, and an item missing from the file would vanish at the next start.
void storeAsNewItem(SharedState &state, const QString &path, int fd, bool isFile, const QString &name)
{
    const QStringList created = copyIntoWorkingFolder(state, path, fd, isFile, name);
    ItemTable &table = state.items;
    const int newId = table.nextId();
    const int countBefore = table.storedCount();
    try {
        // An opened file's icon comes from its own copy (or its descriptor): its path is not read again.
        const QString plainCopy = state.folders.working + name;
        const QString iconSource = fd < 0 ? path
                                   : QFileInfo(plainCopy).isFile() ? plainCopy
                                                                   : QStringLiteral("/proc/self/fd/%1").arg(fd);
        const int icon = isFile ? AddItemIcon(state, iconSource) : ContentKind::Folder;
        AppendItem(state, folderPart(path) + name, icon, path);
    } catch (const IoError &) {
        if (table.storedCount() > countBefore)
            dropUnsavedItem(table, newId);
        takeBack(created);
        throw;
    }
}
}

QMap<int, QString> VersionFiles(const QString &versionsFolder, const QString &storedName, const QString &suffix)
{
    QMap<int, QString> result;
    const QString tail = QLatin1Char(';') + storedName + suffix;
    const QStringList names = QDir(versionsFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : names) {
        if (!file.endsWith(tail) || file.size() == tail.size())
            continue;
        bool ok = false;
        const QString prefix = file.left(file.size() - tail.size());
        const int k = prefix.toInt(&ok);
        if (ok && k >= 0 && !prefix.startsWith(QLatin1Char('+')))
            result.insert(k, versionsFolder + file);
    }
    return result;
}

namespace {
bool storeFrom(SharedState &state, const QString &incomingPath, int fd)
{
    // Nothing reaches the copy or a clean-up before the path is known to name a plain file or folder
    // outside the program's own folders.
    const QString path = NormalIncomingPath(incomingPath);
    if (path.isEmpty())
        return false;
    if (state.CopyFromWithin) {
        // The program's own copy back put this path on the clipboard: nothing is copied or stored, the
        // item it came from becomes current so that the pass marks it used.
        const int named = findCaption(state.items, StoredNameFor(QFileInfo(path).fileName()));
        if (named >= 0)
            makeCurrent(state.items, named);
        return true;
    }
    if (IsInsideOwnFolders(state.folders, path))
        return false;
    const QString readPath = fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd) : path;
    const QFileInfo info(readPath);
    const QString ownName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (fd >= 0 && !info.isFile())
        return false;
    if (refused(state, readPath, info, ownName))
        return false;
    const QString name = StoredNameFor(ownName);
    if (name.isEmpty())
        return false;
    // The name was changed on the way: an item of the plain name from the same folder is another file's,
    // so it takes a free numbered name then, never that item's copy.
    const bool nameChanged = name != ownName || ownName.contains(QChar::ReplacementCharacter);

    const bool isFile = info.isFile();
    const bool isFolder = info.isDir();
    ItemTable &table = state.items;
    const int named = findCaption(table, name);
    if (named < 0) {
        if (!isFile && !isFolder)
            return true; // it vanished in between: nothing to store
        storeAsNewItem(state, path, fd, isFile, name);
        return true;
    }

    makeCurrent(table, named);

    const QString from = folderPart(path);
    const int same = nameChanged ? -1 : findCaption(table, name, &from);
    if (same >= 0) {
        makeCurrent(table, same);
        const QString storedName = table.storedRecord(same).values[fCaption].toString();
        if (isFile)
            storeNewVersion(state, readPath, fd, storedName);
        else if (isFolder)
            refreshFolderCopy(state, path, storedName);
        else
            throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        return true;
    }

    const QString numbered = numberedName(state, name, isFile);
    if (!isFile && !isFolder)
        throw IoError(QStringLiteral("Cannot copy \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    storeAsNewItem(state, path, fd, isFile, numbered);
    return true;
}
}

bool StoreFileOrFolder(SharedState &state, const QString &path)
{
    return storeFrom(state, path, -1);
}

bool StoreOpenedFile(SharedState &state, const QString &path, int fd)
{
    return storeFrom(state, path, fd);
}

bool StoreDroppedPaths(SharedState &state, const QStringList &paths)
{
    bool lastStored = false;
    for (const QString &path : paths)
        lastStored = StoreFileOrFolder(state, path);
    if (lastStored)
        TouchItem(state, false);
    state.UpdateHKMenu = true;
    return lastStored;
}
