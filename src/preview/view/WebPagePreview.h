#pragma once
#include "PagePreview.h"

// The embedded browser of the preview pane (Qt WebEngine), from the module "libhoardly_webview.so" beside
// the program, for pages the user opened. It keeps nothing on disk (an off-the-record profile); pages may
// not open new windows or dialogs, the context menu never opens, and links to anything but web pages
// come out as externalLinkRequested().
class WebPagePreview final : public PagePreview
{
    Q_OBJECT
public:
    // Loads the module on first use; null when it cannot be loaded.
    static WebPagePreview *create(QWidget *parent);

    void load(const QUrl &url) override;
    void clear() override;
    QWidget *view() const { return m_view; }

private:
    WebPagePreview(QWidget *view, QWidget *parent);

    QWidget *m_view = nullptr;
};
