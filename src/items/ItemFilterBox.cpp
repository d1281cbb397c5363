#include "ItemFilterBox.h"

#include "ItemListView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

ItemFilterBox::ItemFilterBox(ItemListView &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("m_filterBox"));
    setFixedWidth(Width);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("m_filterEdit"));
    m_filterEdit->setToolTip(QStringLiteral("Filter"));
    m_filterEdit->installEventFilter(this);
    layout->addWidget(m_filterEdit, 1);

    m_filterApplyButton = new QToolButton(this);
    m_filterApplyButton->setObjectName(QStringLiteral("m_filterApplyButton"));
    m_filterApplyButton->setToolTip(QStringLiteral("Filter"));
    m_filterApplyButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    m_filterApplyButton->setAutoRaise(true);
    layout->addWidget(m_filterApplyButton);

    m_filterClearButton = new QToolButton(this);
    m_filterClearButton->setObjectName(QStringLiteral("m_filterClearButton"));
    m_filterClearButton->setToolTip(QStringLiteral("Clear Filter"));
    m_filterClearButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"), style()->standardIcon(QStyle::SP_DialogResetButton)));
    m_filterClearButton->setAutoRaise(true);
    layout->addWidget(m_filterClearButton);

    connect(m_filterApplyButton, &QToolButton::clicked, this, &ItemFilterBox::apply);
    connect(m_filterClearButton, &QToolButton::clicked, this, &ItemFilterBox::clear);
    // A layout that brings a filter shows its text; a filter removed elsewhere empties the field.
    connect(&list, &ItemListView::filterChanged, this, [this](const QString &typed) {
        if (typed.isEmpty() || m_filterEdit->text() != typed)
            m_filterEdit->setText(typed);
    });
}

void ItemFilterBox::apply()
{
    m_list.applyFilterText(m_filterEdit->text());
}

void ItemFilterBox::clear()
{
    m_list.clearFilter();
    m_filterEdit->clear();
}

// Enter and Esc act when released in the field, as the key's press may belong to another window.
bool ItemFilterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filterEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            apply();
            return true;
        }
        if (key == Qt::Key_Escape) {
            clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
