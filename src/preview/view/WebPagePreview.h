#pragma once
#include "PagePreview.h"

class QWebEngineView;

// The embedded browser of the preview pane (Qt WebEngine). Pages may not open new windows, the context
// menu never opens, and a local page may fetch remote resources (the pictures of a copied web page) but
// not read other local files.
class WebPagePreview final : public PagePreview
{
    Q_OBJECT
public:
    explicit WebPagePreview(QWidget *parent = nullptr);

    void load(const QUrl &url) override;
    void clear() override;
    QWebEngineView *view() const { return m_view; }

private:
    QWebEngineView *m_view = nullptr;
};
