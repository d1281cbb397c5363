/*
 * Shows a link's address and the item's text, with two buttons that only emit signals carrying the
 * stored URL. setLink stores the URL and enables each button by the link rules of PreviewLinks.
 * Loading or opening the page is left to whoever receives openPageRequested or
 * openExternallyRequested.
 */
#include "LinkPreview.h"

#include "preview/PreviewLinks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

LinkPreview::LinkPreview(QWidget *parent) : QWidget(parent)
{
    m_addressLabel = new QLabel(this);
    m_addressLabel->setObjectName(QStringLiteral("m_addressLabel"));
    // As plain text, the address is never read as markup.
    m_addressLabel->setTextFormat(Qt::PlainText);
    m_addressLabel->setWordWrap(true);
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_addressLabel->font();
    bold.setBold(true);
    m_addressLabel->setFont(bold);

    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("m_linkTextView"));
    m_textView->setReadOnly(true);

    m_openPageButton = new QPushButton(QStringLiteral("Open page"), this);
    m_openPageButton->setObjectName(QStringLiteral("m_openPageButton"));
    m_openPageButton->setToolTip(QStringLiteral("Load the page here"));
    m_openBrowserButton = new QPushButton(QStringLiteral("Open in browser"), this);
    m_openBrowserButton->setObjectName(QStringLiteral("m_openBrowserButton"));
    // The pane sits below the list the user types in; Enter and Space stay with the list.
    for (QPushButton *button : {m_openPageButton, m_openBrowserButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openPageButton);
    buttons->addWidget(m_openBrowserButton);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_addressLabel);
    column->addLayout(buttons);
    column->addWidget(m_textView, 1);

    // The lambdas read m_url when the button is clicked, so they always follow the last setLink.
    connect(m_openPageButton, &QPushButton::clicked, this, [this] { emit openPageRequested(m_url); });
    connect(m_openBrowserButton, &QPushButton::clicked, this, [this] { emit openExternallyRequested(m_url); });
}

void LinkPreview::setLink(const QUrl &url, const QString &text)
{
    m_url = url;
    // toDisplayString leaves out any password in the address.
    m_addressLabel->setText(url.toDisplayString());
    m_textView->setPlainText(text);
    // A mailto or ftp link enables only "Open in browser"; an http or https link with a host
    // enables both buttons.
    m_openPageButton->setEnabled(IsViewablePage(url));
    m_openBrowserButton->setEnabled(IsOpenableLink(url));
}

void LinkPreview::clear()
{
    m_url.clear();
    m_addressLabel->clear();
    m_textView->clear();
}
