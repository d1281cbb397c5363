#pragma once
#include <QUrl>
#include <QWidget>

// The web view of the preview pane as the pane uses it: a page the user chose to open. The real one
// (WebPagePreview) carries a whole browser engine, so the pane creates it through a factory the first
// time a page is opened; tests give the pane a light stand-in.
class PagePreview : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Navigates to url (a web page).
    virtual void load(const QUrl &url) = 0;
    // Stops any loading and shows an empty page.
    virtual void clear() = 0;

signals:
    // A document has finished loading (successfully or with the engine's own error page).
    void loaded();
    // The page asked for a link that is not a web page (mail, another scheme): it is never followed
    // inside the view; the pane decides whether the desktop may open it.
    void externalLinkRequested(const QUrl &url);
};
