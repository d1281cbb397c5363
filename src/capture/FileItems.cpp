#include "FileItems.h"

#include "IncomingPaths.h"
#include "ItemIcons.h"
#include "TextItems.h"

#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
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

// The item at storedRow becomes the capture's item, which the capture marks used.
void makeCurrent(SharedState &state, int storedRow)
{
    if (storedRow >= 0 && storedRow < state.items.storedCount())
        state.capture.itemId = state.items.storedRecord(storedRow).values[fID].toInt();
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
    if (StoredNameFor(name).isEmpty())
        return true; // the settings folder's own name among them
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
        if (!StoredNameTaken(state.folders, candidate, isFile) && findCaption(state.items, candidate) < 0)
            return candidate;
    }
}

// The item just appended could not be saved: it leaves the table again without a save of its own, so
// that the list never shows an item that the repository file does not hold.
void dropUnsavedItem(ItemTable &table, int id)
{
    const ItemTableHooksSuspended noSave(table);
    table.deleteItems({id});
}

// Copies path in as name and appends its item (content = the source folder + name). When the item cannot
// be appended or saved, neither the item nor the copy stays: a copy without an item would only take a later
// name, and an item missing from the file would vanish at the next start.
void storeAsNewItem(SharedState &state, const QString &path, int fd, bool isFile, const QString &name)
{
    const QStringList created
        = CopyIntoWorkingFolder(state.folders, path, isFile, name, Read(state.store(), Keys::ZipFolder), fd);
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
        TakeBack(created);
        throw;
    }
}

bool storeFrom(SharedState &state, const QString &incomingPath, int fd)
{
    // Nothing reaches the copy or a clean-up before the path is known to name a plain file or folder
    // outside the program's own folders.
    const QString path = NormalIncomingPath(incomingPath);
    if (path.isEmpty())
        return false;
    if (state.ownClipboardWrite.pending()) {
        // The program's own copy back put this path on the clipboard: nothing is copied or stored, the
        // item it came from becomes current so that the pass marks it used.
        const int named = findCaption(state.items, StoredNameFor(QFileInfo(path).fileName()));
        if (named >= 0)
            makeCurrent(state, named);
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

    makeCurrent(state, named);

    const QString from = folderPart(path);
    const int same = nameChanged ? -1 : findCaption(table, name, &from);
    if (same >= 0) {
        makeCurrent(state, same);
        const QString storedName = table.storedRecord(same).values[fCaption].toString();
        const bool zipOn = Read(state.store(), Keys::ZipFolder);
        if (isFile)
            StoreNewVersion(state.folders, readPath, storedName, zipOn, Read(state.store(), Keys::FileVersionsToKeep), fd);
        else if (isFolder)
            RefreshStoredFolder(state.folders, path, storedName, zipOn);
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
    return lastStored;
}
