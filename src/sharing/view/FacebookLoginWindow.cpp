/*
 * Hosts the login web view in a top-level window with an address line above it; the view comes
 * from a factory resolved by name in the web view module. create builds the window first, then
 * asks the factory for the view and passes a pointer to the window's redirect handler. open loads
 * a page, and finish closes the window without the user signal. Every close deletes the window.
 */
#include "FacebookLoginWindow.h"

#include "platform/WebViewModule.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using CreateLoginView = QWidget *(*)(QWidget *parent, const std::function<bool(const QUrl &)> *takeRedirect);
}

FacebookLoginWindow *FacebookLoginWindow::create(std::function<bool(const QUrl &)> takeRedirect, QWidget *parent)
{
    // A null function means no view can be made, so create returns null before any window exists.
    const auto factory = reinterpret_cast<CreateLoginView>(WebViewModuleFunction("HoardlyCreateLoginView"));
    if (!factory)
        return nullptr;
    auto *window = new FacebookLoginWindow(std::move(takeRedirect), parent);
    window->m_view = factory(window, &window->m_takeRedirect);
    window->m_view->setObjectName(QStringLiteral("m_loginView"));
    window->layout()->addWidget(window->m_view);
    // The view's class is known only to the module, so the string-based connect syntax is used; a
    // missing signal shows up only at run time.
    connect(window->m_view, SIGNAL(urlChanged(QUrl)), window, SLOT(showAddress(QUrl)));
    connect(window->m_view, SIGNAL(insecurePageRefused(QUrl)), window, SLOT(refused(QUrl)));
    return window;
}

FacebookLoginWindow::FacebookLoginWindow(std::function<bool(const QUrl &)> takeRedirect, QWidget *parent)
    : QWidget(parent, Qt::Window), m_takeRedirect(std::move(takeRedirect))
{
    setObjectName(QStringLiteral("facebookLoginWindow"));
    setWindowTitle(QStringLiteral("Facebook login - Hoardly"));
    // Each close, whether by the user or by finish, deletes the window, so any pointer kept to it
    // must be able to turn null.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_addressLabel = new QLabel(this);
    m_addressLabel->setObjectName(QStringLiteral("m_addressLabel"));
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_addressLabel->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_addressLabel);
}

FacebookLoginWindow::~FacebookLoginWindow() = default;

void FacebookLoginWindow::open(const QUrl &loginPage)
{
    // Set through the property system because the view's type is not known here.
    m_view->setProperty("url", loginPage);
    show();
    raise();
    activateWindow();
}

void FacebookLoginWindow::finish()
{
    // Set before close so that closeEvent can tell this close from one by the user.
    m_finishing = true;
    close();
}

void FacebookLoginWindow::closeEvent(QCloseEvent *event)
{
    if (!m_finishing)
        emit closedByUser();
    QWidget::closeEvent(event);
}

// Without a query or fragment: a page's address may carry a token.
void FacebookLoginWindow::showAddress(const QUrl &url)
{
    m_addressLabel->setText(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString());
}

void FacebookLoginWindow::refused(const QUrl &url)
{
    m_addressLabel->setText(QStringLiteral("Not opened (not a secure page): %1")
                                .arg(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()));
}
