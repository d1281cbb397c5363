#include "WebPagePreview.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Every new window a page asks for is refused.
class NoWindowsView final : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }
};
}

WebPagePreview::WebPagePreview(QWidget *parent) : PagePreview(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new NoWindowsView(this);
    m_view->setObjectName(QStringLiteral("m_webView"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QWebEngineSettings *settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &PagePreview::loaded);
}

void WebPagePreview::load(const QUrl &url)
{
    m_view->load(url);
}

void WebPagePreview::clear()
{
    m_view->stop();
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));
}
