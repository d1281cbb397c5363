#pragma once
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

// The Facebook login: a window of its own with the embedded browser (from the web view module) and, above
// it, the address of the page shown, since the user types a password there. Only HTTPS pages load. Every
// server redirect goes to takeRedirect first; one it takes ends the login without being loaded. Closing
// the window (by the user) emits closedByUser.
class FacebookLoginWindow final : public QWidget
{
    Q_OBJECT
public:
    // Null when the browser module cannot be loaded.
    static FacebookLoginWindow *create(std::function<bool(const QUrl &)> takeRedirect, QWidget *parent);
    ~FacebookLoginWindow() override;

    void open(const QUrl &loginPage);
    // Closes the window without closedByUser.
    void finish();

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
private slots:
    void showAddress(const QUrl &url);
    void refused(const QUrl &url);

private:
    FacebookLoginWindow(std::function<bool(const QUrl &)> takeRedirect, QWidget *parent);

    std::function<bool(const QUrl &)> m_takeRedirect;
    QWidget *m_view = nullptr;
    QLabel *m_addressLabel = nullptr;
    bool m_finishing = false;
};
