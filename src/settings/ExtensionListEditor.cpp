/*
 * Shows an ExtensionChecklist as a widget check list and keeps the two in step. The checklist is
 * the model: fillList rebuilds every row from it after load and after each button action. Check
 * boxes the user ticks flow back one at a time through the itemChanged handler, which writes into
 * the checklist by row. This works because fillList creates the rows in checklist order.
 */
#include "ExtensionListEditor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ExtensionListEditor::ExtensionListEditor(QWidget *parent) : QWidget(parent)
{
    m_extensionsList = new QListWidget(this);
    m_extensionsList->setObjectName(QStringLiteral("m_extensionsList"));
    // The list stays disabled until setListEnabled turns it on. The box and the buttons stay
    // usable meanwhile.
    m_extensionsList->setEnabled(false);
    m_extensionsList->setMaximumHeight(110);
    m_newExtensionEdit = new QLineEdit(this);
    m_newExtensionEdit->setObjectName(QStringLiteral("m_newExtensionEdit"));
    m_addExtensionButton = new QToolButton(this);
    m_addExtensionButton->setObjectName(QStringLiteral("m_addExtensionButton"));
    m_addExtensionButton->setText(QStringLiteral("+"));
    m_addExtensionButton->setToolTip(QStringLiteral("Add extension"));
    // Enabled only while the box holds text, through the textChanged handler below.
    m_addExtensionButton->setEnabled(false);
    m_allExtensionsButton = new QPushButton(QStringLiteral("All"), this);
    m_allExtensionsButton->setObjectName(QStringLiteral("m_allExtensionsButton"));
    m_noneExtensionsButton = new QPushButton(QStringLiteral("None"), this);
    m_noneExtensionsButton->setObjectName(QStringLiteral("m_noneExtensionsButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_extensionsList);
    auto *row = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_newExtensionEdit), static_cast<QWidget *>(m_addExtensionButton),
                       static_cast<QWidget *>(m_allExtensionsButton), static_cast<QWidget *>(m_noneExtensionsButton)})
        row->addWidget(w);
    row->addStretch();
    column->addLayout(row);

    connect(m_newExtensionEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_addExtensionButton->setEnabled(!text.isEmpty()); });
    connect(m_addExtensionButton, &QToolButton::clicked, this, &ExtensionListEditor::addExtension);
    connect(m_allExtensionsButton, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(m_noneExtensionsButton, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(m_extensionsList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = m_extensionsList->row(item);
        // Row and checklist index agree because fillList builds the rows in checklist order. The
        // range check skips any row that does not map to an entry.
        if (index >= 0 && index < m_extensions.count())
            m_extensions.setChecked(index, item->checkState() == Qt::Checked);
    });
    // Shows the built-in entries before any load.
    fillList();
}

void ExtensionListEditor::load(const QString &extensionsList, const QString &selectedExtensions)
{
    m_extensions.load(extensionsList, selectedExtensions);
    fillList();
}

void ExtensionListEditor::setListEnabled(bool enabled)
{
    m_extensionsList->setEnabled(enabled);
}

void ExtensionListEditor::fillList()
{
    // Without the blocker, each setCheckState on a newly added row would emit itemChanged and
    // write back into the checklist while the list is still being built.
    const QSignalBlocker blocker(m_extensionsList);
    m_extensionsList->clear();
    for (int i = 0; i < m_extensions.count(); ++i) {
        auto *item = new QListWidgetItem(m_extensions.entry(i), m_extensionsList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_extensions.isChecked(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void ExtensionListEditor::addExtension()
{
    // add also fails on empty text. The button is disabled while the box is empty, so a failure
    // here normally means a duplicate.
    if (!m_extensions.add(m_newExtensionEdit->text())) {
        // Listed already: the box shows the text as it was compared.
        m_newExtensionEdit->setText(ExtensionChecklist::normalised(m_newExtensionEdit->text()).toUpper());
        return;
    }
    fillList();
    // Clearing the box also disables the button, through textChanged.
    m_newExtensionEdit->clear();
}

void ExtensionListEditor::setAllChecked(bool checked)
{
    m_extensions.setAllChecked(checked);
    // The rows are rebuilt, because the checklist changed every mark at once.
    fillList();
}
