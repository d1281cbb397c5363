// The real HTTP client against a local HTTPS server with a certificate authority of the test's own:
// caps, redirects, time-outs, refused downgrades and certificates, files that appear only whole, cancel.
#include "TestWebServer.h"
#include "platform/linux/CurlHttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// All tests in the suite share one HTTPS server and one temporary folder, created once. Each test
// gets a new client that trusts the server's own certificate authority besides the system's.
class HttpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        // The server works inside the temporary folder. TearDownTestSuite therefore deletes it
        // before deleting the folder.
        s_server = new TestWebServer(s_folder->path() + QStringLiteral("/server"));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_folder;
    }
    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running at all when the server is down.
        ASSERT_TRUE(s_server->started()) << "the test web server did not start";
        client = std::make_unique<CurlHttpClient>(s_server->caFile());
    }

    // Runs the request to its end; fails the test when finished() does not come exactly once.
    HttpResult fetch(const HttpRequest &request, int waitMs = 20000)
    {
        // The spy is attached right after start. wait() runs the event loop until finished arrives
        // or waitMs passes.
        auto transfer = client->start(request);
        QSignalSpy finished(transfer.get(), &HttpTransfer::finished);
        EXPECT_TRUE(finished.wait(waitMs)) << request.url.toString().toStdString();
        // Delivers anything still queued, so a second, late finished would show up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        // On a time-out the spy is empty, and a default result comes back instead of an
        // out-of-range access.
        return finished.isEmpty() ? HttpResult() : finished.first().first().value<HttpResult>();
    }

    // With no cap given, answers are limited to 1024 bytes.
    static HttpRequest get(const QUrl &url, qint64 cap = 1024)
    {
        HttpRequest request;
        request.url = url;
        request.maxBodyBytes = cap;
        return request;
    }

    static QStringList filesIn(const QString &folder)
    {
        // Hidden is included so that dot-named partial files left by a transfer would also be
        // seen.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<CurlHttpClient> client;
    static inline QTemporaryDir *s_folder = nullptr;
    static inline TestWebServer *s_server = nullptr;
};

TEST_F(HttpClientTest, WholeAnswerWithinTheCapSucceeds)
{
    const HttpResult result = fetch(get(s_server->https(QStringLiteral("/test/ok"))));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("hello"));
    EXPECT_TRUE(result.error.isEmpty());

    // Exactly at the cap is still whole.
    const HttpResult full = fetch(get(s_server->https(QStringLiteral("/test/size/1024")), 1024));
    EXPECT_TRUE(full.ok) << full.error.toStdString();
    EXPECT_EQ(full.body.size(), 1024);
}

TEST_F(HttpClientTest, HostileAnswersFailWithoutABody)
{
    struct Case
    {
        const char *name;
        QUrl url;
        qint64 cap;
        int timeoutMs;
        int maxRedirects;
        const char *errorPart;
    };
    // Each case names the part of the error text it expects. Status failures report their code.
    // Bodies over the cap, an announced 2147483648 bytes, or a body that never ends all say
    // "larger". The hang case has its time-out cut to 1000 ms. With maxRedirects 0, the first 302
    // counts as a failed status.
    const QList<Case> cases = {
        {"404 with a page", s_server->https(QStringLiteral("/test/status/404")), 1 << 20, 10000, 3, "answered 404"},
        {"500 with a page", s_server->https(QStringLiteral("/test/status/500")), 1 << 20, 10000, 3, "answered 500"},
        {"one byte over the cap", s_server->https(QStringLiteral("/test/size/1025")), 1024, 10000, 3, "larger"},
        {"2 GB announced", s_server->https(QStringLiteral("/test/announce/2147483648")), 1 << 20, 10000, 3, "larger"},
        {"endless body", s_server->https(QStringLiteral("/test/endless")), 1 << 20, 10000, 3, "larger"},
        {"never answers", s_server->https(QStringLiteral("/test/hang")), 1024, 1000, 3, "in time"},
        {"redirect loop", s_server->https(QStringLiteral("/test/loop")), 1024, 10000, 3, "too many"},
        {"one redirect too many", s_server->https(QStringLiteral("/test/redirect/4")), 1024, 10000, 3, "too many"},
        {"redirect with none allowed", s_server->https(QStringLiteral("/test/redirect/1")), 1024, 10000, 0, "answered 302"},
        {"https to http", s_server->https(QStringLiteral("/test/to-http")), 1024, 10000, 3, "not allowed"},
        {"self-signed certificate", s_server->selfSigned(QStringLiteral("/test/ok")), 1024, 10000, 3, "certificate"},
        {"not a web address", QUrl(QStringLiteral("file:///etc/passwd")), 1024, 10000, 3, "cannot be fetched"},
    };
    for (const Case &c : cases) {
        // Every case sets its own time-out and redirect limit, so values from one case never carry
        // into the next.
        HttpRequest request = get(c.url, c.cap);
        request.timeoutMs = c.timeoutMs;
        request.maxRedirects = c.maxRedirects;
        QElapsedTimer clock;
        clock.start();
        const HttpResult result = fetch(request);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_TRUE(result.body.isEmpty()) << c.name;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.errorPart), Qt::CaseInsensitive))
            << c.name << ": " << result.error.toStdString();
        // Hostile servers are left quickly: the cap and the time-out end the transfer, not the server.
        EXPECT_LT(clock.elapsed(), 8000) << c.name;
    }
}

TEST_F(HttpClientTest, RedirectsWithinTheLimitArrive)
{
    // Exactly three redirects with a limit of three arrive, while /test/redirect/4 fails above, so
    // the limit counts the redirects that are followed.
    HttpRequest request = get(s_server->https(QStringLiteral("/test/redirect/3")));
    request.maxRedirects = 3;
    const HttpResult result = fetch(request);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("arrived"));
}

TEST_F(HttpClientTest, OnlyTheGivenAuthorityIsTrustedBesideTheSystems)
{
    // Built without a certificate-authority file, this client refuses the test server. So the
    // trust in the other tests comes only from the constructor argument.
    CurlHttpClient systemOnly;
    auto transfer = systemOnly.start(get(s_server->https(QStringLiteral("/test/ok"))));
    QSignalSpy finished(transfer.get(), &HttpTransfer::finished);
    ASSERT_TRUE(finished.wait(20000));
    const HttpResult result = finished.first().first().value<HttpResult>();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QLatin1String("certificate"))) << result.error.toStdString();
}

TEST_F(HttpClientTest, SavedFilesAppearOnlyWholeAndPrivate)
{
    QTemporaryDir target;
    const QString path = target.path() + QStringLiteral("/file.bin");

    HttpRequest request = get(s_server->https(QStringLiteral("/test/size/5000")), 10000);
    // With saveToFile set, the body goes to the file and result.body stays empty.
    request.saveToFile = path;
    HttpResult result = fetch(request);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.body.isEmpty());
    QFile saved(path);
    EXPECT_EQ(saved.size(), 5000);
    // No group or other bits may be set, so only the owner can read or write the saved file.
    EXPECT_EQ(saved.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(filesIn(target.path()), QStringList{QStringLiteral("file.bin")});

    // Failures leave the file that was there untouched and nothing beside it.
    const QList<QPair<QString, qint64>> failures = {
        {QStringLiteral("/test/status/404"), 1 << 20},
        {QStringLiteral("/test/size/20000"), 10000},
        {QStringLiteral("/test/announce/2147483648"), 1 << 20},
        {QStringLiteral("/test/endless"), 1 << 20},
    };
    for (const auto &[where, cap] : failures) {
        HttpRequest bad = get(s_server->https(where), cap);
        bad.saveToFile = path;
        result = fetch(bad);
        EXPECT_FALSE(result.ok) << where.toStdString();
        EXPECT_EQ(QFile(path).size(), 5000) << where.toStdString();
        EXPECT_EQ(filesIn(target.path()), QStringList{QStringLiteral("file.bin")}) << where.toStdString();
    }

    // An error page never appears under a new name either.
    HttpRequest page = get(s_server->https(QStringLiteral("/test/status/404")), 1 << 20);
    // The file name does not exist beforehand, so this checks that a failed download creates
    // nothing at all.
    page.saveToFile = target.path() + QStringLiteral("/German.clf");
    EXPECT_FALSE(fetch(page).ok);
    EXPECT_FALSE(QFile::exists(page.saveToFile));

    // A folder that does not exist: a message, no crash.
    HttpRequest nowhere = get(s_server->https(QStringLiteral("/test/ok")));
    // A save path whose folders are missing must end as a failed result with a message.
    nowhere.saveToFile = target.path() + QStringLiteral("/missing/folder/file");
    result = fetch(nowhere);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(HttpClientTest, CancelEndsAtOnceAndReportsOnce)
{
    QTemporaryDir target;
    // The slow endpoint keeps the transfer running long enough to cancel it mid-way.
    HttpRequest request = get(s_server->https(QStringLiteral("/test/slow")), 1 << 20);
    request.saveToFile = target.path() + QStringLiteral("/slow.bin");
    auto transfer = client->start(request);
    QSignalSpy progress(transfer.get(), &HttpTransfer::progress);
    QSignalSpy finished(transfer.get(), &HttpTransfer::finished);
    ASSERT_TRUE(progress.wait(10000));
    // By the first progress signal, its second argument must already be 100000.
    EXPECT_EQ(progress.last().at(1).toLongLong(), 100000);

    QElapsedTimer clock;
    clock.start();
    transfer->cancel();
    transfer->cancel();
    // The count is checked with no event loop run since cancel(). So finished must be emitted
    // within cancel itself, and only once, although cancel was called twice.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.first().first().value<HttpResult>().cancelled);
    EXPECT_FALSE(finished.first().first().value<HttpResult>().ok);
    transfer.reset(); // waits for the worker
    // The 1000 ms covers both cancels and the wait for the worker in reset().
    EXPECT_LT(clock.elapsed(), 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    // The partial file of the cancelled download is removed.
    EXPECT_TRUE(filesIn(target.path()).isEmpty());
}

TEST_F(HttpClientTest, DeletingATransferCancelsItSilently)
{
    QTemporaryDir target;
    HttpRequest request = get(s_server->https(QStringLiteral("/test/hang")), 1024);
    request.saveToFile = target.path() + QStringLiteral("/never");
    auto transfer = client->start(request);
    bool reported = false;
    QObject::connect(transfer.get(), &HttpTransfer::finished, [&reported] { reported = true; });
    // Gives the transfer 200 ms to get under way before it is destroyed.
    QThread::msleep(200);
    QElapsedTimer clock;
    clock.start();
    transfer.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    QCoreApplication::processEvents();
    // Destroying the transfer without a cancel must emit no finished, not even once queued events
    // are run.
    EXPECT_FALSE(reported);
    EXPECT_TRUE(filesIn(target.path()).isEmpty());
}

TEST_F(HttpClientTest, FinishedArrivesOnTheStartingThread)
{
    auto transfer = client->start(get(s_server->https(QStringLiteral("/test/ok"))));
    QThread *seenOn = nullptr;
    // The lambda is connected directly, so it runs on whichever thread emits finished; that thread
    // must be the test's.
    QObject::connect(transfer.get(), &HttpTransfer::finished, [&seenOn] { seenOn = QThread::currentThread(); });
    QSignalSpy finished(transfer.get(), &HttpTransfer::finished);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(seenOn, QThread::currentThread());
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders)
{
    // The echo endpoint answers with JSON that holds the received body and headers.
    HttpRequest request = get(s_server->https(QStringLiteral("/test/echo")), 1 << 16);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Probe", "1"}};
    // The %26 must arrive unchanged, so the client sends the body as given, without encoding it
    // again.
    request.body = "message=a%26b&link=x";
    const HttpResult result = fetch(request);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QJsonObject echo = QJsonDocument::fromJson(result.body).object();
    EXPECT_EQ(echo.value(QStringLiteral("body")).toString(), QStringLiteral("message=a%26b&link=x"));
    EXPECT_EQ(echo.value(QStringLiteral("headers")).toObject().value(QStringLiteral("X-Probe")).toString(),
              QStringLiteral("1"));
}

TEST(HttpClientLibrary, NamesItsTlsLibrary)
{
    CurlHttpClient client;
    // tlsLibrary() is expected to begin with "OpenSSL " followed by more text.
    EXPECT_TRUE(client.tlsLibrary().startsWith(QLatin1String("OpenSSL "))) << client.tlsLibrary().toStdString();
}
}
