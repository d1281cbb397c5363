#pragma once
#include "platform/HttpClient.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>

// Answers requests from a table of URLs (an unknown URL fails with 404). Answers arrive from the event
// loop, as real ones do; `requests` records what was asked, in order. A request with saveToFile gets a
// successful body written there (and an empty HttpResult::body), as the real client does.
class FakeHttpClient final : public IHttpClient
{
public:
    QMap<QString, HttpResult> answers; // by the full URL
    QList<HttpRequest> requests;
    bool connected = true;
    QString tls = QStringLiteral("OpenSSL (fake)");

    void answer(const QString &url, const QByteArray &body, int status = 200)
    {
        HttpResult result;
        result.ok = status >= 200 && status < 300;
        result.status = status;
        result.body = result.ok ? body : QByteArray();
        if (!result.ok)
            result.error = QStringLiteral("The server answered %1.").arg(status);
        answers.insert(url, result);
    }

    std::unique_ptr<HttpTransfer> start(const HttpRequest &request) override
    {
        requests << request;
        HttpResult result = answers.value(request.url.toString());
        if (!answers.contains(request.url.toString())) {
            result.status = 404;
            result.error = QStringLiteral("The server answered 404.");
        }
        return std::make_unique<Transfer>(result, request.saveToFile);
    }
    QString tlsLibrary() const override { return tls; }
    bool isConnected() const override { return connected; }

private:
    class Transfer final : public HttpTransfer
    {
    public:
        explicit Transfer(HttpResult result, const QString &saveToFile = QString())
        {
            QTimer::singleShot(0, this, [this, result, saveToFile]() mutable {
                if (m_cancelled)
                    return;
                if (result.ok && !saveToFile.isEmpty()) {
                    QFile file(saveToFile);
                    if (file.open(QIODevice::WriteOnly) && file.write(result.body) == result.body.size()) {
                        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                    } else {
                        result.ok = false;
                        result.error = QStringLiteral("Could not write %1.").arg(saveToFile);
                    }
                    result.body.clear();
                }
                emit finished(result);
            });
        }
        void cancel() override
        {
            if (m_cancelled)
                return;
            m_cancelled = true;
            HttpResult result;
            result.cancelled = true;
            result.error = QStringLiteral("Cancelled.");
            emit finished(result);
        }

    private:
        bool m_cancelled = false;
    };
};
