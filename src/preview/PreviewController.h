#pragma once
#include <memory>

class FolderListingJob;
class IPreviewViewers;
struct ItemRecord;
struct PreviewContent;
struct SharedState;

// Keeps the preview pane in step with the focused item of the item list. The preview is rebuilt only
// when the focused row or its item differs from the one shown (shownRow()); RefreshPreview
// rebuilds it whatever was shown. While the window is hidden nothing is previewed: the pane stays reset
// until the window is shown again and the caller refreshes.
class PreviewController
{
public:
    PreviewController(SharedState &state, IPreviewViewers &viewers);
    ~PreviewController();

    // Shows the preview of item, the record at focusedRow of the list; item is null when the list has
    // no rows. Nothing happens when focusedRow is the row shown now and still holds the same item. A folder to list is walked off the
    // GUI thread; its lines follow when ready, unless another preview came first. Throws IoError (see
    // BuildItemPreview); the pane is then left reset and the busy cursor restored.
    void ShowItemPreview(int focusedRow, const ItemRecord *item);
    void RefreshPreview(int focusedRow, const ItemRecord *item);
    // Hides every viewer, abandons a listing under way and forgets the row shown.
    void ResetPreview();
    // The list row whose preview the pane shows (-1: none). Forgetting it makes the next preview of any row
    // a rebuild.
    int shownRow() const { return m_shownRow; }
    void forgetShownRow() { m_shownRow = -1; }

    // Whether the window that holds the pane can be seen. Hiding it resets the preview; previews asked
    // for meanwhile are not built. Returns true when the window has just come back: the caller refreshes.
    bool setWindowShown(bool shown);
    bool windowShown() const { return m_windowShown; }

private:
    void startListing(const PreviewContent &content);

    SharedState &m_state;
    IPreviewViewers &m_viewers;
    std::unique_ptr<FolderListingJob> m_listing;
    bool m_windowShown = true;
    int m_shownRow = -1;
    int m_shownId = -1; // the ID of the item shown in m_shownRow
};
