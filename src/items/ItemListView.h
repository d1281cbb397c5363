#pragma once
#include <functional>
#include "DataLayout.h"
#include "DateRanges.h"
#include "ItemColumnValues.h"

#include <QList>
#include <QWidget>

class ItemCardDelegate;
class ItemColumnFilters;
class ItemListFooter;
class ItemListProxy;
class ItemTableModel;
class QAbstractItemView;
class QLabel;
class QListView;
class QStackedWidget;
class QTimer;
class QTreeView;
struct SharedState;

// The item list of the main window: the table view (with its footer) or the card view over one proxy of
// the item model, and the "no items" label that lies over them while the repository is empty. It holds
// the filter, the sorting, the grouping and the columns, saves and restores them as the data layout, and
// tells the window what the person asks of the items (copy back, delete, the item menu); the commands
// themselves live elsewhere.
//
// Rows of the views are the proxy's: use currentStoredRow(), currentItemId() and selectedItemIds()
// rather than an index's row.
class ItemListView final : public QWidget
{
    Q_OBJECT
public:
    explicit ItemListView(SharedState &state, QWidget *parent = nullptr);

    QTreeView *grid() const;
    QListView *cards() const { return m_cards; }
    // The view shown now: the grid or the cards.
    QAbstractItemView *shownView() const;
    QLabel *noItemsLabel() const { return m_noItemsLabel; }
    // "No items match": shown over the list while items exist but the filters leave none.
    QLabel *noMatchLabel() const { return m_noMatchLabel; }
    ItemTableModel *model() const { return m_model; }
    ItemListProxy *proxy() const { return m_proxy; }
    ItemListFooter *footer() const { return m_footer; }

    // The label shows exactly when the item table holds no record.
    void UpdateNoItemsLabel();
    // Clears the selection, then focuses and selects the first row (maybe a group row), when there is one.
    void FocusFirstRecord();
    // Focuses and selects the row of a stored record, opening its group, and scrolls to it.
    void focusRow(int storedRow);
    // The table's request to show an item (a new capture): honoured unless an item is being edited in
    // place (a cell editor of the shown view, or the edit isEditing reports), which keeps its focus.
    void showRequestedItem(int id);
    void setInPlaceEditCheck(std::function<bool()> isEditing) { m_isEditing = std::move(isEditing); }
    bool editingInPlace() const;
    // When items are selected: makes the first of them (in display order) the current and only selected
    // one. Returns whether there was a selection.
    bool focusFirstSelectedRow();
    // The "Last Used" column's format: date and time parts in the settings' format language.
    void setLastUsedFormat(const QString &dateFormat, const QString &timeFormat);

    // --- the items the person points at
    int currentStoredRow() const; // -1: none, or a group row
    int currentItemId() const;    // -1: none, or a group row
    bool currentIsGroupRow() const;
    // Selected items in display order; group rows are left out.
    QList<int> selectedItemIds() const;
    QList<int> selectedStoredRows() const;

    // Gives the keyboard focus to the shown view, focusing its first row when none is focused.
    void focusList();

    // --- filter: a like pattern on each item's caption and content, ignoring case and accents
    // "%" + typed + "%"; a typed text that is empty after trimming leaves the filter in force.
    void applyFilterText(const QString &typed);
    void clearFilter();
    // The text whose filter is in force (the pattern without its enclosing "%"), empty when none.
    QString filterText() const;

    // --- column filters (ItemColumnFilters), combined with the text filter; an empty list removes one
    void setColumnValues(int column, const QStringList &values);
    void setColumnRanges(int column, const QList<DateRange> &ranges);
    void clearColumnFilter(int column);
    // The filter list of a column, dropped down at a screen position (the header menu's "Filter...").
    void showColumnFilter(int column, const QPoint &globalPos);

    // --- order, groups and columns
    void sortByColumn(int column, Qt::SortOrder order); // column -1: stored order
    void groupByColumn(int column);                     // column -1: no grouping
    void setColumnShown(int column, bool shown);
    // Columns the person may hide and show (not those the list always keeps hidden).
    static bool isCustomisableColumn(int column);
    void expandAllGroups();
    void collapseAllGroups();

    // --- cards
    // Shows the card view (true) or the table view; the focused item stays focused.
    void setCardsShown(bool cards);
    bool cardsShown() const;

    // --- layout
    DataLayout currentLayout() const;
    void applyLayout(const DataLayout &layout);
    // The table as designed, before any saved layout.
    const DataLayout &designedLayout() const { return m_designedLayout; }
    // At load: the saved layout when there is one; a damaged file is set aside (the status line says so)
    // and the designed layout stays. An unreadable file is reported through the prompts.
    void restoreSavedLayout();
    // Writes the layout shown now to "DataLayout.stm". Throws IoError.
    void saveLayout();
    // The designed layout, shown and saved. Throws IoError.
    void restoreDefaultLayout();
    // The same for a menu: a failed save is shown through the prompts, a good one in the status line.
    void useDefaultLayout();

    // --- day change: relative date groups move on at midnight (checked hourly by m_dayChangeTimer)
    void checkDayChange();
    QTimer *dayChangeTimer() const { return m_dayChangeTimer; }

    // Texts the list shows beside the model's headers (group words, summaries, card captions), in the
    // chosen language.
    void retranslate();

signals:
    // The focused item or group row of the shown view changed.
    void currentItemChanged();
    // Around bringing an item into sight at the table's request (showRequestedItem).
    void aboutToShowRequestedItem();
    void requestedItemShown();
    void itemClicked(const QModelIndex &index);
    void itemDoubleClicked(const QModelIndex &index);
    // Enter or Return in a view: copy back the focused item.
    void copyRequested();
    // Delete in a view: delete the selected items (the key goes no further).
    void deleteRequested();
    // The right button on a view, at this screen position.
    void contextMenuRequested(const QPoint &globalPos);
    // The filter in force changed; typed is filterText().
    void filterChanged(const QString &typed);
    // A printable character typed in a view: it belongs in the filter box.
    void typedInList(const QString &text);
    // Esc in a view.
    void escapePressed();
    void cardsShownChanged(bool cards);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpColumns();
    void setUpView(QAbstractItemView *view);
    void applySummaries(const QVector<DataLayout::Summary> &summaries);
    void proxyAboutToReset();
    void proxyReset();
    bool focusItemId(int id);
    void showHeaderMenu(const QPoint &pos);
    void placeNoItemsLabel();
    void updateNoMatchLabel();
    void applyColumnFilters(const ItemColumnFilters &filters);

    SharedState &m_state;
    ItemTableModel *m_model = nullptr;
    ItemListProxy *m_proxy = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTreeView *m_grid = nullptr;
    ItemListFooter *m_footer = nullptr;
    QListView *m_cards = nullptr;
    ItemCardDelegate *m_cardDelegate = nullptr;
    QLabel *m_noItemsLabel = nullptr;
    QLabel *m_noMatchLabel = nullptr;
    QTimer *m_dayChangeTimer = nullptr;
    DataLayout m_designedLayout;
    QVector<DataLayout::Summary> m_summaries; // as saved (formats untranslated)

    // Kept across a reset of the proxy: the focused item and the open groups.
    int m_focusAfterReset = -1;
    bool m_focusFirstAfterReset = false;
    int m_groupColumnBeforeReset = -1;
    QList<GroupKey> m_openGroups;
    std::function<bool()> m_isEditing;
};
