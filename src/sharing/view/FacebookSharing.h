#pragma once
#include "FacebookLoginWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class FacebookShare;
class IHttpClient;
class QWidget;
struct SharedState;

// "Share on Facebook" as the window offers it: the share's logic with its login window, made when a
// login starts and closed when it ends.
class FacebookSharing final : public QObject
{
    Q_OBJECT
public:
    // http may be null (the command then stays disabled). owner: the login window's parent.
    FacebookSharing(SharedState &state, IHttpClient *http, QWidget *owner);
    ~FacebookSharing() override;

    // What keeps the command disabled, for its hint: the missing settings, or no secure connections.
    // Empty when it can run.
    QString unavailableReason() const;
    void share(int itemId);
    FacebookShare &logic() const { return *m_share; }
    FacebookLoginWindow *loginWindow() const { return m_window; }

    // After a successful post.
    std::function<void()> posted;

private:
    void openLogin(const QUrl &page);
    void closeLogin();

    SharedState &m_state;
    IHttpClient *m_http;
    QWidget *m_owner;
    std::unique_ptr<FacebookShare> m_share;
    QPointer<FacebookLoginWindow> m_window;
};
