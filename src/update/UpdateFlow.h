#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HttpTransfer;
class IHttpClient;
class QTimer;
struct HttpResult;
struct SharedState;

// Asks the web site for the latest version and, when the person agrees, downloads the signed release,
// verifies it, unpacks it beside the program and starts the updater ("hup"); the program must then
// close (closeForUpdate). Everything runs from the event loop: the window stays responsive, the status
// bar says what is happening and a long download can be cancelled.
class UpdateFlow final : public QObject
{
    Q_OBJECT
public:
    struct Environment
    {
        IHttpClient *http = nullptr;
        QString programFolder;         // ends in "/"
        bool canUpdateItself = false;  // a portable copy in a folder the user may write
        // Starts the updater; the default starts it detached. Tests record instead.
        std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)> startDetached;
    };

    UpdateFlow(SharedState &state, Environment environment, QObject *parent = nullptr);
    ~UpdateFlow() override;

    // The check when the main window first shows (setting "CheckVersionStartup").
    void startupCheck();
    // The notification area's "Update".
    void updateChosen();
    // The settings dialog's "Check Version": downloads without asking when a newer version exists.
    // done(true) when the updater was started (the dialog closes, then the program).
    void checkVersionChosen(const std::function<void(bool updaterStarted)> &done);
    bool busy() const { return m_busy; }
    bool connected() const;

signals:
    // The updater runs: close the program now, without the exit question.
    void closeForUpdate();

private:
    enum class Caller { Startup, Menu, Dialog };
    void run(Caller caller, std::function<void(bool)> done);
    void versionArrived(Caller caller, const HttpResult &result, std::function<void(bool)> done);
    void download(Caller caller, std::function<void(bool)> done);
    void signatureArrived(const HttpResult &result);
    void releaseArrived(const HttpResult &result);
    void finishDownload(bool started, const QString &problem);
    void watchDownload();
    std::unique_ptr<HttpTransfer> startTransfer(const QString &path, qint64 cap, int timeoutMs, const QString &saveTo,
                                                void (UpdateFlow::*handler)(const HttpResult &));
    QString tr(const QString &text) const;
    bool startUpdater(QString *problem);
    void refuse(const QString &problem);

    SharedState &m_state;
    Environment m_environment;
    bool m_busy = false;
    std::unique_ptr<HttpTransfer> m_transfer;
    std::unique_ptr<QTimer> m_cancelWatch;
    QByteArray m_signature;
    std::function<void(bool)> m_downloadDone;
    Caller m_caller = Caller::Menu;
};
