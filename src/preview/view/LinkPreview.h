#pragma once
#include <QUrl>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The preview of a link: its address and the item's text, with "Open page" (the page in the embedded
// browser) and "Open in browser" (the desktop's browser). Nothing is fetched until one is pressed: a
// copied link may be a one-time sign-in link that works only once.
class LinkPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit LinkPreview(QWidget *parent = nullptr);

    // The "Open page" button is offered only for web addresses (IsViewablePage).
    void setLink(const QUrl &url, const QString &text);
    void clear();
    QUrl url() const { return m_url; }

signals:
    void openPageRequested(const QUrl &url);
    void openExternallyRequested(const QUrl &url);

private:
    QUrl m_url;
    QLabel *m_addressLabel = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QPushButton *m_openPageButton = nullptr;
    QPushButton *m_openBrowserButton = nullptr;
};
