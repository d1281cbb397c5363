#pragma once
#include "PagePreview.h"

// The embedded browser of the preview pane (Qt WebEngine), from the module "libhoardly_webview.so" beside
// the program. Pages may not open new windows and the context menu never opens.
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
