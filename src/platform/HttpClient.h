#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

// Every request the program makes to the outside world (the web site, updates, language files, sharing)
// goes through one client. Each request has a time-out and a cap on what it accepts; success means a
// whole 2xx answer within the cap, never "any answer".
struct HttpRequest
{
    QUrl url;
    QByteArray method = "GET"; // "GET" or "POST"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // sent as it stands (a form or a multipart body already built)
    // A longer answer fails and nothing of it is kept.
    qint64 maxBodyBytes = 1024;
    int timeoutMs = 30000;
    // Redirects followed at most; a redirect from https to http always fails.
    int maxRedirects = 3;
    // When set, the body goes to this file (written whole, 0600) instead of HttpResult::body.
    QString saveToFile;
};

struct HttpResult
{
    bool ok = false;        // a whole 2xx answer within the cap
    bool cancelled = false; // ended by cancel()
    int status = 0;         // the last HTTP status, 0 when none arrived
    QByteArray body;        // empty when saved to a file or not ok
    QString error;          // not ok: a sentence for the user
};
Q_DECLARE_METATYPE(HttpResult)

// One request in progress. finished() comes exactly once, on the thread that started the request;
// deleting the transfer cancels it without a signal.
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void cancel() = 0;

signals:
    void progress(qint64 received, qint64 total); // total is -1 when unknown
    void finished(const HttpResult &result);
};

class IHttpClient
{
public:
    virtual ~IHttpClient() = default;
    // Starts at once and never blocks the calling thread.
    virtual std::unique_ptr<HttpTransfer> start(const HttpRequest &request) = 0;
    // The TLS library in use ("OpenSSL 3.0.15"), empty when none could be loaded.
    virtual QString tlsLibrary() const = 0;
    // Whether the machine is online; true where nothing can tell.
    virtual bool isConnected() const = 0;
};
