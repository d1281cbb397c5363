#pragma once
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
struct SharedState;

// The "Data Folders" tab of the settings dialog (without the setting controls the dialog adds below it):
// the list of known working folders, entry 0 always the data folder; "Add" and "Delete"; a menu on an
// entry to make it the current working folder (also a double-click) or the folder to import from; the
// read-only "Current:" and "Import From:" boxes; and "Import Data". The rules live in
// datafolders/FolderList.h and datafolders/ImportData.h.
class DataFoldersTab final : public QWidget
{
    Q_OBJECT
public:
    DataFoldersTab(SharedState &state, QWidget *parent = nullptr);

    // Fills the list from the stored comma text (entry 0 replaced by the data folder, and selected) and
    // "Current:" with the current working folder.
    void load(const QString &storedFolders, const QString &currentFolder);
    QStringList folders() const;
    QString currentFolder() const;
    QString importFromFolder() const;

    // What "Add" asks for; a folder dialog by default (tests script it). Empty: cancelled.
    std::function<QString()> chooseFolder;

    // The actions of the entry menu, also for tests: they work on the focused entry.
    void setFocusedAsCurrent();
    void setFocusedAsImportFrom();
    void addFolder();
    void deleteSelected();
    void importData();

signals:
    // The user chose another current working folder ("ChangedWorkingFolder").
    void currentFolderChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFolders(const QStringList &folders);
    void showEntryMenu(const QPoint &pos);
    QString focusedEntry() const;

    SharedState &m_state;
    QListWidget *m_foldersList = nullptr;
    QPushButton *m_addFolderButton = nullptr;
    QPushButton *m_deleteFolderButton = nullptr;
    QLineEdit *m_currentFolderEdit = nullptr;
    QLineEdit *m_importFromEdit = nullptr;
    QPushButton *m_importDataButton = nullptr;
    QMenu *m_entryMenu = nullptr;
};
