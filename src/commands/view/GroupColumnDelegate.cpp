/*
 * Edits the Group cell with an editable combo box filled from KnownGroups. On commit, the trimmed
 * text goes to the setGroup callback only when it differs from what the cell shows, and the model
 * is never written. Picking an entry from the list commits and closes at once. Every row's size
 * hint is fixed at 28 pixels high.
 */
#include "GroupColumnDelegate.h"

#include "commands/ItemGroups.h"
#include "core/SharedState.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
constexpr int kGroupWidth = 50;
constexpr int kRowHeight = 28;
}

GroupColumnDelegate::GroupColumnDelegate(SharedState &state, SetGroup setGroup, QObject *parent)
    : QStyledItemDelegate(parent), m_state(state), m_setGroup(std::move(setGroup))
{
}

QWidget *GroupColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QComboBox(parent);
    editor->setObjectName(QStringLiteral("m_groupEditor"));
    editor->setEditable(true);
    editor->setInsertPolicy(QComboBox::NoInsert);
    editor->lineEdit()->setMaxLength(kGroupWidth);
    editor->addItems(KnownGroups(m_state));
    // A group picked from the list is taken at once, as typing Enter would.
    auto *self = const_cast<GroupColumnDelegate *>(this);
    connect(editor, &QComboBox::activated, self, [self, editor] {
        emit self->commitData(editor);
        emit self->closeEditor(editor);
    });
    return editor;
}

void GroupColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    combo->setEditText(index.data(Qt::DisplayRole).toString());
}

void GroupColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    // Surrounding blanks are ignored, so "  Work " over a cell showing "Work" makes no call. A
    // cleared text is passed on as an empty group when the cell showed one.
    const QString group = static_cast<QComboBox *>(editor)->currentText().trimmed();
    if (group != index.data(Qt::DisplayRole).toString() && m_setGroup)
        m_setGroup(index, group);
}

QSize GroupColumnDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}
