/*
 * Provides the "Translations" tab: a list of language names plus buttons that drive a
 * LanguageDownloader, which does the fetching and reports back through signals. "Get List" asks
 * for the names, and listReceived fills the list. "Download" sends the selected names, and
 * downloadsFinished reports the ones that were stored, which the tab passes on as
 * languagesDownloaded. While the downloader is busy, "Get List" is disabled and "Cancel" is shown.
 * "Download" first becomes usable once a list request has finished.
 */
#include "TranslationsTab.h"

#include "LanguageDownloader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Gives the widget an object name and hands it back, so construction and naming fit on one line
// and the widget can be found by name.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

TranslationsTab::TranslationsTab(SharedState &state, IHttpClient *http, QWidget *parent)
    : QWidget(parent), m_downloader(new LanguageDownloader(state, http, this))
{
    setObjectName(QStringLiteral("m_translationsTab"));
    m_translationsList = named(new QListWidget(this), "m_translationsList");
    // Extended selection lets several languages be picked with Shift or Ctrl and fetched in one
    // download call.
    m_translationsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_getListButton = named(new QPushButton(QStringLiteral("Get List"), this), "m_getListButton");
    m_downloadButton = named(new QPushButton(QStringLiteral("Download"), this), "m_downloadButton");
    m_downloadButton->setEnabled(false);
    m_cancelDownloadButton = named(new QPushButton(QStringLiteral("Cancel"), this), "m_cancelDownloadButton");
    m_cancelDownloadButton->setVisible(false);
    m_downloadedLabel = named(new QLabel(QStringLiteral("Selected languages were downloaded"), this), "m_downloadedLabel");
    m_downloadedLabel->setVisible(false);
    m_downloadStatus = named(new QLabel(this), "m_downloadStatus");
    m_downloadStatus->setWordWrap(true);
    // Plain text, so a status string from the downloader is never read as rich text.
    m_downloadStatus->setTextFormat(Qt::PlainText);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_translationsList, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_getListButton);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(m_cancelDownloadButton);
    buttons->addWidget(m_downloadedLabel);
    buttons->addWidget(m_downloadStatus);
    buttons->addStretch();
    layout->addLayout(buttons, 1);

    connect(m_getListButton, &QPushButton::clicked, this, &TranslationsTab::getList);
    connect(m_downloadButton, &QPushButton::clicked, this, &TranslationsTab::download);
    // "Cancel" goes straight to the downloader; the tab restores its buttons only when
    // listFinished or downloadsFinished arrives.
    connect(m_cancelDownloadButton, &QPushButton::clicked, m_downloader, &LanguageDownloader::cancel);
    connect(m_downloader, &LanguageDownloader::statusChanged, m_downloadStatus, &QLabel::setText);
    connect(m_downloader, &LanguageDownloader::listReceived, this, &TranslationsTab::showList);
    // "Download" is enabled even when the list came back empty; download() then returns without
    // doing anything.
    connect(m_downloader, &LanguageDownloader::listFinished, this, [this] {
        showBusy(false);
        m_downloadButton->setEnabled(true);
        // The buttons lost the focus while the list was coming; the keyboard goes on in the list.
        if (m_translationsList->count() > 0 && isVisible())
            m_translationsList->setFocus();
    });
    connect(m_downloader, &LanguageDownloader::downloadsFinished, this, &TranslationsTab::downloadsFinished);
}

void TranslationsTab::getList()
{
    m_downloader->getList();
    // Reads busy() after the call, so a request the downloader did not start leaves "Get List"
    // usable and "Cancel" hidden.
    showBusy(m_downloader->busy());
}

void TranslationsTab::download()
{
    QStringList names;
    // In list order, whatever order they were selected in.
    for (int row = 0; row < m_translationsList->count(); ++row)
        if (m_translationsList->item(row)->isSelected())
            names << m_translationsList->item(row)->text();
    if (names.isEmpty())
        return;
    // Hides the note from an earlier batch before a new one begins.
    m_downloadedLabel->setVisible(false);
    m_downloader->download(names);
    showBusy(m_downloader->busy());
}

void TranslationsTab::showList(const QStringList &names)
{
    m_translationsList->clear();
    m_translationsList->addItems(names);
}

void TranslationsTab::showBusy(bool busy)
{
    m_getListButton->setEnabled(!busy);
    // This can only turn "Download" off, never on; enabling it is left to the two finished
    // handlers. For example, showBusy(false) before any list has arrived keeps "Download"
    // disabled.
    m_downloadButton->setEnabled(!busy && m_downloadButton->isEnabled());
    m_cancelDownloadButton->setVisible(busy);
}

void TranslationsTab::downloadsFinished(const QStringList &stored)
{
    showBusy(false);
    m_downloadButton->setEnabled(true);
    // The success note appears only when at least one language was stored.
    m_downloadedLabel->setVisible(!stored.isEmpty());
    emit languagesDownloaded(stored);
}
