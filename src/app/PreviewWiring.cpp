#include "PreviewWiring.h"

#include "TypedTextItem.h"
#include "WidgetMap.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "items/ItemListView.h"
#include "preview/PreviewController.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"

#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

PreviewWiring::PreviewWiring(SharedState &state, ItemListView &list, PreviewPane &pane, QToolButton &addTextItemButton,
                             QWidget &window)
    : m_state(state), m_list(list), m_pane(pane), m_addTextItemButton(addTextItemButton),
      m_preview(std::make_unique<PreviewController>(state, pane)),
      m_typedText(std::make_unique<TypedTextItem>(state, *pane.textViewer()))
{
    // Previews start when the window is first shown.
    m_preview->setWindowShown(false);
    // The pane's buttons (a link's "Open page") are where the widget map says once they are shown.
    QWidget *mapped = &window;
    connect(&m_pane, &QStackedWidget::currentChanged, this,
            [mapped] { QTimer::singleShot(0, mapped, [mapped] { WriteWidgetMapIfAsked(*mapped); }); });
    connect(&m_list, &ItemListView::currentItemChanged, this, [this] {
        previewCurrent();
        // Another item's preview ends the typing: the button comes up without copying anything.
        if (m_addTextItemButton.isChecked()) {
            const QSignalBlocker quiet(&m_addTextItemButton);
            m_addTextItemButton.setChecked(false);
            m_typedText->cancel();
        }
    });
    connect(&m_list, &ItemListView::itemClicked, this, [this] { previewCurrent(); });
    // A record the list brought into sight at the table's request is previewed anew, also when it is the
    // row shown already.
    connect(&m_list, &ItemListView::aboutToShowRequestedItem, this, [this] { m_preview->forgetShownRow(); });
    connect(&m_list, &ItemListView::requestedItemShown, this, [this] { previewCurrent(); });
    connect(&m_addTextItemButton, &QToolButton::toggled, this, &PreviewWiring::addTextItemToggled);
}

PreviewWiring::~PreviewWiring() = default;

void PreviewWiring::previewCurrent(bool refresh)
{
    // A group row shows nothing.
    if (m_list.currentIsGroupRow()) {
        m_preview->ResetPreview();
        return;
    }
    const int row = m_list.currentStoredRow();
    const ItemRecord *item = row >= 0 ? &m_state.items.storedRecord(row) : nullptr;
    try {
        if (refresh)
            m_preview->RefreshPreview(row, item);
        else
            m_preview->ShowItemPreview(row, item);
    } catch (const IoError &e) {
        m_state.prompts->showMessage(e.message());
    }
}

void PreviewWiring::focusFirstRecord()
{
    // The new focus rebuilds the preview; when the focused row stays the same, it is rebuilt here.
    m_preview->forgetShownRow();
    m_list.FocusFirstRecord();
    if (m_preview->shownRow() == -1)
        previewCurrent(true);
}

bool PreviewWiring::focusFirstSelectedItem()
{
    if (!m_list.focusFirstSelectedRow())
        return false;
    previewCurrent();
    m_preview->forgetShownRow();
    return true;
}

int PreviewWiring::previewedRow() const
{
    return m_preview->shownRow();
}

// Nothing is previewed while the window cannot be seen (hidden in the notification area or minimised): a
// capture focuses every new item, and its preview could open files or run the office converter for
// nobody. The focused item is previewed when the window comes back.
void PreviewWiring::followWindowShown(bool shown)
{
    if (m_preview->setWindowShown(shown))
        previewCurrent(true);
}

void PreviewWiring::resetPreview()
{
    m_preview->ResetPreview();
}

void PreviewWiring::forgetPreviewedRow()
{
    m_preview->forgetShownRow();
}

void PreviewWiring::addTextItemToggled(bool down)
{
    // The text viewer keeps its text through the reset; beginning clears it.
    m_preview->ResetPreview();
    if (down) {
        m_pane.setCurrentWidget(m_pane.textViewer());
        m_typedText->begin();
    } else if (m_typedText->finish() == TypedTextItem::Finish::Empty) {
        previewCurrent(true);
    }
}
