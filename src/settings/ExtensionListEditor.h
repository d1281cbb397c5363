#pragma once
#include "ExtensionChecklist.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The shell watcher's extensions on the settings dialog: the sorted check list, a box with the "Add
// extension" button, "All" and "None". Only the list follows "Shell changes" (setListEnabled).
class ExtensionListEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit ExtensionListEditor(QWidget *parent = nullptr);

    // As the dialog opens (see ExtensionChecklist::load).
    void load(const QString &extensionsList, const QString &selectedExtensions);
    const ExtensionChecklist &checklist() const { return m_extensions; }
    void setListEnabled(bool enabled);

private:
    void fillList();
    void addExtension();
    void setAllChecked(bool checked);

    ExtensionChecklist m_extensions;
    QListWidget *m_extensionsList = nullptr;
    QLineEdit *m_newExtensionEdit = nullptr;
    QToolButton *m_addExtensionButton = nullptr;
    QPushButton *m_allExtensionsButton = nullptr;
    QPushButton *m_noneExtensionsButton = nullptr;
};
