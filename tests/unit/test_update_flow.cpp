// The version check and the download of a signed release, against a scripted site: what the person is
// told and asked, what is fetched, and that nothing unsigned is ever unpacked or started.
#include "FakeHttpClient.h"
#include "TestState.h"
#include "core/SiteAddress.h"
#include "core/settings/SettingsKeys.h"
#include "update/ProgramSwap.h"
#include "update/ReleaseArchive.h"
#include "update/UpdateFlow.h"
#include "update/VersionNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <sodium.h>
#include <zip.h>

#include <gtest/gtest.h>

namespace {
const QString kSite = QStringLiteral("https://site.test/");
const QString kRelease = kSite + QStringLiteral("linux-x86_64/hoardly.zip");

// Builds a real zip in a temporary folder holding two small shell scripts, "hoardly" and
// "hoardlyctl", and returns its bytes; the tests sign exactly these bytes, so the archive the flow
// downloads is the one the signature covers.
QByteArray makeRelease()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Static so the buffer stays valid until zip_close writes the archive: zip_source_buffer is
    // given a free flag of 0, so libzip neither copies nor frees it.
    static const QByteArray program = "#!/bin/sh\necho new\n";
    for (const char *name : {"hoardly", "hoardlyctl"})
        zip_file_add(archive, name, zip_source_buffer(archive, program.constData(), zip_uint64_t(program.size()), 0), 0);
    zip_close(archive);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The QTemporaryDir and its zip are deleted when it goes out of scope, so the bytes are read
    // back before the function returns.
    return file.readAll();
}

// Each test gets a fresh signing key pair, a test state whose site setting is kSite, and program
// files holding "old <name>", so a later check on file size shows whether anything replaced them.
class UpdateFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // sodium_init returns 0 on the first call and 1 when already initialised, so only a
        // negative value is a failure.
        ASSERT_GE(sodium_init(), 0);
        publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()), reinterpret_cast<unsigned char *>(secretKey.data()));
        // The public half goes out as hex through the environment, and TearDown removes it again
        // so it does not reach later tests in the same process.
        qputenv("HOARDLY_TEST_UPDATE_KEY", publicKey.toHex());
        Write(t.settings(), SiteAddressKey, kSite);
        release = makeRelease();
        for (const QString &name : ProgramSetNames())
            t.writeFile(program() + name, "old " + name.toUtf8());
    }
    void TearDown() override { qunsetenv("HOARDLY_TEST_UPDATE_KEY"); }

    QString program() const { return t.folders().program; }
    // A detached signature is always crypto_sign_BYTES long, so no length output is needed and
    // nullptr is passed for it.
    QByteArray sign(const QByteArray &data) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(data.constData()), data.size(),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
    // Scripts the site to announce a version one above the running one (with a trailing "\r\n"
    // that must be ignored), to serve the release, and to serve the given bytes as its signature;
    // the missing-signature case relies on a later answer for the same URL taking the place of
    // this one.
    void offerNewer(const QByteArray &signature)
    {
        http.answer(kSite + QStringLiteral("version.txt"), QByteArray::number(RunningVersionNumber() + 1) + "\r\n");
        http.answer(kRelease, release);
        http.answer(kRelease + QStringLiteral(".sig"), signature);
    }
    // canUpdate false stands for an installed copy; startDetached never launches anything, it
    // records "path arguments" in started and reports success.
    std::unique_ptr<UpdateFlow> flow(bool canUpdate = true)
    {
        UpdateFlow::Environment environment;
        environment.http = &http;
        environment.programFolder = program();
        environment.canUpdateItself = canUpdate;
        environment.startDetached = [this](const QString &path, const QStringList &arguments, const QString &) {
            started << path + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return true;
        };
        return std::make_unique<UpdateFlow>(t.state, environment);
    }
    // Runs the event loop until the flow is idle again.
    static void settle(UpdateFlow &f)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        } while ((f.busy() || clock.elapsed() < 30) && clock.elapsed() < 10000);
    }
    // Request URLs in the order they were made, so a test can check which file was fetched first.
    QStringList fetched() const
    {
        QStringList urls;
        for (const HttpRequest &request : http.requests)
            urls << request.url.toString();
        return urls;
    }
    // Names whichever of the staging folder, the updater copy and the download still exist; a
    // refused or cancelled update must leave none of them behind.
    QStringList leftovers() const
    {
        QStringList found;
        for (const QString &path : {StagingFolder(program()), UpdaterPath(program()), DownloadPath(program())})
            if (QFileInfo::exists(path))
                found << QFileInfo(path).fileName();
        return found;
    }

    TestState t;
    FakeHttpClient http;
    QByteArray publicKey, secretKey, release;
    QStringList started;
};

// Three texts must all count as no newer version: the same number with trailing whitespace, text
// that is no number, and a lower number; from the menu the answer goes to the status bar without a
// question, from the dialog it is a message box and the callback reports false.
TEST_F(UpdateFlowTest, NoNewerVersionIsSaidWhereItWasAsked)
{
    for (const QByteArray &text : {QByteArray::number(RunningVersionNumber()) + " \r\n", QByteArray("not a number"),
                                   QByteArray::number(RunningVersionNumber() - 1)}) {
        http.answer(kSite + QStringLiteral("version.txt"), text);
        t.prompts.statusTexts.clear();
        t.prompts.messages.clear();
        auto menu = flow();
        menu->updateChosen();
        settle(*menu);
        EXPECT_EQ(t.prompts.statusTexts, QStringList{QStringLiteral("You are using the most up-to-date version")});
        EXPECT_TRUE(t.prompts.questions.isEmpty());

        auto dialog = flow();
        // Starts true so the check proves the callback was called with false, not merely left
        // alone.
        bool updaterStarted = true;
        dialog->checkVersionChosen([&updaterStarted](bool s) { updaterStarted = s; });
        settle(*dialog);
        EXPECT_FALSE(updaterStarted);
        EXPECT_EQ(t.prompts.messages, QStringList{QStringLiteral("You are using the most up-to-date version")});
    }
    // Holds across all three texts: the release itself is never requested when nothing newer is
    // offered.
    EXPECT_FALSE(fetched().contains(kRelease));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(UpdateFlowTest, AnErrorPageForTheVersionIsNoVersion)
{
    http.answer(kSite + QStringLiteral("version.txt"), "<html>gone</html>", 404);
    auto menu = flow();
    menu->updateChosen();
    settle(*menu);
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.messages.first().contains(QLatin1String("404")));
    // The version request carries a 1024-byte cap, so an error page larger than that is never read
    // whole.
    EXPECT_EQ(http.requests.first().maxBodyBytes, 1024);

    // The check at start stays quiet about it.
    Write(t.settings(), Keys::CheckVersionStartup, true);
    t.prompts.messages.clear();
    auto startup = flow();
    startup->startupCheck();
    settle(*startup);
    EXPECT_TRUE(t.prompts.messages.isEmpty());
    // With the setting on, the startup check still requests the version, but a failure only leaves
    // the status text blank.
    EXPECT_EQ(t.prompts.statusTexts.last(), QString());
}

// Full path: version, question answered Yes, signature then release saved to DownloadPath,
// unpacked into the staging folder, the updater copied to UpdaterPath and started with "--after",
// closeForUpdate emitted once and the download deleted.
TEST_F(UpdateFlowTest, ASignedReleaseIsUnpackedAndTheUpdaterStarted)
{
    offerNewer(sign(release));
    t.prompts.answers = {IPrompts::Button::Yes};
    auto menu = flow();
    QSignalSpy close(menu.get(), &UpdateFlow::closeForUpdate);
    menu->updateChosen();
    settle(*menu);
    EXPECT_EQ(t.prompts.questions, QStringList{QStringLiteral("There is a newer version, download now?")});
    EXPECT_EQ(t.prompts.events.first(), QStringLiteral("front"));
    EXPECT_TRUE(t.prompts.messages.isEmpty()) << t.prompts.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(close.count(), 1);
    ASSERT_EQ(started.size(), 1);
    // Only the prefix is checked; whatever follows "--after" is left to the updater.
    EXPECT_TRUE(started.first().startsWith(UpdaterPath(program()) + QStringLiteral(" --after ")));
    EXPECT_TRUE(QFileInfo(UpdaterPath(program())).isExecutable());
    EXPECT_TRUE(QFileInfo(StagingFolder(program()) + QStringLiteral("hoardly")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(DownloadPath(program())));
    // The signature was fetched before the release, each with a cap that fits it.
    const QStringList urls = fetched();
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls.at(1), kRelease + QStringLiteral(".sig"));
    EXPECT_EQ(urls.at(2), kRelease);
    EXPECT_EQ(http.requests.at(1).maxBodyBytes, 1024);
    // The release gets the larger MaxReleaseBytes cap and is streamed to a file rather than held
    // in memory.
    EXPECT_EQ(http.requests.at(2).maxBodyBytes, MaxReleaseBytes);
    EXPECT_EQ(http.requests.at(2).saveToFile, DownloadPath(program()));
    // The program files themselves are untouched until the updater runs.
    EXPECT_EQ(QFile(program() + QStringLiteral("hoardly")).size(), QByteArray("old hoardly").size());
}

// Four bad signatures, each checked the same way: no close signal, no start, no leftovers, exactly
// one message with the expected part, and the old program file untouched.
TEST_F(UpdateFlowTest, AnythingButTheRightSignatureIsDeletedAndNeverStarted)
{
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(otherPublic, otherSecret);
    QByteArray byOther(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(byOther.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(release.constData()), release.size(), otherSecret);
    QByteArray flipped = sign(release);
    // XOR with 0x40 flips one bit of the first byte, so the signature keeps its full length and
    // can only fail by not verifying, unlike the 40-byte cut that is reported as damaged.
    flipped[0] = char(flipped[0] ^ 0x40);
    struct Case
    {
        const char *name;
        QByteArray signature;
        int signatureStatus;
        const char *messagePart;
    };
    const QList<Case> cases = {
        {"wrong", flipped, 200, "not signed"},
        {"truncated", sign(release).left(40), 200, "damaged"},
        {"another key", byOther, 200, "not signed"},
        {"missing", QByteArray(), 404, "404"},
    };
    // started is never cleared between cases, so each isEmpty check also covers every earlier
    // case.
    for (const Case &c : cases) {
        offerNewer(c.signature);
        if (c.signatureStatus != 200)
            http.answer(kRelease + QStringLiteral(".sig"), "<html>not here</html>", c.signatureStatus);
        t.prompts.messages.clear();
        t.prompts.answers = {IPrompts::Button::Yes};
        auto menu = flow();
        QSignalSpy close(menu.get(), &UpdateFlow::closeForUpdate);
        menu->updateChosen();
        settle(*menu);
        EXPECT_EQ(close.count(), 0) << c.name;
        EXPECT_TRUE(started.isEmpty()) << c.name;
        EXPECT_EQ(leftovers(), QStringList()) << c.name;
        ASSERT_EQ(t.prompts.messages.size(), 1) << c.name;
        EXPECT_TRUE(t.prompts.messages.first().contains(QLatin1String(c.messagePart))) << c.name << ": "
                                                                                     << t.prompts.messages.first().toStdString();
        EXPECT_EQ(QFile(program() + QStringLiteral("hoardly")).size(), QByteArray("old hoardly").size());
    }
}

// Answering No stops after the version request (one fetch); a copy that cannot update itself asks
// nothing and instead points to the package manager.
TEST_F(UpdateFlowTest, TheQuestionDecidesAndAnInstalledCopyIsNotUpdated)
{
    offerNewer(sign(release));
    t.prompts.answers = {IPrompts::Button::No};
    auto menu = flow();
    menu->updateChosen();
    settle(*menu);
    EXPECT_EQ(t.prompts.questions.size(), 1);
    EXPECT_EQ(fetched().size(), 1);

    t.prompts.questions.clear();
    auto installed = flow(false);
    installed->updateChosen();
    settle(*installed);
    EXPECT_TRUE(t.prompts.questions.isEmpty());
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.messages.first().contains(QLatin1String("package manager")));
    EXPECT_TRUE(started.isEmpty());
}

// checkVersionChosen downloads without a question and reports true; the startup check then fetches
// nothing while its setting is off or while offline, and once both hold it shows "Checking for new
// version..." and clears it afterwards.
TEST_F(UpdateFlowTest, CheckVersionDownloadsWithoutAskingAndTheStartupCheckFollowsItsSetting)
{
    offerNewer(sign(release));
    auto dialog = flow();
    bool updaterStarted = false;
    dialog->checkVersionChosen([&updaterStarted](bool s) { updaterStarted = s; });
    settle(*dialog);
    EXPECT_TRUE(updaterStarted);
    EXPECT_TRUE(t.prompts.questions.isEmpty());
    EXPECT_EQ(started.size(), 1);

    http.requests.clear();
    auto startup = flow();
    startup->startupCheck(); // "CheckVersionStartup" is off by default
    settle(*startup);
    EXPECT_TRUE(http.requests.isEmpty());

    Write(t.settings(), Keys::CheckVersionStartup, true);
    http.connected = false;
    startup->startupCheck();
    settle(*startup);
    EXPECT_TRUE(http.requests.isEmpty());

    http.connected = true;
    t.prompts.answers = {IPrompts::Button::No};
    startup->startupCheck();
    settle(*startup);
    EXPECT_EQ(t.prompts.statusTexts.first(), QStringLiteral("Checking for new version..."));
    EXPECT_EQ(t.prompts.statusTexts.last(), QString());
    EXPECT_EQ(t.prompts.questions.size(), 1);
}

TEST_F(UpdateFlowTest, OfflineAndUnusableSiteAddressesAreSaid)
{
    // Offline is detected before any request and reported in the status bar.
    http.connected = false;
    auto menu = flow();
    menu->updateChosen();
    settle(*menu);
    EXPECT_EQ(t.prompts.statusTexts, QStringList{QStringLiteral("You are not connected to the internet")});
    EXPECT_TRUE(http.requests.isEmpty());

    http.connected = true;
    // Refused addresses: plain http, the file scheme, an address carrying user and password, and
    // text that is no address; each gives one message and no request.
    for (const QString &address : {QStringLiteral("http://site.test/"), QStringLiteral("file:///etc/"),
                                   QStringLiteral("https://user:pw@site.test/"), QStringLiteral("not an address")}) {
        Write(t.settings(), SiteAddressKey, address);
        t.prompts.messages.clear();
        menu->updateChosen();
        settle(*menu);
        EXPECT_TRUE(http.requests.isEmpty()) << address.toStdString();
        EXPECT_EQ(t.prompts.messages.size(), 1) << address.toStdString();
    }
    Write(t.settings(), SiteAddressKey, QStringLiteral("https://mirror.test/hoardly"));
    // A base without a trailing slash still keeps its last segment, so "version.txt" lands under
    // "hoardly/" instead of replacing it as plain relative resolution would.
    EXPECT_EQ(SiteUrl(t.settings(), QStringLiteral("version.txt")).toString(), QStringLiteral("https://mirror.test/hoardly/version.txt"));
    Write(t.settings(), SiteAddressKey, QString());
    // An empty site setting falls back to the default address.
    EXPECT_EQ(SiteBase(t.settings()).toString(), QStringLiteral("https://hoardly.example/"));
}
}

namespace {
// A site whose release never finishes arriving: only Cancel ends it.
class EndlessReleaseClient final : public IHttpClient
{
public:
    // Serves every request except the release, so the version and signature steps behave as usual.
    FakeHttpClient small;
    // Counts cancel calls on the release transfers; the test expects exactly one.
    int cancelled = 0;

    class Endless final : public HttpTransfer
    {
    public:
        explicit Endless(int &cancelled) : m_cancelled(cancelled)
        {
            // Queued with a zero delay so the progress arrives after start() has returned and the
            // flow has connected; 1 << 20 and 40 << 20 bytes are shown as "1.0 MB / 40.0 MB". No
            // finished signal follows on its own.
            QTimer::singleShot(0, this, [this] { emit progress(1 << 20, 40 << 20); });
        }
        // Emits finished synchronously from inside cancel(), marked cancelled, which is the only
        // way this transfer ends.
        void cancel() override
        {
            ++m_cancelled;
            HttpResult result;
            result.cancelled = true;
            result.error = QStringLiteral("Cancelled.");
            emit finished(result);
        }

    private:
        // Refers to the owning client's counter, so the client must outlive every transfer it
        // returns.
        int &m_cancelled;
    };

    std::unique_ptr<HttpTransfer> start(const HttpRequest &request) override
    {
        if (request.url.toString() == kRelease)
            return std::make_unique<Endless>(cancelled);
        return small.start(request);
    }
    QString tlsLibrary() const override { return QStringLiteral("OpenSSL (fake)"); }
    bool isConnected() const override { return true; }
};

// With cancelAfterProgress at 3 the test expects at least three progress lines, one cancel of the
// transfer, the alert closed, the status cleared, no error message, nothing started and nothing
// left behind.
TEST_F(UpdateFlowTest, ALongDownloadShowsItsProgressAndCanBeCancelled)
{
    EndlessReleaseClient site;
    site.small.answer(kSite + QStringLiteral("version.txt"), QByteArray::number(RunningVersionNumber() + 1));
    site.small.answer(kRelease + QStringLiteral(".sig"), sign(release));
    UpdateFlow::Environment environment;
    environment.http = &site;
    environment.programFolder = program();
    environment.canUpdateItself = true;
    environment.startDetached = [this](const QString &path, const QStringList &, const QString &) {
        started << path;
        return true;
    };
    UpdateFlow menu(t.state, environment);
    t.prompts.answers = {IPrompts::Button::Yes};
    t.prompts.cancelAfterProgress = 3;
    menu.updateChosen();
    QElapsedTimer clock;
    clock.start();
    while (menu.busy() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_FALSE(menu.busy());
    EXPECT_EQ(site.cancelled, 1);
    ASSERT_GE(t.prompts.progress.size(), 3);
    EXPECT_TRUE(t.prompts.progress.last().contains(QLatin1String("1.0 MB / 40.0 MB"))) << t.prompts.progress.last().toStdString();
    EXPECT_EQ(t.prompts.statusTexts.last(), QString());
    EXPECT_GE(t.prompts.alertsClosed, 1);
    EXPECT_TRUE(t.prompts.messages.isEmpty());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(leftovers(), QStringList());
}

// Only the bare name "hup" in any letter case counts; an extension, an extra letter, an empty name
// and other program names do not.
TEST(UpdaterName, OnlyHupInAnyLetterCaseRunsAsTheUpdater)
{
    for (const char *name : {"hup", "HUP", "Hup"})
        EXPECT_TRUE(IsUpdaterName(QLatin1String(name))) << name;
    for (const char *name : {"hoardly", "hup.exe", "hupx", "", "newversion"})
        EXPECT_FALSE(IsUpdaterName(QLatin1String(name))) << name;
}
}
