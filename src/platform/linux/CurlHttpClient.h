#pragma once
#include "platform/HttpClient.h"

#include <QByteArray>
#include <QString>

// The HTTP client over libcurl. Each transfer runs on a worker thread of its own, so the window never
// waits for a server; finished() is delivered on the thread that started it. TLS peer and host names are
// always verified against the system's certificate authorities (and, for tests, one extra bundle).
class CurlHttpClient final : public IHttpClient
{
public:
    // extraCaFile: a PEM bundle trusted in addition to the system's (tests); empty for none.
    explicit CurlHttpClient(const QString &extraCaFile = QString());

    std::unique_ptr<HttpTransfer> start(const HttpRequest &request) override;
    QString tlsLibrary() const override;
    bool isConnected() const override;

    // The extra bundle the running program trusts: in builds with test seams the file named by
    // HOARDLY_TEST_CA_FILE, otherwise none.
    static QString extraCaFileFromEnvironment();

private:
    QByteArray m_caBundle; // the system's bundle plus the extra one; empty: curl's own default
};
