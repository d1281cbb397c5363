/*
 * Saves an item to a place the user chooses. Folders are copied as a tree, file-like items from
 * their stored copy, URL items as a desktop link file, and other kinds as text bytes. Each path
 * asks through ICommandDialogs and refuses targets inside the working folder or holding it. It
 * asks before replacing anything that exists and reports success in the status text. Missing
 * stored copies and items without a plain stored name throw IoError; cancelling and refusing are
 * returned as SaveAsResult values.
 */
#include "SaveItemAs.h"

#include "CommandDialogs.h"
#include "SaveNames.h"
#include "StoredCopy.h"
#include "core/storedcopies/FileCopy.h"
#include "capture/TextItems.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderHandle.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/Translation.h"
#include "core/text/RtfPlainText.h"
#include "preview/HtmlPreviewPage.h"

#include <QDir>
#include <QFileInfo>

namespace {
using Button = IPrompts::Button;

// A path with symbolic links resolved as far as it exists, for comparing folders.
QString resolved(const QString &path)
{
    QString probe = QDir::cleanPath(QDir(path).absolutePath());
    QString tail;
    // Walks up to the nearest existing ancestor, canonicalises it and re-appends the missing tail.
    // Example: if /a is a link to /b and /a/x is absent, /a/x/f.txt resolves to /b/x/f.txt.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const int slash = probe.lastIndexOf(QLatin1Char('/'));
        // Stops at the root or at a path with no slash, since cutting there would leave nothing to
        // canonicalise.
        if (slash <= 0)
            break;
        tail.prepend(probe.mid(slash));
        probe = probe.left(slash);
    }
    const QString canonical = QFileInfo(probe).canonicalFilePath();
    // When canonicalisation yields nothing, the cleaned path is used as it is.
    return (canonical.isEmpty() ? probe : canonical) + tail;
}

bool isSameOrBelow(const QString &path, const QString &folder)
{
    // Comparing with folder plus a slash keeps /work from matching /workshop.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Saving into the working folder could replace an item's stored copy or the repository, and replacing a
// folder that holds the working folder would delete them all: both are refused.
bool refusedTarget(SharedState &state, const QString &target)
{
    const QString working = resolved(state.folders.working);
    const QString resolvedTarget = resolved(target);
    // Three cases refuse the target: its folder lies in the working folder, it resolves into the
    // working folder, or the working folder lies below it, which replacing it would delete.
    const QString folder = resolved(QFileInfo(target).absolutePath());
    // A link in another folder that points into the working folder counts as the place it points to.
    if (!isSameOrBelow(folder, working) && !isSameOrBelow(resolvedTarget, working) && !isSameOrBelow(working, resolvedTarget))
        return false;
    state.prompts->showMessage(Translate(state, QStringLiteral("Please choose a place outside the program's working folder"))
                               + QStringLiteral(":\n") + state.folders.working);
    return true;
}

bool askOverwrite(SharedState &state, const QString &question)
{
    return state.prompts->ask(Translate(state, question) + QLatin1Char('?'), {Button::Yes, Button::No}) == Button::Yes;
}

bool existsAtAll(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symbolic link fails exists() yet occupies the name, so it counts as existing too.
    return info.exists() || info.isSymLink();
}

void saved(SharedState &state)
{
    state.prompts->setStatusText(Translate(state, QStringLiteral("The item was saved successfully")));
}

// Escapes backslash, newline, carriage return and tab, and drops other characters below space, so
// each value stays on its one line of the desktop entry.
QString escapedDesktopValue(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() >= 0x20)
            out += c;
    }
    return out;
}

SaveAsResult saveFolder(SharedState &state, ICommandDialogs &dialogs, const ItemRecord &item)
{
    const QString caption = item.values[fCaption].toString();
    // Checked before any dialog, so an item without a plain stored name fails without asking.
    if (!IsStoredCopyName(caption))
        throw IoError(QStringLiteral("The item \"%1\" has no stored folder").arg(caption));
    const QString chosen = dialogs.chooseFolder();
    if (chosen.isEmpty())
        return SaveAsResult::Cancelled;
    // The copied folder keeps the caption as its name inside the chosen folder.
    const QString target = QDir::cleanPath(chosen) + QLatin1Char('/') + caption;
    if (refusedTarget(state, target))
        return SaveAsResult::Refused;
    // The prepared copy is preferred; when it holds no such folder, the working folder's copy is
    // used.
    QString source = PrepareStoredCopy(state, item) + caption;
    if (!QFileInfo(source).isDir())
        source = state.folders.working + caption;
    if (!QFileInfo(source).isDir())
        throw IoError(QStringLiteral("The stored folder \"%1\" is missing").arg(source));
    if (existsAtAll(target)) {
        if (!askOverwrite(state, QStringLiteral("Folder exists, overwrite")))
            return SaveAsResult::Cancelled;
        // A folder with all below it, a file or a link: never what a link points to.
        FolderHandle::open(QFileInfo(target).absolutePath()).removeTree(caption);
    }
    CopyTree(source, target);
    saved(state);
    return SaveAsResult::Saved;
}

QByteArray textFileBytes(const ItemRecord &item, const QString &target)
{
    const QString content = item.values[fTheContent].toString();
    switch (item.values[fContentType].toInt()) {
    case ContentKind::Html:
        // HTML is written as the page HtmlPreviewPage builds from the content, not as the stored
        // content.
        return HtmlPreviewPage(content).toUtf8();
    case ContentKind::RichText:
        // An .rtf target, in any letter case, gets the RTF source; any other extension gets the
        // plain text extracted from it.
        if (QFileInfo(target).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
            return content.toUtf8();
        return RtfToPlainText(content.toUtf8()).toUtf8();
    default:
        // The text's own bytes in UTF-8, as copy back gives it: its line ends, blanks and tabs as stored.
        return content.toUtf8();
    }
}
}

QByteArray DesktopLinkFile(const QString &name, const QString &url)
{
    // Example: a name holding a line break is written as Name= with \n in its place, keeping the
    // entry's key-per-line layout.
    return (QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=") + escapedDesktopValue(name)
            + QStringLiteral("\nURL=") + escapedDesktopValue(url) + QStringLiteral("\nIcon=text-html\n"))
        .toUtf8();
}

SaveAsResult SaveItemAs(SharedState &state, ICommandDialogs &dialogs, const ItemRecord &item)
{
    const int kind = item.values[fContentType].toInt();
    if (kind == ContentKind::Folder)
        return saveFolder(state, dialogs, item);

    const QString caption = item.values[fCaption].toString();
    const bool fileLike = ContentKind::isFileLike(kind);
    // A file-like item with no plain stored name has nothing to copy, so it fails before the
    // dialog opens.
    if (fileLike && !IsStoredCopyName(caption))
        throw IoError(QStringLiteral("The item \"%1\" has no stored file").arg(caption));
    const ProposedSaveName proposed = ProposeSaveName(item);
    QString target = dialogs.chooseSaveFile(proposed.fileName, proposed.defaultSuffix);
    if (target.isEmpty())
        return SaveAsResult::Cancelled;
    // URL items are always written as .desktop files; the ending is added when the chosen name
    // lacks it in any letter case.
    if (kind == ContentKind::Url && !target.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        target += QStringLiteral(".desktop");
    // The check runs after the suffix is added, so it judges the final path.
    if (refusedTarget(state, target))
        return SaveAsResult::Refused;

    QString source;
    // The same fallback as for folders: the prepared copy first, then the working folder's copy.
    if (fileLike) {
        source = PrepareStoredCopy(state, item) + caption;
        if (!QFileInfo(source).isFile())
            source = state.folders.working + caption;
        if (!QFileInfo(source).isFile())
            throw IoError(QStringLiteral("The stored file \"%1\" is missing").arg(source));
    }
    // The overwrite question comes after the source is found, so a missing source throws before
    // anything is asked.
    if (existsAtAll(target) && !askOverwrite(state, QStringLiteral("File exists, overwrite")))
        return SaveAsResult::Cancelled;
    // Written beside the target and renamed over it: an old file is replaced only by a complete new one.
    if (fileLike) {
        CopyFileReplacing(source, target);
    } else if (kind == ContentKind::Url) {
        const QString address = IsEmailAddress(caption) ? QStringLiteral("mailto:") + caption
                                : caption.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + caption
                                                                                                    : caption;
        WriteFileAtomically(target, DesktopLinkFile(caption, address));
    } else {
        WriteFileAtomically(target, textFileBytes(item, target));
    }
    saved(state);
    return SaveAsResult::Saved;
}
