/*
 * Keeps the pane in step with the focused row. ShowItemPreview compares the row and item ID with
 * m_shownRow and m_shownId and returns early when both match; otherwise it resets the pane, builds
 * content with BuildItemPreview and hands it to the viewers. A folder named by the content is
 * walked by m_listing, and its finished handler appends the lines. ResetPreview abandons that
 * walk, so lines for an old item never reach a newer preview.
 */
#include "PreviewController.h"

#include "FolderListingJob.h"
#include "PreviewBuilder.h"
#include "PreviewViewers.h"

#include "core/SharedState.h"
#include "core/repository/ItemTable.h"

PreviewController::PreviewController(SharedState &state, IPreviewViewers &viewers)
    : m_state(state), m_viewers(viewers), m_listing(std::make_unique<FolderListingJob>())
{
}

PreviewController::~PreviewController() = default;

void PreviewController::ShowItemPreview(int focusedRow, const ItemRecord *item)
{
    if (!m_windowShown) {
        // Built when the window comes back (setWindowShown), for whatever row is focused then.
        m_shownRow = -1;
        return;
    }
    // The row alone does not name the item: after a deletion above it, another item sits in that row.
    const int id = item ? item->values[fID].toInt() : -1;
    if (focusedRow == m_shownRow && id == m_shownId)
        return;
    // This abandons a walk still running for the previous item, and showPreview below then comes
    // after resetViewers, as it requires.
    ResetPreview();
    m_shownRow = focusedRow;
    m_shownId = id;
    // An empty list leaves the pane reset; the recorded pair (row, -1) makes repeated calls for it
    // do nothing.
    if (!item)
        return;
    BusyCursorGuard busy(*m_state.prompts);
    const PreviewContent content = BuildItemPreview(m_state, *item);
    m_viewers.showPreview(content);
    if (!content.listFolder.isEmpty())
        startListing(content);
}

void PreviewController::RefreshPreview(int focusedRow, const ItemRecord *item)
{
    // A row of -1 never equals a real row, so ShowItemPreview cannot skip the rebuild.
    m_shownRow = -1;
    if (!item) {
        ResetPreview();
        return;
    }
    ShowItemPreview(focusedRow, item);
}

void PreviewController::ResetPreview()
{
    m_shownRow = -1;
    m_listing->abandon();
    // With the connection gone, a walk that still finishes cannot append to whatever is shown
    // next.
    m_listing->disconnect();
    m_viewers.resetViewers();
    m_state.prompts->closeAlerts();
}

bool PreviewController::setWindowShown(bool shown)
{
    if (shown == m_windowShown)
        return false;
    m_windowShown = shown;
    if (!shown)
        ResetPreview();
    return shown;
}

void PreviewController::startListing(const PreviewContent &content)
{
    m_state.prompts->showAlert(QStringLiteral("Hoardly"), ScanningFolderText(m_state), 999999999);
    // The value is copied into the handler because content is gone by the time the walk finishes.
    const int belowText = content.listBelowTextLines;
    QObject::connect(m_listing.get(), &FolderListingJob::finished, m_listing.get(),
                     [this, belowText](const FolderListingResult &result) {
                         // Each startListing adds a connection, and dropping it first means each
                         // walk triggers at most one append.
                         m_listing->disconnect();
                         QStringList lines = result.entries;
                         const QString end = ListingEndText(m_state, result);
                         if (!end.isEmpty())
                             lines << end;
                         m_viewers.appendLines(belowText >= 0 ? ListingBelowText(belowText, lines) : lines);
                         m_state.prompts->closeAlerts();
                     });
    m_listing->start(content.listFolder);
}
