// The language downloads with the real HTTP client against a hostile web site on 127.0.0.1: names that
// would leave the settings folder, an 8-bit file, an error page, a file over the size cap and a server
// whose certificate nobody vouches for. Only the one good language file is ever stored.
#include "TestState.h"
#include "TestWebServer.h"

#include "core/SiteAddress.h"
#include "core/files/AtomicFile.h"
#include "platform/linux/CurlHttpClient.h"
#include "settings/LanguageDownloader.h"
#include "core/settings/LanguageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class LanguageSiteTest : public ::testing::Test
{
protected:
    // Builds the site folder before starting the server.
    void SetUp() override
    {
        const QString root = m_site.path();
        QDir().mkpath(root + QStringLiteral("/translations"));
        // Four plain names and three that would leave the folder. The "\\\\" in the literal puts
        // two backslashes into the file.
        WriteFileAtomically(root + QStringLiteral("/translations/translations.txt"),
                            "German\n../../x\na/b\n..\\\\evil\nLatin\nHuge\nMissing\n");
        WriteFileAtomically(root + QStringLiteral("/translations/German.clf"), "[Strings]\nSettings=Einstellungen\n");
        // Latin holds 8-bit text, so the byte check should reject it.
        WriteFileAtomically(root + QStringLiteral("/translations/Latin.clf"), "[Strings]\nSettings=R\xE9glages\n");
        // FileCap bytes of key alone plus the header and "=b" go past FileCap, so the request's
        // size limit must stop it.
        WriteFileAtomically(root + QStringLiteral("/translations/Huge.clf"),
                            "[Strings]\n" + QByteArray(LanguageFiles::FileCap, 'a') + "=b\n");
        // What a "../../x" that slipped through would reach.
        WriteFileAtomically(root + QStringLiteral("/x.clf"), "[Strings]\nSettings=escaped\n");
        // The server gets the output folder and the site root, and started() is false when it
        // could not come up. The test is then skipped, not failed.
        server = std::make_unique<TestWebServer>(m_out.path(), root);
        if (!server->started())
            GTEST_SKIP() << "python3 and openssl are needed for the test web server";
        // The client trusts only the server's own CA file, which is what lets the selfSigned
        // address below be refused.
        http = std::make_unique<CurlHttpClient>(server->caFile());
        downloader = std::make_unique<LanguageDownloader>(t.state, http.get());
        QObject::connect(downloader.get(), &LanguageDownloader::statusChanged, [this](const QString &s) { statuses << s; });
        // The downloader builds every URL from this setting, so it must point at the server before
        // any test runs.
        Write(t.settings(), SiteAddressKey, server->https(QStringLiteral("/")).toString());
    }
    QStringList programFiles() const
    {
        QStringList files;
        const QDir root(QDir(t.folders().program).absolutePath());
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QStringList getList()
    {
        QSignalSpy finished(downloader.get(), &LanguageDownloader::listFinished);
        QSignalSpy received(downloader.get(), &LanguageDownloader::listReceived);
        downloader->getList();
        // Real HTTP always answers after the call returns, so this helper always waits, with a
        // long timeout.
        EXPECT_TRUE(finished.wait(30000));
        return received.isEmpty() ? QStringList() : received.first().first().toStringList();
    }

    // Declared before t and the server so they are destroyed after them, members going in reverse
    // order.
    QTemporaryDir m_site, m_out;
    TestState t;
    std::unique_ptr<TestWebServer> server;
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<LanguageDownloader> downloader;
    QStringList statuses;
};
} // namespace

TEST_F(LanguageSiteTest, OnlyTheGoodFileIsStoredAndNothingLeavesTheSettingsFolder)
{
    const QStringList before = programFiles();
    const QStringList offered = getList();
    // Only the four plain names are offered, Missing included, though no file was ever written for
    // it.
    EXPECT_EQ(offered, (QStringList{"German", "Latin", "Huge", "Missing"}));
    EXPECT_TRUE(statuses.last().contains("\"../../x\", \"a/b\", \"..\\\\evil\"")) << statuses.last().toStdString();

    QSignalSpy finished(downloader.get(), &LanguageDownloader::downloadsFinished);
    // "../../x" is added back by hand to show that download refuses it on its own, not only the
    // list parser.
    downloader->download(offered + QStringList{"../../x"});
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().toStringList(), QStringList{"German"});
    QStringList expected = before;
    expected << QDir(QDir(t.folders().program).absolutePath()).relativeFilePath(LanguageFiles::LocalPath(t.folders().settings, "German"));
    expected.sort();
    // Exactly one new file appears in the whole program tree, so neither x.clf nor any partial
    // download was written.
    EXPECT_EQ(programFiles(), expected);
    EXPECT_EQ(ReadWholeFile(LanguageFiles::LocalPath(t.folders().settings, "German")), QByteArray("[Strings]\nSettings=Einstellungen\n"));
    const QString report = statuses.last();
    // Each of the three failures is reported by name.
    for (const char *name : {"Latin: ", "Huge: ", "Missing: "})
        EXPECT_TRUE(report.contains(QLatin1String(name))) << name << " in " << report.toStdString();
    EXPECT_FALSE(report.contains("x.clf"));
}

TEST_F(LanguageSiteTest, AServerWithAnUntrustedCertificateOffersNothing)
{
    // This address serves a certificate the CA file does not vouch for, so the fetch fails and the
    // status begins with the list-failure text.
    Write(t.settings(), SiteAddressKey, server->selfSigned(QStringLiteral("/")).toString());
    EXPECT_EQ(getList(), QStringList());
    EXPECT_TRUE(statuses.last().startsWith("The list of languages could not be fetched:")) << statuses.last().toStdString();
}
