#pragma once
#include <QObject>

#include <memory>

class ItemListView;
class PreviewController;
class PreviewPane;
class QToolButton;
class TypedTextItem;
struct SharedState;

// The preview pane follows the item list's current item: a click, the arrow keys, an item the list brought
// into sight at the table's request. Nothing is previewed while the window cannot be seen. The "Add Text
// Item" toggle turns the preview's text viewer into a typing area until another item is previewed.
class PreviewWiring final : public QObject
{
    Q_OBJECT
public:
    // window: where the widget map is written from when the pane shows another page.
    PreviewWiring(SharedState &state, ItemListView &list, PreviewPane &pane, QToolButton &addTextItemButton,
                  QWidget &window);
    ~PreviewWiring() override;

    // Shows the list's current item; refresh: whatever was shown before.
    void previewCurrent(bool refresh = false);
    // Focuses the list's first record and previews it, also when it was the item shown already.
    void focusFirstRecord();
    // Makes the first selected item the current one and previews it, forgetting the row previewed so that
    // the next focus change rebuilds the preview; false when nothing is selected.
    bool focusFirstSelectedItem();
    // The list row the pane shows, -1 when none.
    int previewedRow() const;
    // The window was shown, hidden, minimised or restored.
    void followWindowShown(bool shown);
    void resetPreview();
    void forgetPreviewedRow();

private:
    void addTextItemToggled(bool down);

    SharedState &m_state;
    ItemListView &m_list;
    PreviewPane &m_pane;
    QToolButton &m_addTextItemButton;
    std::unique_ptr<PreviewController> m_preview;
    std::unique_ptr<TypedTextItem> m_typedText;
};
