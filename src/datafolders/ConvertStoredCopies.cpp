/*
 * Runs the "Zip items" conversion over every item's stored copy and reports how it went.
 * storedCopies collects the caption of each folder or file-like item once. ConvertAllStoredCopies
 * opens one staging folder and calls ConvertStoredCopy for each copy, under a StepProgress that
 * can be cancelled. ConversionSummary turns the counts and failure lines into the message that
 * ConvertStoredCopies shows after the user agrees. An IoError for one copy becomes a failure line,
 * so later copies are still tried.
 */
#include "datafolders/ConvertStoredCopies.h"

#include "datafolders/StepProgress.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/FolderHandle.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopyForms.h"

#include <QSet>

namespace {
constexpr int kFailuresShown = 20;

struct CopyToConvert
{
    QString caption;
    bool folder = false;
};

// Every item's stored copy once (two items may share a caption).
QList<CopyToConvert> storedCopies(const ItemTable &table)
{
    QList<CopyToConvert> copies;
    QSet<QString> seen;
    for (const auto &record : table.snapshot()) {
        const int kind = int(record->values.number(fContentType));
        const bool folder = kind == ContentKind::Folder;
        if (!folder && !ContentKind::isFileLike(kind))
            continue;
        const QString caption = record->values.text(fCaption);
        // The prefix keeps folders and files apart, so a folder and a file with the same caption
        // are both converted. Captions are compared exactly, letter case included.
        const QString key = (folder ? QStringLiteral("d/") : QStringLiteral("f/")) + caption;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        copies.push_back({caption, folder});
    }
    return copies;
}
} // namespace

ConversionResult ConvertAllStoredCopies(SharedState &state, bool zip, int progressEvery)
{
    ConversionResult result;
    // total counts distinct copies, which can be fewer than the items.
    const QList<CopyToConvert> copies = storedCopies(state.items);
    result.total = int(copies.size());
    StepProgress progress(*state.prompts, Translate(state, QStringLiteral("Converting stored copies")),
                          Translate(state, QStringLiteral("of")), result.total, progressEvery);
    FolderHandle staging;
    try {
        staging = OpenStagingFolder(state.folders);
    } catch (const IoError &e) {
        // Without a staging folder nothing is converted: the opening error is the only failure and
        // done stays 0.
        result.failures << e.message();
        return result;
    }
    for (const CopyToConvert &copy : copies) {
        // Before each copy the progress is stepped with the number done so far. A false return
        // (Cancel) stops before this copy and marks the result cancelled.
        if (!progress.step(result.done)) {
            result.cancelled = true;
            break;
        }
        try {
            switch (ConvertStoredCopy(state.folders, staging, copy.caption, copy.folder, zip)) {
            case Conversion::Converted:
                ++result.converted;
                break;
            // Both forms present: nothing is converted and the copy is reported as a failure.
            case Conversion::BothPresent:
                result.failures << copy.caption + QStringLiteral(": ")
                                       + Translate(state, QStringLiteral("both forms are present; both are kept"));
                break;
            case Conversion::NothingToDo:
                break;
            }
        } catch (const IoError &e) {
            result.failures << copy.caption + QStringLiteral(": ") + e.message();
        }
        // Counts every copy looked at, whatever its outcome, so done equals total unless Cancel
        // stopped the loop.
        ++result.done;
    }
    return result;
}

QString ConversionSummary(const SharedState &state, const ConversionResult &result)
{
    // An empty summary means there is nothing to tell the user.
    if (result.failures.isEmpty() && !result.cancelled)
        return {};
    QStringList lines;
    if (result.cancelled)
        lines << Translate(state, QStringLiteral("The conversion was cancelled after %1 of %2 items."))
                     .arg(result.done)
                     .arg(result.total);
    if (!result.failures.isEmpty()) {
        lines << Translate(state, QStringLiteral("%1 stored copies keep their former form, which Hoardly still reads:"))
                     .arg(result.failures.size());
        // At most kFailuresShown lines are listed: 25 failures show 20 lines and then "... and 5
        // more".
        lines << result.failures.mid(0, kFailuresShown);
        if (result.failures.size() > kFailuresShown)
            lines << Translate(state, QStringLiteral("... and %1 more")).arg(result.failures.size() - kFailuresShown);
    } else if (result.cancelled) {
        lines << Translate(state, QStringLiteral("The copies not converted keep their former form, which Hoardly still reads."));
    }
    return lines.join(QLatin1Char('\n'));
}

bool ConvertStoredCopies(SharedState &state, bool zip)
{
    IPrompts &prompts = *state.prompts;
    const QString question = Translate(state, QStringLiteral("This process may take awhile, continue")) + QLatin1Char('?');
    if (prompts.ask(question, {IPrompts::Button::Yes, IPrompts::Button::No}) != IPrompts::Button::Yes) {
        // On No the setting goes back to its value before the change, so it matches the form the
        // copies still have on disk.
        Write(state.store(), Keys::ZipFolder, !zip);
        SaveSettings(state.folders.settings, state.store());
        return false;
    }
    ConversionResult result;
    {
        // These guards are scoped so that the busy cursor ends and the alerts close before the
        // summary is shown.
        const BusyCursorGuard busy(prompts);
        const AlertsClosedAtEnd alerts(prompts);
        result = ConvertAllStoredCopies(state, zip);
    }
    const QString summary = ConversionSummary(state, result);
    if (!summary.isEmpty())
        prompts.showMessage(summary);
    return true;
}
