/*
 * Connects the keyboard route through the main window: Ctrl+F focuses the filter box, the box's
 * copy and hide requests run the given callbacks, and Esc in the list is handled in two steps. Tab
 * then runs from the filter edit to the grid, the cards and the preview's text viewer.
 */
#include "FilterKeys.h"

#include "items/ItemFilterBox.h"
#include "items/ItemListView.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"

#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTreeView>

void WireFilterKeys(QWidget &window, ItemFilterBox &filterBox, ItemListView &list, PreviewPane &pane,
                    const std::function<void()> &copyFocused, const std::function<void()> &hide)
{
    auto *find = new QShortcut(QKeySequence::Find, &window);
    find->setObjectName(QStringLiteral("m_findShortcut"));
    QObject::connect(find, &QShortcut::activated, &filterBox, &ItemFilterBox::focusFilter);
    QObject::connect(&filterBox, &ItemFilterBox::copyRequested, &window, copyFocused);
    QObject::connect(&filterBox, &ItemFilterBox::hideRequested, &window, hide);
    ItemFilterBox *box = &filterBox;
    // The first Esc in the list empties a non-empty filter. Only an Esc with the filter already
    // empty runs hide.
    QObject::connect(&list, &ItemListView::escapePressed, &window, [box, hide] {
        if (!box->clearIfAny())
            hide();
    });
    QWidget::setTabOrder(filterBox.edit(), list.grid());
    QWidget::setTabOrder(list.grid(), list.cards());
    QWidget::setTabOrder(list.cards(), pane.textViewer());
}
