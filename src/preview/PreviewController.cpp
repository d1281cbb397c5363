#include "PreviewController.h"

#include "PreviewBuilder.h"
#include "PreviewViewers.h"

#include "core/SharedState.h"

PreviewController::PreviewController(SharedState &state, IPreviewViewers &viewers)
    : m_state(state), m_viewers(viewers)
{
}

void PreviewController::ShowItemPreview(int focusedRow, const ItemRecord *item)
{
    if (focusedRow == m_state.fCurrentSelectedRow)
        return;
    ResetPreview();
    m_state.fCurrentSelectedRow = focusedRow;
    if (!item)
        return;
    BusyCursorGuard busy(*m_state.prompts);
    m_viewers.showPreview(BuildItemPreview(m_state, *item));
}

void PreviewController::RefreshPreview(int focusedRow, const ItemRecord *item)
{
    m_state.fCurrentSelectedRow = -1;
    if (!item) {
        ResetPreview();
        return;
    }
    ShowItemPreview(focusedRow, item);
}

void PreviewController::ResetPreview()
{
    m_state.fCurrentSelectedRow = -1;
    m_viewers.resetViewers();
    m_state.prompts->closeAlerts();
}
