/*
 * A group box that shows the item table's last copied item as a single non-interactive icon entry.
 * It is redrawn on each lastCopiedChanged signal, and the list is cleared first, so at most one
 * entry is ever shown.
 */
#include "LastCopiedBox.h"

#include "core/SharedState.h"

#include <QListWidget>
#include <QVBoxLayout>

LastCopiedBox::LastCopiedBox(SharedState &state, QWidget *parent)
    : QGroupBox(QStringLiteral("Last copied:"), parent), m_state(state)
{
    setObjectName(QStringLiteral("m_lastCopiedBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_lastCopiedList = new QListWidget(this);
    m_lastCopiedList->setObjectName(QStringLiteral("m_lastCopiedList"));
    m_lastCopiedList->setFixedWidth(100);
    m_lastCopiedList->setViewMode(QListView::IconMode);
    m_lastCopiedList->setIconSize(QSize(32, 32));
    m_lastCopiedList->setWordWrap(true);
    // One entry: the kind icon above its caption, both within the box's width.
    m_lastCopiedList->setGridSize(QSize(90, 72));
    m_lastCopiedList->setTextElideMode(Qt::ElideRight);
    m_lastCopiedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lastCopiedList->setFlow(QListView::TopToBottom);
    m_lastCopiedList->setMovement(QListView::Static);
    // No selection and no focus: the list only displays, and Tab never stops on it.
    m_lastCopiedList->setSelectionMode(QAbstractItemView::NoSelection);
    m_lastCopiedList->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_lastCopiedList);
    connect(&m_state.items, &ItemTable::lastCopiedChanged, this, &LastCopiedBox::showLastCopied);
}

void LastCopiedBox::showLastCopied()
{
    // The list is cleared before the check, so an empty lastCopied leaves the box empty rather
    // than showing the previous item.
    m_lastCopiedList->clear();
    const std::optional<ItemTable::LastCopied> &last = m_state.items.lastCopied();
    if (!last)
        return;
    // Passing the list as the parent adds the entry to it. The tooltip carries the whole caption,
    // which the grid cell may elide.
    auto *entry = new QListWidgetItem(m_state.itemIcons.icon(last->contentType), last->caption, m_lastCopiedList);
    entry->setToolTip(last->caption);
}
