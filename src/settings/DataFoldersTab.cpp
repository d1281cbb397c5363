/*
 * Edits the list of working folders, whose state lives in the list widget and the two path boxes.
 * Add appends a folder chosen through chooseFolder when AddWorkingFolder accepts it. Delete passes
 * the selected row numbers to RemoveWorkingFolders and redraws the list. A double click, or the
 * context menu, sets the focused entry as the current folder (when CanBeCurrentFolder allows it,
 * then emitting currentFolderChosen) or as the import source. Import Data runs RunImportData from
 * the Import From path into the Current path. folders(), currentFolder() and importFromFolder()
 * read the state back for the caller.
 */
#include "DataFoldersTab.h"

#include "datafolders/FolderList.h"
#include "datafolders/ImportData.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget is created and named in one
// expression.
template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A read-only box shows its whole text as its hint, since a long path does not fit.
QLineEdit *pathBox(QWidget *parent, const QString &name)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setReadOnly(true);
    // The hint follows every text change, including changes made by setText in code.
    QObject::connect(box, &QLineEdit::textChanged, box, &QLineEdit::setToolTip);
    return box;
}
} // namespace

DataFoldersTab::DataFoldersTab(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("m_dataFoldersTab"));
    // A member that can be replaced. The default opens a folder dialog, which returns an empty
    // string when cancelled.
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, Translate(m_state, QStringLiteral("Add a working folder")));
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *listRow = new QHBoxLayout;
    m_foldersList = named(new QListWidget(this), QStringLiteral("m_foldersList"));
    m_foldersList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_foldersList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses reach the viewport and not the list itself, so the filter watches the
    // viewport.
    m_foldersList->viewport()->installEventFilter(this);
    listRow->addWidget(m_foldersList, 1);
    auto *buttons = new QVBoxLayout;
    m_addFolderButton = named(new QPushButton(QStringLiteral("Add"), this), QStringLiteral("m_addFolderButton"));
    m_deleteFolderButton = named(new QPushButton(QStringLiteral("Delete"), this), QStringLiteral("m_deleteFolderButton"));
    buttons->addWidget(m_addFolderButton);
    buttons->addWidget(m_deleteFolderButton);
    buttons->addStretch();
    listRow->addLayout(buttons);
    column->addLayout(listRow);

    auto *explanation = named(new QLabel(QStringLiteral("The local data folder will always be the first item and it must exist "
                                                        "for the application to work. Right click an item to see options."),
                                         this),
                              QStringLiteral("m_foldersExplanation"));
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    m_currentFolderEdit = pathBox(this, QStringLiteral("m_currentFolderEdit"));
    m_importFromEdit = pathBox(this, QStringLiteral("m_importFromEdit"));
    m_importDataButton = named(new QPushButton(QStringLiteral("Import Data"), this), QStringLiteral("m_importDataButton"));
    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Current:"), this), 0, 0);
    boxes->addWidget(m_currentFolderEdit, 0, 1, 1, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Import From:"), this), 1, 0);
    boxes->addWidget(m_importFromEdit, 1, 1);
    boxes->addWidget(m_importDataButton, 1, 2);
    column->addLayout(boxes);

    m_entryMenu = named(new QMenu(this), QStringLiteral("m_entryMenu"));
    m_entryMenu->addAction(QStringLiteral("Set As Current Working Folder"), this, &DataFoldersTab::setFocusedAsCurrent)
        ->setObjectName(QStringLiteral("m_setCurrentAction"));
    m_entryMenu->addAction(QStringLiteral("Set As Import From Folder"), this, &DataFoldersTab::setFocusedAsImportFrom)
        ->setObjectName(QStringLiteral("m_setImportFromAction"));

    connect(m_addFolderButton, &QPushButton::clicked, this, &DataFoldersTab::addFolder);
    connect(m_deleteFolderButton, &QPushButton::clicked, this, &DataFoldersTab::deleteSelected);
    connect(m_importDataButton, &QPushButton::clicked, this, &DataFoldersTab::importData);
    connect(m_foldersList, &QListWidget::customContextMenuRequested, this, &DataFoldersTab::showEntryMenu);
    connect(m_foldersList, &QListWidget::itemDoubleClicked, this, &DataFoldersTab::setFocusedAsCurrent);
}

void DataFoldersTab::load(const QString &storedFolders, const QString &currentFolder)
{
    // The stored list passes through FolderListAtOpening first. Then no entry is selected and the
    // first row becomes the focused one.
    showFolders(FolderListAtOpening(storedFolders, m_state.folders.data()));
    m_foldersList->clearSelection();
    m_foldersList->setCurrentRow(0);
    m_currentFolderEdit->setText(currentFolder);
}

void DataFoldersTab::showFolders(const QStringList &folders)
{
    m_foldersList->clear();
    for (const QString &folder : folders) {
        auto *item = new QListWidgetItem(folder, m_foldersList);
        // Lets a path too long for the list be read in full.
        item->setToolTip(folder); // the whole path under the pointer
    }
}

QStringList DataFoldersTab::folders() const
{
    QStringList list;
    for (int i = 0; i < m_foldersList->count(); ++i)
        list << m_foldersList->item(i)->text();
    return list;
}

QString DataFoldersTab::currentFolder() const
{
    return m_currentFolderEdit->text();
}

QString DataFoldersTab::importFromFolder() const
{
    return m_importFromEdit->text();
}

QString DataFoldersTab::focusedEntry() const
{
    const QListWidgetItem *item = m_foldersList->currentItem();
    return item ? item->text() : QString();
}

void DataFoldersTab::setFocusedAsCurrent()
{
    const QString entry = focusedEntry();
    // No focused entry yields an empty string, which is also left to CanBeCurrentFolder to judge.
    if (!CanBeCurrentFolder(entry))
        return;
    m_currentFolderEdit->setText(entry);
    emit currentFolderChosen();
}

void DataFoldersTab::setFocusedAsImportFrom()
{
    const QString entry = focusedEntry();
    // Unlike the current folder, any non-empty entry is accepted here without a check.
    if (!entry.isEmpty())
        m_importFromEdit->setText(entry);
}

void DataFoldersTab::addFolder()
{
    QStringList list = folders();
    // AddWorkingFolder works on a copy. When it refuses, nothing is shown; when it accepts, the
    // new folder is the copy's last entry and only that row is appended.
    if (!AddWorkingFolder(list, chooseFolder ? chooseFolder() : QString()))
        return;
    auto *item = new QListWidgetItem(list.last(), m_foldersList);
    item->setToolTip(list.last());
}

void DataFoldersTab::deleteSelected()
{
    QList<int> rows;
    // Row numbers in list order, which RemoveWorkingFolders applies to the copy read below.
    for (const QListWidgetItem *item : m_foldersList->selectedItems())
        rows << m_foldersList->row(item);
    if (QListWidgetItem *first = m_foldersList->item(0))
        first->setSelected(false);
    QStringList list = folders();
    RemoveWorkingFolders(list, rows);
    showFolders(list);
    // NoUpdate focuses the first row without selecting it.
    m_foldersList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void DataFoldersTab::importData()
{
    RunImportData(m_state, m_importFromEdit->text(), m_currentFolderEdit->text());
}

void DataFoldersTab::showEntryMenu(const QPoint &pos)
{
    // Both menu actions act on the focused entry, so with no focused entry there is no menu. After
    // a right click over empty space, the previously focused entry stays focused and the menu acts
    // on it.
    if (!m_foldersList->currentItem())
        return;
    // The menu position is mapped from the viewport, because that is where the request's point is
    // measured.
    m_entryMenu->popup(m_foldersList->viewport()->mapToGlobal(pos));
}

bool DataFoldersTab::eventFilter(QObject *watched, QEvent *event)
{
    // A right click over an entry makes it the focused and only selected one before the menu opens; over
    // empty space nothing changes. Left clicks keep the list's own selection (Ctrl and Shift add to it).
    if (watched == m_foldersList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            if (QListWidgetItem *item = m_foldersList->itemAt(mouse->position().toPoint())) {
                m_foldersList->clearSelection();
                m_foldersList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            }
            // Returning false lets the list handle the press as well.
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}
