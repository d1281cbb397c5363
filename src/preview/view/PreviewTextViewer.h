#pragma once
#include <QTextBrowser>

// The rich-text viewer: read-only, its vertical scroll bar always shown. Links open with the desktop's
// default handler: the document's own links, and in plain text any address starting "http://",
// "https://", "ftp://" or "www." that is clicked. Only web and mail addresses are opened (ExternalLink);
// a link to a local file or any other scheme does nothing. An HTML document shown here fetches nothing:
// only pictures written into it (data: addresses) are drawn.
class PreviewTextViewer final : public QTextBrowser
{
    Q_OBJECT
public:
    explicit PreviewTextViewer(QWidget *parent = nullptr);

    // The address of the plain-text link at a position of the viewport; empty when there is none.
    QUrl plainLinkAt(const QPoint &viewportPos) const;
    // Whether url may be handed to the desktop.
    static bool isOpenable(const QUrl &url);

    // Replace the text; each starts from the viewer's own default format, whatever the text before was.
    void showPlainText(const QString &text);
    void showHtml(const QString &html);
    // The format for what is typed or set next goes back to the viewer's default.
    void resetFormat();

signals:
    // A link is being opened (after the desktop was asked).
    void linkOpened(const QUrl &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void openLink(const QUrl &url);
};
