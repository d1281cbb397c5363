/*
 * Copies every item of another working folder's repository into the one in use. ImportRefusal
 * screens the chosen folder first. ImportData loads the source repository, opens the source folder
 * and a staging folder, and then walks a snapshot of the source items inside one bulk change of
 * the item table. Items with a present stored copy get that copy imported and, except for folders,
 * a new icon kind. Items whose copy is missing become text or link items, and File and Image items
 * without a copy are skipped. ImportSummary and RunImportData turn the ImportResult into the
 * message the user sees.
 */
#include "datafolders/ImportData.h"

#include "datafolders/StepProgress.h"

#include "capture/ItemIcons.h"
#include "capture/TextItems.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/FolderHandle.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/Repository.h"
#include "core/repository/RepositoryLoader.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopyForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Caps each list in the summary: 25 skipped items show as 20 lines plus "... and 5 more".
constexpr int kLinesShown = 20;

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Whether path is folder or lies below it (both canonical).
bool isSameOrInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The added slash keeps a sibling out: with folder "/a/b", "/a/b/c" counts as inside but
    // "/a/bc" does not.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QString reasonFor(const SharedState &state, ForeignCopy::State copyState)
{
    switch (copyState) {
    case ForeignCopy::State::Link:
        return Translate(state, QStringLiteral("its stored copy is a symbolic link, which is not followed"));
    case ForeignCopy::State::NoName:
        return Translate(state, QStringLiteral("its caption cannot name a stored copy"));
    // Covers the missing state and any other state that is neither a link nor a missing name.
    default:
        return Translate(state, QStringLiteral("its stored copy is missing"));
    }
}

// Lines as the user reads them: one line each, no control characters.
QString shown(const QString &text)
{
    QString out = text;
    // Newlines and tabs are control characters too, so each caption stays on one summary line.
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return out;
}

QStringList firstLines(const SharedState &state, const QStringList &lines)
{
    QStringList out = lines.mid(0, kLinesShown);
    if (lines.size() > kLinesShown)
        out << Translate(state, QStringLiteral("... and %1 more")).arg(lines.size() - kLinesShown);
    return out;
}
} // namespace

QString ImportRefusal(const SharedState &state, const QString &source, const QString &currentShown)
{
    // The checks run in order, from the cheapest text tests to the canonical path comparison, and
    // the first failing one gives the message.
    const QString folder = source.trimmed();
    if (folder.isEmpty())
        return Translate(state, QStringLiteral("Choose a folder to import from first (right click an entry of the list)."));
    if (folder == currentShown.trimmed())
        return Translate(state, QStringLiteral("The folder to import from is the current working folder."));
    if (!QFileInfo(folder).isDir())
        return Translate(state, QStringLiteral("The folder to import from does not exist:")) + QLatin1Char('\n') + folder;
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("HoardlySettings"))).isDir())
        return Translate(state, QStringLiteral("The folder to import from holds no Hoardly data (no \"HoardlySettings\" folder):"))
               + QLatin1Char('\n') + folder;
    // Canonical paths resolve symbolic links and "..", so another spelling of the working folder
    // is still refused; a path that does not exist canonicalises to empty and is not refused by
    // this test.
    if (isSameOrInside(canonical(folder), canonical(state.folders.working)))
        return Translate(state, QStringLiteral("The folder to import from is the working folder in use or lies inside it:"))
               + QLatin1Char('\n') + folder;
    return {};
}

int AppendImportedItem(SharedState &state, const ItemRecord &source, const QString &name, int kind)
{
    ItemRecord copy = source;
    // The source ID is cleared so it does not carry over into this repository; the ID returned is
    // the one appendItem gives.
    copy.values[fID] = QVariant();
    copy.values[fContentType] = kind;
    const QString caption = source.values.text(fCaption);
    if (caption != name) {
        QString content = source.values[fTheContent].toString();
        // Example: caption "report.pdf" renamed to "report (2).pdf" turns content "See Report.PDF"
        // into "See report (2).pdf", because the search ignores letter case and only the first hit
        // is replaced.
        const qsizetype at = content.indexOf(caption, 0, Qt::CaseInsensitive);
        // An empty caption would match at 0 and insert the name at the front, so the content is
        // then left as it is.
        if (at >= 0 && !caption.isEmpty()) {
            content.replace(at, caption.size(), name);
            copy.values[fTheContent] = content;
        }
        copy.values[fCaption] = name;
    }
    return state.items.appendItem(std::move(copy));
}

ImportResult ImportData(SharedState &state, const QString &sourceFolder, int progressEvery)
{
    ImportResult result;
    // cleanPath removes a trailing slash and "..", and one slash is added back, so every later
    // path can be built by simple concatenation.
    const QString source = QDir::cleanPath(sourceFolder.trimmed()) + QLatin1Char('/');
    ItemTable sourceTable;
    FolderHandle sourceHandle;
    FolderHandle staging;
    try {
        LoadedRepository loaded = LoadRepositoryFiles(RepositoryFilePath(source + QStringLiteral("HoardlySettings/")));
        // A damaged repository stops the import before the source folder or the staging folder is
        // opened, so nothing is appended.
        if (!loaded.repositoryDamage.isEmpty()) {
            result.error = Translate(state, QStringLiteral("The repository of the folder to import from cannot be read:"))
                           + QLatin1Char('\n') + loaded.repositoryDamage;
            return result;
        }
        TakeStoredItems(sourceTable, std::move(loaded.packet));
        sourceHandle = FolderHandle::open(source);
        staging = OpenStagingFolder(state.folders);
    } catch (const IoError &e) {
        result.error = e.message();
        return result;
    }
    // Iterating over a snapshot keeps the walk independent of the source table while the target
    // table changes.
    const auto records = sourceTable.snapshot();
    result.total = int(records.size());
    const bool zipOn = Read(state.store(), Keys::ZipFolder);
    // Computed once, since the working folder does not change during the loop and each present
    // copy is compared against it.
    const QString working = canonical(state.folders.working);
    StepProgress progress(*state.prompts, Translate(state, QStringLiteral("Importing items")),
                          Translate(state, QStringLiteral("of")), result.total, progressEvery);

    try {
        state.items.bulkChange([&] {
            for (const auto &record : records) {
                // The check runs before done is incremented, so with progressEvery 200 the alert
                // shows at 0, 200, 400 and so on. Cancel only leaves the lambda, and the items
                // appended so far stay.
                if (!progress.step(result.done)) {
                    result.cancelled = true;
                    return;
                }
                ++result.done;
                const QString caption = record->values.text(fCaption);
                const int kind = int(record->values.number(fContentType));
                const bool folder = kind == ContentKind::Folder;
                const bool storedKind = folder || ContentKind::isFileLike(kind);
                // Only folder and file-like kinds have a stored copy to look for; every other item
                // gets a default ForeignCopy.
                const ForeignCopy copy = storedKind ? FindForeignCopy(sourceHandle, caption, folder) : ForeignCopy{};
                const bool present = copy.state == ForeignCopy::State::Present;
                const bool alwaysFile = kind == ContentKind::File || kind == ContentKind::Image;
                // File and Image items mean nothing without their file, so they are skipped
                // instead of being turned into text.
                if (alwaysFile && !present) {
                    result.skipped << shown(caption) + QStringLiteral(": ") + reasonFor(state, copy.state);
                    continue;
                }
                if (storedKind && present) {
                    // Importing a copy that contains the working folder in use would copy that
                    // folder into itself.
                    if (isSameOrInside(working, canonical(source + copy.entry))) {
                        result.skipped << shown(caption) + QStringLiteral(": ")
                                              + Translate(state, QStringLiteral("it holds the working folder in use"));
                        continue;
                    }
                    try {
                        const ImportedCopy imported =
                            ImportForeignCopy(state.folders, staging, sourceHandle, copy, caption, folder, zipOn);
                        // A folder keeps the Folder kind; for any other stored kind, the kind
                        // comes from the icon that AddItemIcon registers for the staged plain
                        // file.
                        int newKind = ContentKind::Folder;
                        if (!folder) {
                            newKind = AddItemIcon(state, imported.plainFile);
                            if (zipOn && !imported.plainFile.isEmpty())
                                QFile::remove(imported.plainFile); // the staged plain copy, kept for the icon only
                        }
                        AppendImportedItem(state, *record, imported.name, newKind);
                        ++result.imported;
                    } catch (const IoError &e) {
                        result.skipped << shown(caption) + QStringLiteral(": ") + e.message();
                    }
                    continue;
                }
                // A stored kind whose copy is absent or unusable lands here and is listed with its
                // reason; plain text items arrive without a note.
                if (storedKind)
                    result.asText << shown(caption) + QStringLiteral(": ") + reasonFor(state, copy.state);
                // The kind is derived again from the caption alone, so an item without a stored
                // copy becomes a link or plain text.
                const int textKind = IsURL(caption) || IsEmailAddress(caption) ? ContentKind::Url : ContentKind::Text;
                AppendImportedItem(state, *record, caption, textKind);
                ++result.imported;
            }
        });
    } catch (const IoError &e) {
        // The items stay in the table; the save failed and is tried again with the next change.
        result.error = Translate(state, QStringLiteral("The imported items could not be saved:")) + QLatin1Char('\n') + e.message();
    }
    return result;
}

QString ImportSummary(const SharedState &state, const QString &source, const ImportResult &result)
{
    QStringList lines;
    // An empty repository with no error gets its own one-line message instead of "0 of 0 items".
    if (result.total == 0 && result.error.isEmpty()) {
        lines << Translate(state, QStringLiteral("The folder to import from holds no items:")) + QLatin1Char(' ') + source;
        return lines.join(QLatin1Char('\n'));
    }
    lines << Translate(state, QStringLiteral("%1 of %2 items were imported from %3."))
                 .arg(result.imported)
                 .arg(result.total)
                 .arg(source);
    if (result.cancelled)
        lines << Translate(state, QStringLiteral("The import was cancelled after %1 items; the items imported so far are kept."))
                     .arg(result.done);
    if (!result.error.isEmpty())
        lines << result.error;
    if (!result.skipped.isEmpty()) {
        lines << QString() << Translate(state, QStringLiteral("Not imported:"));
        lines << firstLines(state, result.skipped);
    }
    if (!result.asText.isEmpty()) {
        lines << QString() << Translate(state, QStringLiteral("Imported as text or link, without a stored copy:"));
        lines << firstLines(state, result.asText);
    }
    return lines.join(QLatin1Char('\n'));
}

void RunImportData(SharedState &state, const QString &source, const QString &currentShown)
{
    IPrompts &prompts = *state.prompts;
    const QString refusal = ImportRefusal(state, source, currentShown);
    if (!refusal.isEmpty()) {
        prompts.showMessage(refusal);
        return;
    }
    const QString folder = source.trimmed();
    const QString question = Translate(state, QStringLiteral("Every item of this folder will be added to the working folder in use:"))
                             + QLatin1Char('\n') + folder + QLatin1Char('\n')
                             + Translate(state, QStringLiteral("continue")) + QLatin1Char('?');
    // Anything but Yes, including closing the question, stops before any work is done.
    if (prompts.ask(question, {IPrompts::Button::Yes, IPrompts::Button::No}) != IPrompts::Button::Yes)
        return;
    ImportResult result;
    {
        const BusyCursorGuard busy(prompts);
        const AlertsClosedAtEnd alerts(prompts);
        result = ImportData(state, folder);
    }
    // With no items and an error, the setup failed, so the error is shown alone; otherwise the
    // summary carries any error as one of its lines.
    if (result.total == 0 && !result.error.isEmpty())
        prompts.showMessage(result.error);
    else
        prompts.showMessage(ImportSummary(state, folder, result));
}
