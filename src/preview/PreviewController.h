#pragma once

class IPreviewViewers;
struct ItemRecord;
struct SharedState;

// Keeps the preview pane in step with the focused item of the item list. The preview is rebuilt only
// when the focused row differs from the one shown (SharedState::fCurrentSelectedRow); RefreshPreview
// rebuilds it whatever was shown.
class PreviewController
{
public:
    PreviewController(SharedState &state, IPreviewViewers &viewers);

    // Shows the preview of item, the record at focusedRow of the list; item is null when the list has
    // no rows. Nothing happens when focusedRow is the row shown now. Throws IoError (see
    // BuildItemPreview); the pane is then left reset and the busy cursor restored.
    void ShowItemPreview(int focusedRow, const ItemRecord *item);
    void RefreshPreview(int focusedRow, const ItemRecord *item);
    // Hides every viewer and forgets the row shown.
    void ResetPreview();

private:
    SharedState &m_state;
    IPreviewViewers &m_viewers;
};
