#include "WebPagePreview.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QVBoxLayout>

namespace {
using CreateWebView = QWidget *(*)(QWidget *parent);

// The module lies beside the program, or in an installed copy's private folder under the prefix; a program
// run from its build folder finds it there as well.
CreateWebView webViewFactory()
{
    static CreateWebView factory = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QStringList folders = {programFolder, programFolder + QStringLiteral("/" HOARDLY_MODULE_FROM_BIN),
                                     QStringLiteral(HOARDLY_MODULE_DIR)};
        for (const QString &folder : folders) {
            QLibrary module(folder + QStringLiteral("/libhoardly_webview.so"));
            if (module.load())
                return reinterpret_cast<CreateWebView>(module.resolve("HoardlyCreateWebView"));
        }
        return CreateWebView(nullptr);
    }();
    return factory;
}
}

WebPagePreview *WebPagePreview::create(QWidget *parent)
{
    const CreateWebView factory = webViewFactory();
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
