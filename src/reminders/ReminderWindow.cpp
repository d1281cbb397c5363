/*
 * Builds the reminders tool window: a count label, a two-column tree of due entries that each
 * carry their item ID under IdRole, the Dismiss, Dismiss All and Open buttons, and a snooze choice
 * with its button. setEntries replaces all rows and carries the selection over by ID. updateTitle
 * and updateButtons then bring the label and the buttons in line with the list, and updateButtons
 * also runs on every selection change. The buttons, the Delete key and a double click only emit
 * signals with IDs read back from the rows.
 */
#include "reminders/ReminderWindow.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "reminders/ReminderRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget is created and named in one
// expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
// Column 0 of each row holds the item ID under this role; ids(), selectedIds() and currentId()
// read it back.
constexpr int IdRole = Qt::UserRole;
}

ReminderWindow::ReminderWindow(const SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("reminderWindow"));
    // Appearing must not take the keyboard from the program the person is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Every label passes through Translate once, here in the constructor.
    const auto tr = [&state](const char *text) { return Translate(state, QString::fromLatin1(text)); };
    m_title = tr("Reminders");
    m_oneReminder = tr("Reminder");
    // Every row shows this same text in its second column.
    m_dueText = ReminderDueText(state);
    setWindowTitle(m_title);

    m_countLabel = named(new QLabel(this), "m_countLabel");
    m_dueList = named(new QTreeWidget(this), "m_dueList");
    m_dueList->setColumnCount(2);
    m_dueList->setHeaderLabels({tr("Subject"), tr("Due in")});
    m_dueList->setRootIsDecorated(false);
    // Extended selection lets Dismiss and Snooze act on several reminders at once.
    m_dueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_dueList->setIconSize(QSize(24, 24));
    m_dueList->header()->setStretchLastSection(false);
    // The subject takes the spare width, and the due column fits its text.
    m_dueList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_dueList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    m_dismissAllButton = named(new QPushButton(tr("Dismiss All"), this), "m_dismissAllButton");
    m_openButton = named(new QPushButton(tr("Open"), this), "m_openButton");
    m_dismissButton = named(new QPushButton(tr("Dismiss"), this), "m_dismissButton");
    m_snoozeLabel = named(new QLabel(tr("Click Snooze to be reminded again in:"), this), "m_snoozeLabel");
    m_snoozeCombo = named(new QComboBox(this), "m_snoozeCombo");
    // For example, 5 becomes "5 minutes" and 60 becomes "1 hour". The item data keeps the minutes,
    // so snoozeRequested receives 60 and not 1.
    for (int minutes : Reminder::SnoozeChoices) {
        const QString text = minutes < 60 ? QString::number(minutes) + QLatin1Char(' ') + tr("minutes")
                                          : QString::number(minutes / 60) + QLatin1Char(' ') + tr("hour");
        m_snoozeCombo->addItem(text, minutes);
    }
    m_snoozeButton = named(new QPushButton(tr("Snooze"), this), "m_snoozeButton");

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_countLabel);
    column->addWidget(m_dueList, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_dismissAllButton);
    row->addStretch();
    row->addWidget(m_openButton);
    row->addWidget(m_dismissButton);
    column->addLayout(row);
    column->addWidget(m_snoozeLabel);
    auto *snooze = new QHBoxLayout;
    snooze->addWidget(m_snoozeCombo, 1);
    snooze->addWidget(m_snoozeButton);
    column->addLayout(snooze);

    connect(m_dueList, &QTreeWidget::itemSelectionChanged, this, &ReminderWindow::updateButtons);
    connect(m_dismissButton, &QPushButton::clicked, this, [this] {
        // An empty selection emits nothing; updateButtons also disables the button then.
        if (const QList<int> ids = selectedIds(); !ids.isEmpty())
            emit dismissRequested(ids);
    });
    // Delete in the list dismisses the selected reminders, like the button.
    connect(new QShortcut(QKeySequence::Delete, m_dueList, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated,
            m_dismissButton, &QPushButton::click);
    // No IDs are sent; the receiver decides what all means.
    connect(m_dismissAllButton, &QPushButton::clicked, this, &ReminderWindow::dismissAllRequested);
    connect(m_snoozeButton, &QPushButton::clicked, this, [this] {
        if (const QList<int> ids = selectedIds(); !ids.isEmpty())
            emit snoozeRequested(ids, m_snoozeCombo->currentData().toInt());
    });
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        // Open acts on the current item, not on the selection; currentId gives -1 when there is no
        // current item.
        if (const int id = currentId(); id >= 0)
            emit openRequested(id);
    });
    connect(m_dueList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click opens the row that was clicked, whatever is selected.
        emit openRequested(item->data(0, IdRole).toInt());
    });

    resize(460, 300);
    // Centres the window on the primary screen's free area; this step is skipped when there is no
    // screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // With no rows yet, this disables every button.
    updateButtons();
}

void ReminderWindow::setEntries(const QList<Entry> &entries)
{
    // Read before clear(), which removes the rows that hold the selection.
    const QList<int> before = selectedIds();
    const QSet<int> keep(before.begin(), before.end());
    m_dueList->clear();
    QList<QTreeWidgetItem *> rows;
    for (const Entry &entry : entries) {
        auto *item = new QTreeWidgetItem({entry.caption, m_dueText});
        item->setIcon(0, entry.icon);
        item->setToolTip(0, entry.caption);
        item->setData(0, IdRole, entry.id);
        rows << item;
    }
    m_dueList->addTopLevelItems(rows);
    bool selected = false;
    for (QTreeWidgetItem *item : rows)
        if (keep.contains(item->data(0, IdRole).toInt())) {
            item->setSelected(true);
            if (!selected)
                m_dueList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            selected = true;
        }
    if (!selected && !rows.isEmpty())
        m_dueList->setCurrentItem(rows.first());
    updateTitle();
    updateButtons();
}

QList<int> ReminderWindow::ids() const
{
    QList<int> result;
    for (int i = 0; i < m_dueList->topLevelItemCount(); ++i)
        result << m_dueList->topLevelItem(i)->data(0, IdRole).toInt();
    return result;
}

QList<int> ReminderWindow::selectedIds() const
{
    QList<int> result;
    for (int i = 0; i < m_dueList->topLevelItemCount(); ++i)
        if (m_dueList->topLevelItem(i)->isSelected())
            result << m_dueList->topLevelItem(i)->data(0, IdRole).toInt();
    return result;
}

int ReminderWindow::currentId() const
{
    const QTreeWidgetItem *item = m_dueList->currentItem();
    return item ? item->data(0, IdRole).toInt() : -1;
}

void ReminderWindow::showWithoutFocus()
{
    if (!isVisible())
        show();
    raise();
}

void ReminderWindow::updateTitle()
{
    const int count = m_dueList->topLevelItemCount();
    // For example, one entry gives "1 Reminder", and 0 or 3 entries give "0 Reminders" or "3
    // Reminders", with the words translated.
    m_countLabel->setText(QString::number(count) + QLatin1Char(' ') + (count == 1 ? m_oneReminder : m_title));
}

void ReminderWindow::updateButtons()
{
    // Dismiss All needs rows, Dismiss and Snooze need a selection, and Open needs a current item,
    // which can exist without a selection.
    const bool any = m_dueList->topLevelItemCount() > 0;
    const bool selection = !m_dueList->selectedItems().isEmpty();
    m_dismissAllButton->setEnabled(any);
    m_dismissButton->setEnabled(selection);
    m_snoozeButton->setEnabled(selection);
    m_snoozeCombo->setEnabled(selection);
    m_openButton->setEnabled(currentId() >= 0);
}
