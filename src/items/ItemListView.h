#pragma once
#include <QWidget>

class ItemTableModel;
class QLabel;
class QTreeView;
struct SharedState;

// The item list of the main window: the grid `cxGrid1` over the item table and the label `lblNoItems1`
// that lies over it while the repository is empty.
class ItemListView final : public QWidget
{
    Q_OBJECT
public:
    explicit ItemListView(SharedState &state, QWidget *parent = nullptr);

    QTreeView *cxGrid1 = nullptr;
    QLabel *lblNoItems1 = nullptr;
    ItemTableModel *model() const { return m_model; }

    // The label shows exactly when the item table holds no record.
    void UpdateNoItemsLabel();
    // Clears the selection, then focuses and selects the first row, when there is one.
    void FocusFirstRecord();
    // The "Last Used" column's format: date and time parts in the settings' format language.
    void setLastUsedFormat(const QString &dateFormat, const QString &timeFormat);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpColumns();

    SharedState &m_state;
    ItemTableModel *m_model = nullptr;
};
