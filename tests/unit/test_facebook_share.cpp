#include "FakeHttpClient.h"
#include "FakeSecretStore.h"
#include "TestState.h"

#include "core/repository/ItemKinds.h"
#include "core/settings/FacebookKeys.h"
#include "core/settings/SecretSettings.h"
#include "core/settings/SettingsFile.h"
#include "core/storedcopies/StoredCopies.h"
#include "sharing/facebook/AccessToken.h"
#include "sharing/facebook/FacebookPost.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/FacebookShare.h"
#include "sharing/facebook/LoginRedirect.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
const FacebookService kService{"login.test:8443", "graph.test", "123456789012345", "0123456789abcdef0123456789abcdef"};
const QString kSuccess = QStringLiteral("https://login.test:8443/connect/login_success.html");

TEST(FacebookEncoding, UrlEncodeBytesKeepsItsOwnSetAndEncodesTheRest)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"Hi all!", "Hi%20all%21"},
        {QString::fromUtf8("é").toUtf8(), "%C3%A9"},
        {"&-./09:;=?AZ_az", "&-./09:;=?AZ_az"},           // kept as they are
        {"~+#%\"<>[]", "%7E%2B%23%25%22%3C%3E%5B%5D"},   // encoded, also "~" and "+"
        {QByteArray("\r\n\t\0\xff", 5), "%0D%0A%09%00%FF"}, // upper-case hex for every byte
        {"", ""},
    };
    for (const auto &[bytes, encoded] : cases)
        EXPECT_EQ(UrlEncodeBytes(bytes), encoded) << bytes.toStdString();
    EXPECT_EQ(FeedPostBody("a b\r\nc&d=e"), "message=a%20b%0D%0Ac&d=e\r\n");
}

TEST(FacebookEncoding, PhotoFormHasOneSourceFieldWithTheBytes)
{
    const QByteArray bytes("\x89PNG\r\n--\0\xff", 10);
    const MultipartBody form = PhotoPostBody("my \"cat\"\r\nX-Evil: 1.png", bytes);
    ASSERT_TRUE(form.contentType.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = form.contentType.mid(form.contentType.indexOf('=') + 1);
    EXPECT_EQ(form.body.count("--" + boundary), 2);
    EXPECT_TRUE(form.body.startsWith("--" + boundary + "\r\nContent-Disposition: form-data; name=\"source\"; "
                                     "filename=\"my %22cat%22%0D%0AX-Evil: 1.png\"\r\nContent-Type: image/png\r\n\r\n"));
    EXPECT_TRUE(form.body.endsWith("\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n"));
}

TEST(FacebookService, AddressesAreHttpsWithTheirFixedPathsAndKeys)
{
    EXPECT_EQ(LoginDialogUrl(kService).toString(QUrl::FullyEncoded),
              "https://login.test:8443/dialog/oauth/?client_id=123456789012345&redirect_uri=https%3A%2F%2Flogin.test%3A8443"
              "%2Fconnect%2Flogin_success.html&response_type=token&scope=publish_actions");
    EXPECT_EQ(TokenExchangeUrl(kService, "short").toString(QUrl::FullyEncoded),
              "https://graph.test/oauth/access_token?client_id=123456789012345&client_secret="
              "0123456789abcdef0123456789abcdef&grant_type=fb_exchange_token&fb_exchange_token=short");
    EXPECT_EQ(PhotoPostUrl(kService, "t0k").toString(QUrl::FullyEncoded), "https://graph.test/me/photos?access_token=t0k");
    EXPECT_EQ(FeedPostUrl(kService, "t0k").toString(QUrl::FullyEncoded), "https://graph.test/me/feed?access_token=t0k");
    // Values the settings hold are encoded; they cannot add parameters.
    FacebookService odd = kService;
    odd.appId = "1&scope=all";
    EXPECT_EQ(QUrlQuery(LoginDialogUrl(odd)).queryItemValue("client_id", QUrl::FullyDecoded), "1&scope=all");
}

TEST(FacebookService, HostsMustBeBareHostsAndEverythingMustBeSet)
{
    const std::pair<QString, bool> hosts[] = {
        {"graph.test", true}, {"127.0.0.1:8443", true}, {"[::1]:443", true}, {"", false},
        {"https://graph.test", false}, {"graph.test/x", false}, {"me@graph.test", false}, {"graph.test?a", false},
        {"graph.test#a", false}, {"graph test", false}, {"graph.test:99999", false}, {"a\\b", false},
    };
    for (const auto &[host, usable] : hosts) {
        FacebookService service = kService;
        service.graphHost = host;
        EXPECT_EQ(MissingFacebookSettings(service).isEmpty(), usable) << host.toStdString();
    }
    EXPECT_EQ(MissingFacebookSettings({}),
              (QStringList{"Facebook/WebHost", "Facebook/GraphHost", "Facebook/AppId", "Facebook/AppSecret"}));
}

// Only the configured success page gives a token; the fragment is read parameter by parameter.
TEST(FacebookLoginRedirect, TakesTheTokenOnlyFromTheSuccessPage)
{
    using K = LoginRedirect::Kind;
    struct Case
    {
        QString url;
        K kind;
        QString token;
        qint64 seconds;
    };
    const Case cases[] = {
        {kSuccess + "#access_token=abc&expires_in=7200", K::Token, "abc", 7200},
        {kSuccess + "#access_token=abc&expires_in=5184000", K::Token, "abc", 5184000},
        {kSuccess + "#access_token=abc&expires_in=12&", K::Token, "abc", 12},           // a short number before "&"
        {kSuccess + "#expires_in=12&state=x&access_token=abc", K::Token, "abc", 12},    // any order
        {kSuccess + "#access_token=abc&EXPIRES_IN=30", K::Token, "abc", 30},
        {kSuccess + "#access_token=abc&expires_in=12345678", K::Token, "abc", 12345678}, // all the digits
        {kSuccess + "#access_token=abc&expires_in=99999999999999999999999999", K::Token, "abc", kMaxTokenSeconds},
        {kSuccess + "#access_token=abc&expires_in=12abc", K::Token, "abc", 12},
        {kSuccess + "#access_token=abc&expires_in=-5", K::Token, "abc", -1},
        {kSuccess + "#access_token=abc&expires_in=", K::Token, "abc", -1},
        {kSuccess + "#access_token=abc", K::Token, "abc", -1},
        {kSuccess + "#access_token=A-z.0_9~%2B", K::Token, "A-z.0_9~%2B", -1},
        // Encoded separators stay part of the token; they make no parameter.
        {kSuccess + "#access_token=abc%26expires_in%3D9999999", K::Token, "abc%26expires_in%3D9999999", -1},
        {kSuccess + "#access_token%3Dabc&expires_in=7200", K::NoToken, "", -1},
        {"https://LOGIN.TEST:8443/connect/login_success.html#access_token=abc", K::Token, "abc", -1},
        // The success page without a usable token.
        {kSuccess + "#expires_in=7200", K::NoToken, "", -1},
        {kSuccess + "#access_token=&expires_in=7200", K::NoToken, "", -1},
        {kSuccess + "#access_token=abc&access_token=def", K::NoToken, "", -1},
        {kSuccess + "#access_token=a+b", K::NoToken, "", -1},
        {kSuccess + "#access_token=a'b", K::NoToken, "", -1},
        {kSuccess + "?access_token=abc", K::NoToken, "", -1},
        {kSuccess + "#access_token=" + QString(5000, 'a'), K::NoToken, "", -1},
        // Any other page, whatever its fragment says.
        {"https://evil.test:8443/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8444/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"http://login.test:8443/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8443/connect/login_success.html/x#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8443/Connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8443/connect/login_success.htm#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8443/dialog/oauth/#access_token=abc", K::OtherPage, "", -1},
        {"https://me@login.test:8443/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://login.test:8443@evil.test/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
        {"https://evil.test/?u=https://login.test:8443/connect/login_success.html#access_token=abc", K::OtherPage, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.left(150).toStdString());
        const LoginRedirect r = ParseLoginRedirect(QUrl(c.url), kService);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.token, c.token);
        EXPECT_EQ(r.seconds, c.seconds);
    }
    const LoginRedirect denied = ParseLoginRedirect(
        QUrl(kSuccess + "?error=access_denied&error_description=Permissions%20error#_=_"), kService);
    EXPECT_EQ(denied.kind, K::NoToken);
    EXPECT_EQ(denied.reason, "Permissions error");
}

TEST(FacebookAnswers, ErrorsInAnswersRejectTheTokenAndOtherFailuresDoNot)
{
    auto answer = [](bool ok, int status, const QByteArray &body, bool cancelled = false) {
        HttpResult r;
        r.ok = ok;
        r.status = status;
        r.body = body;
        r.cancelled = cancelled;
        return r;
    };
    const std::pair<HttpResult, PostVerdict> cases[] = {
        {answer(true, 200, R"({"id":"1_2"})"), PostVerdict::Posted},
        {answer(true, 200, R"({"post_id":"error"})"), PostVerdict::Posted},
        {answer(true, 200, R"({"error":{"message":"x","code":190}})"), PostVerdict::TokenRejected},
        {answer(true, 200, R"({"error_code":190})"), PostVerdict::TokenRejected},
        {answer(true, 200, "<h1>400 BAD REQUEST</h1>"), PostVerdict::TokenRejected},
        {answer(false, 400, ""), PostVerdict::TokenRejected},
        {answer(false, 401, ""), PostVerdict::TokenRejected},
        {answer(false, 403, ""), PostVerdict::TokenRejected},
        {answer(false, 404, ""), PostVerdict::Failed},
        {answer(false, 500, ""), PostVerdict::Failed},
        {answer(false, 0, ""), PostVerdict::Failed},           // no connection, time-out, certificate
        {answer(false, 400, "", true), PostVerdict::Failed},   // cancelled
    };
    for (const auto &[result, verdict] : cases)
        EXPECT_EQ(JudgePostAnswer(result), verdict) << result.status << " " << result.body.toStdString();
}

TEST(FacebookAnswers, ExchangeAnswerGivesTheBareToken)
{
    struct Case
    {
        QByteArray body;
        bool found;
        QString token;
        qint64 seconds;
    };
    const Case cases[] = {
        {R"({"access_token":"LONG1","token_type":"bearer","expires_in":5183944})", true, "LONG1", 5183944},
        {R"({"access_token":"LONG2"})", true, "LONG2", -1},
        {R"({"access_token":"a/b+c"})", true, "a%2Fb%2Bc", -1}, // carried percent-encoded
        {"access_token=LONG3&expires=5183944", true, "LONG3", 5183944},
        {R"({"access_token":""})", false, "", -1},
        {R"({"error":{"message":"bad"}})", false, "", -1},
        {R"({"access_token":12})", false, "", -1},
        {"access_token=a&b=c&access_token=d%20e", true, "a", -1},
        {"", false, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const std::optional<ExchangedToken> token = ReadExchangedToken(c.body);
        ASSERT_EQ(token.has_value(), c.found);
        if (token) {
            EXPECT_EQ(token->token, c.token);
            EXPECT_EQ(token->seconds, c.seconds);
        }
    }
}

// A share against scripted answers: the login window is a recorder, the service a table of URLs.
class FacebookShareTest : public ::testing::Test
{
protected:
    TestState t;
    FakeHttpClient http;
    FakeSecretStore keyring;
    QList<QUrl> loginsOpened;
    int loginsClosed = 0;
    int posts = 0;
    std::unique_ptr<FacebookShare> share;

    void SetUp() override
    {
        t.state.secrets.setService(&keyring);
        Write(t.settings(), Keys::FacebookWebHost, kService.webHost);
        Write(t.settings(), Keys::FacebookGraphHost, kService.graphHost);
        Write(t.settings(), Keys::FacebookAppId, kService.appId);
        Write(t.settings(), Keys::FacebookAppSecret, kService.appSecret);
        FacebookShare::Login login;
        login.open = [this](const QUrl &url) { loginsOpened << url; };
        login.close = [this] { ++loginsClosed; };
        share = std::make_unique<FacebookShare>(t.state, &http, login);
        share->posted = [this] { ++posts; };
    }
    void TearDown() override { t.state.secrets.setService(nullptr); }

    int addItem(const QString &caption, int kind, const QString &content = QString())
    {
        t.addRecord(caption, kind, t.clock, false, content);
        return t.table().storedRecord(t.table().storedCount() - 1).values[fID].toInt();
    }
    QString secretToken() { return keyring.secrets.value(SecretSettings::secretName(t.folders().working, Keys::AccessToken)); }
    void storeToken(const QString &token) { keyring.secrets.insert(SecretSettings::secretName(t.folders().working, Keys::AccessToken), token); }
    bool waitDone()
    {
        for (int i = 0; i < 200 && share->busy() && !share->loggingIn(); ++i)
            QTest::qWait(5);
        return !share->busy() || share->loggingIn();
    }
    QString status() const { return t.prompts.statusTexts.value(t.prompts.statusTexts.size() - 1); }
    // What the settings file holds now.
    SettingsStore savedSettings()
    {
        SettingsStore saved;
        LoadSettings(saved, t.folders().settings);
        return saved;
    }
    QString feed(const QString &token) { return FeedPostUrl(kService, token).toString(); }
};

TEST_F(FacebookShareTest, FirstShareLogsInKeepsTheTokenInTheKeyringAndPostsTheText)
{
    const int id = addItem("Hi all!", ContentKind::Text, "Hi all!\r\né & =\r\n");
    http.answer(feed("LONGTOKEN"), R"({"id":"1_2"})");
    share->share(id);
    ASSERT_EQ(loginsOpened, QList<QUrl>{LoginDialogUrl(kService)});
    EXPECT_TRUE(http.requests.isEmpty());
    // Pages on the way, and a page that merely looks like the end on another host, are not the end.
    EXPECT_FALSE(share->loginRedirected(QUrl("https://login.test:8443/login.php?next=x")));
    EXPECT_FALSE(share->loginRedirected(QUrl("https://evil.test/connect/login_success.html#access_token=EVIL&expires_in=9999999")));
    EXPECT_TRUE(share->loggingIn());

    EXPECT_TRUE(share->loginRedirected(QUrl(kSuccess + "#access_token=LONGTOKEN&expires_in=5184000")));
    EXPECT_EQ(loginsClosed, 1);
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(http.requests.size(), 1) << "a long-lived token is not exchanged";
    const HttpRequest &post = http.requests[0];
    EXPECT_EQ(post.url.toString(), feed("LONGTOKEN"));
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, "message=Hi%20all%21%0D%0A%C3%A9%20&%20=%0D%0A\r\n");
    EXPECT_TRUE(post.headers.contains(qMakePair(QByteArray("Content-Type"), QByteArray(kFormContentType))));
    EXPECT_EQ(status(), "Successfully posted to Facebook");
    EXPECT_EQ(posts, 1);

    EXPECT_EQ(secretToken(), "LONGTOKEN");
    const SettingsStore saved = savedSettings();
    EXPECT_FALSE(saved.hasKey("General Settings", "AccessToken")) << "the token never reaches the settings file";
    EXPECT_EQ(Read(saved, Keys::AccessTokenExpiration),
              QLocale::system().toString(t.clock.addSecs(5184000).date(), QLocale::ShortFormat));

    // The next share posts at once with the kept token.
    share->share(id);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(loginsOpened.size(), 1);
    EXPECT_EQ(http.requests.size(), 2);
    EXPECT_EQ(posts, 2);
}

TEST_F(FacebookShareTest, ShortLivedTokenIsExchangedBeforeItIsKept)
{
    const int id = addItem("https://example.org/", ContentKind::Url);
    const QString exchange = TokenExchangeUrl(kService, "SHORT").toString();
    http.answer(exchange, R"({"access_token":"LONG","token_type":"bearer","expires_in":5183944})");
    http.answer(feed("LONG"), R"({"id":"1"})");
    share->share(id);
    EXPECT_TRUE(share->loginRedirected(QUrl(kSuccess + "#access_token=SHORT&expires_in=7200&")));
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(http.requests.size(), 2);
    EXPECT_EQ(http.requests[0].url.toString(), exchange);
    EXPECT_EQ(http.requests[0].method, "GET");
    EXPECT_EQ(http.requests[1].url.toString(), feed("LONG"));
    EXPECT_EQ(secretToken(), "LONG");
    EXPECT_EQ(Read(savedSettings(), Keys::AccessTokenExpiration),
              QLocale::system().toString(t.clock.addSecs(5183944).date(), QLocale::ShortFormat));
}

TEST_F(FacebookShareTest, FailedExchangeKeepsNothingAndSaysSo)
{
    const int id = addItem("text", ContentKind::Text);
    http.answer(TokenExchangeUrl(kService, "SHORT").toString(), "", 500);
    share->share(id);
    EXPECT_TRUE(share->loginRedirected(QUrl(kSuccess + "#access_token=SHORT&expires_in=7200")));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_EQ(secretToken(), "");
    EXPECT_TRUE(status().startsWith("Facebook did not exchange the access token: ")) << status().toStdString();
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(share->busy());
}

TEST_F(FacebookShareTest, RejectedTokenIsClearedAndTheLoginOpensAgainOnce)
{
    const int id = addItem("text", ContentKind::Text);
    storeToken("OLD");
    http.answer(feed("OLD"), R"({"error":{"message":"Error validating access token","code":190}})");
    share->share(id);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(secretToken(), "") << "the rejected token is forgotten";
    ASSERT_EQ(loginsOpened.size(), 1) << "and the login opens again";
    EXPECT_TRUE(share->loggingIn());

    // The new token is refused as well (401): the share ends there instead of logging in forever.
    http.answer(feed("NEW"), "", 401);
    EXPECT_TRUE(share->loginRedirected(QUrl(kSuccess + "#access_token=NEW&expires_in=9999999")));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(http.requests.size(), 2);
    EXPECT_EQ(loginsOpened.size(), 1);
    EXPECT_FALSE(share->busy());
    EXPECT_EQ(secretToken(), "");
    EXPECT_EQ(status(), "Facebook refused the post and the new access token");
}

TEST_F(FacebookShareTest, OtherFailuresKeepTheTokenAndAreTold)
{
    const int id = addItem("text", ContentKind::Text);
    storeToken("KEPT");
    http.answer(feed("KEPT"), "", 503);
    share->share(id);
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(secretToken(), "KEPT");
    EXPECT_TRUE(loginsOpened.isEmpty());
    EXPECT_EQ(status(), "Could not post to Facebook: The server answered 503.");
}

TEST_F(FacebookShareTest, PicturesArePostedAsPhotosFromTheirStoredCopy)
{
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\xff picture", 18);
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped copy" : "plain copy");
        Write(t.settings(), Keys::ZipFolder, zipped);
        const QString caption = zipped ? "zipped.PNG" : "cat.png";
        const QString source = t.writeFile(t.folders().program + "in/" + caption, bytes);
        CopyIntoWorkingFolder(t.folders(), source, true, caption, zipped);
        const int id = addItem(caption, 7);
        storeToken("TOK");
        http.requests.clear();
        http.answer(PhotoPostUrl(kService, "TOK").toString(), R"({"id":"9"})");
        share->share(id);
        ASSERT_TRUE(waitDone());
        ASSERT_EQ(http.requests.size(), 1);
        const HttpRequest &post = http.requests[0];
        EXPECT_EQ(post.url.toString(), PhotoPostUrl(kService, "TOK").toString());
        EXPECT_TRUE(post.body.contains("name=\"source\"; filename=\"" + caption.toUtf8() + "\""));
        EXPECT_TRUE(post.body.contains("\r\n\r\n" + bytes + "\r\n--"));
        EXPECT_EQ(status(), "Successfully posted to Facebook");
    }
    // A picture whose copy is gone is told, nothing is sent.
    const int gone = addItem("gone.jpg", 7);
    http.requests.clear();
    share->share(gone);
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(http.requests.isEmpty());
    EXPECT_EQ(status(), "The picture \"gone.jpg\" is no longer stored");
}

TEST_F(FacebookShareTest, LoginEndsWithoutTokenOrWhenTheWindowIsClosed)
{
    const int id = addItem("text", ContentKind::Text);
    share->share(id);
    EXPECT_TRUE(share->loginRedirected(QUrl(kSuccess + "?error=access_denied&error_description=Permissions+error#_=_")));
    EXPECT_FALSE(share->busy());
    EXPECT_EQ(status(), "The Facebook login gave no access token: Permissions error");
    // Once the login is over, a redirect is nobody's business.
    EXPECT_FALSE(share->loginRedirected(QUrl(kSuccess + "#access_token=LATE&expires_in=9999999")));

    share->share(id);
    share->loginClosed();
    EXPECT_FALSE(share->busy());
    EXPECT_EQ(status(), "The item was not shared: the Facebook login was closed");
    EXPECT_TRUE(http.requests.isEmpty());
    EXPECT_EQ(secretToken(), "");
}

TEST_F(FacebookShareTest, MissingSettingsAreNamedAndNothingIsSent)
{
    const int id = addItem("text", ContentKind::Text);
    Write(t.settings(), Keys::FacebookAppSecret, "");
    share->share(id);
    EXPECT_EQ(status(), "Sharing on Facebook needs these settings: Facebook/AppSecret");
    EXPECT_TRUE(loginsOpened.isEmpty());
    EXPECT_FALSE(share->busy());
}

// A token in the settings file (written before tokens left it) moves into the keyring; without a secret
// service it is still used, and a new token never goes into the file.
TEST_F(FacebookShareTest, TokenInTheSettingsFileMovesToTheKeyring)
{
    Write(t.settings(), Keys::AccessToken, "FROMFILE");
    EXPECT_EQ(t.state.secrets.moveFromStore(t.settings(), t.folders().working), 1);
    EXPECT_EQ(secretToken(), "FROMFILE");
    EXPECT_FALSE(t.settings().hasKey("General Settings", "AccessToken"));
    EXPECT_EQ(ReadAccessToken(t.state), "FROMFILE");

    keyring.available = false;
    Write(t.settings(), Keys::AccessToken, "STAYS");
    EXPECT_EQ(t.state.secrets.moveFromStore(t.settings(), t.folders().working), 0);
    EXPECT_EQ(ReadAccessToken(t.state), "STAYS");
    EXPECT_NE(StoreAccessToken(t.state, "FRESH", 100), "") << "the keyring's trouble is reported";
    EXPECT_EQ(ReadAccessToken(t.state), "FRESH") << "kept for this run";
    EXPECT_FALSE(savedSettings().hasKey("General Settings", "AccessToken"));
}
} // namespace
