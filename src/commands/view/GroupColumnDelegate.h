#pragma once
#include <QStyledItemDelegate>

#include <functional>

struct SharedState;

// The Group cell's editor: an editable list of the known groups, most recently used first, at most 50
// characters. What is typed or chosen goes straight to the record through setGroup (it joins the known
// groups there); the model itself is never written.
class GroupColumnDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using SetGroup = std::function<void(const QModelIndex &index, const QString &group)>;

    GroupColumnDelegate(SharedState &state, SetGroup setGroup, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    SharedState &m_state;
    SetGroup m_setGroup;
};
