/*
 * Wraps a browser widget built by a factory that the web-view module exports by name: create()
 * builds the preview with an empty zero-margin layout, puts the factory's view in it and passes on
 * its signals as loaded() and externalLinkRequested(). load() and clear() reach the view only
 * through its "url" property and its "stop" slot.
 */
#include "WebPagePreview.h"

#include "platform/WebViewModule.h"

#include <QVBoxLayout>

namespace {
using CreateWebView = QWidget *(*)(QWidget *parent);
}

WebPagePreview *WebPagePreview::create(QWidget *parent)
{
    const auto factory = reinterpret_cast<CreateWebView>(WebViewModuleFunction("HoardlyCreateWebView"));
    if (!factory)
        return nullptr;
    auto *preview = new WebPagePreview(nullptr, parent);
    preview->m_view = factory(preview);
    preview->m_view->setObjectName(QStringLiteral("m_webView"));
    preview->layout()->addWidget(preview->m_view);
    connect(preview->m_view, SIGNAL(loadFinished(bool)), preview, SIGNAL(loaded()));
    connect(preview->m_view, SIGNAL(externalLinkRequested(QUrl)), preview, SIGNAL(externalLinkRequested(QUrl)));
    return preview;
}

WebPagePreview::WebPagePreview(QWidget *view, QWidget *parent) : PagePreview(parent), m_view(view)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebPagePreview::load(const QUrl &url)
{
    m_view->setProperty("url", url);
}

void WebPagePreview::clear()
{
    QMetaObject::invokeMethod(m_view, "stop");
    m_view->setProperty("url", QUrl(QStringLiteral("about:blank")));
}
