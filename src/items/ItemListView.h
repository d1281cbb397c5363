#pragma once
#include <QWidget>

class ItemTableModel;
class QLabel;
class QTreeView;
struct SharedState;

// The item list of the main window: the grid over the item table and the "no items" label that lies over
// it while the repository is empty. It follows the table's signals: bulk work pauses the grid's painting,
// and a record the table asks to show is brought into sight and selected.
class ItemListView final : public QWidget
{
    Q_OBJECT
public:
    explicit ItemListView(SharedState &state, QWidget *parent = nullptr);

    QTreeView *grid() const { return m_grid; }
    QLabel *noItemsLabel() const { return m_noItemsLabel; }
    ItemTableModel *model() const { return m_model; }

    // The label shows exactly when the item table holds no record.
    void UpdateNoItemsLabel();
    // Clears the selection, then focuses and selects the first row, when there is one.
    void FocusFirstRecord();
    // Focuses and selects the row of a stored record and scrolls to it.
    void focusRow(int storedRow);
    // When rows are selected: makes the first of them (in row order) the current and only selected one.
    // Returns whether there was a selection.
    bool focusFirstSelectedRow();
    // The "Last Used" column's format: date and time parts in the settings' format language.
    void setLastUsedFormat(const QString &dateFormat, const QString &timeFormat);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpColumns();

    SharedState &m_state;
    ItemTableModel *m_model = nullptr;
    QTreeView *m_grid = nullptr;
    QLabel *m_noItemsLabel = nullptr;
};
