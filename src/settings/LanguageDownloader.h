#pragma once
#include "platform/HttpClient.h"

#include <QObject>
#include <QStringList>

#include <memory>

struct SharedState;

// Fetches the web site's list of languages and the chosen language files, one request at a time and never
// blocking: each step reports a status line, and cancel() stops at once. A file is stored in the settings
// folder only when the whole answer arrived with a 2xx status and is a language file; a name from the list
// that is not a plain file name is never used. Texts pass through Translate.
class LanguageDownloader final : public QObject
{
    Q_OBJECT
public:
    LanguageDownloader(SharedState &state, IHttpClient *http, QObject *parent = nullptr);
    ~LanguageDownloader() override;

    // "Get List". Without a connection (or a client) a message says so and nothing is fetched.
    void getList();
    // "Download": the names in this order; a failed request that got no answer at all ends the run (the
    // next would fail alike), a refused file does not.
    void download(const QStringList &names);
    void cancel();
    bool busy() const { return m_transfer != nullptr; }

signals:
    void statusChanged(const QString &text);
    // The names offered by the site (plain names only), after a list arrived.
    void listReceived(const QStringList &names);
    // After every "Get List" that started a request, whatever came of it.
    void listFinished();
    // After every run of downloads; `stored` names the files now in the settings folder.
    void downloadsFinished(const QStringList &stored);

private:
    void start(const QUrl &url, qint64 cap, void (LanguageDownloader::*handler)(const HttpResult &));
    void listArrived(const HttpResult &result);
    void downloadNext();
    void fileArrived(const HttpResult &result);
    void finishDownloads(const QString &last);

    SharedState &m_state;
    IHttpClient *m_http;
    std::unique_ptr<HttpTransfer> m_transfer;
    QStringList m_queue;
    QString m_current;
    QStringList m_stored;
    QStringList m_problems;
};
