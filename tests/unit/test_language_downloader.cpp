/*
 * Drives LanguageDownloader against FakeHttpClient, which answers from canned responses keyed by
 * full URL and records every request it receives. The fixture gathers each statusChanged text in
 * order. Its getList and download helpers spy on the finished signals, wait only when the work did
 * not end during the call, and return the names that signal carried. Tests check which names were
 * offered or stored, which requests went out with which body cap, and what the last status said.
 * They also list the whole program folder to show that nothing was written outside the expected
 * files.
 */
#include "FakeHttpClient.h"
#include "TestState.h"

#include "core/SiteAddress.h"
#include "core/files/AtomicFile.h"
#include "settings/LanguageDownloader.h"
#include "core/settings/LanguageFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Every canned answer below is keyed by a URL under this address, so a request sent anywhere else
// finds no answer.
const QString Site = QStringLiteral("https://hoardly.example/translations/");

class LanguageDownloaderTest : public ::testing::Test
{
protected:
    LanguageDownloaderTest()
    {
        // Statuses pile up in order, and the tests mostly read the last one, which holds the final
        // report.
        QObject::connect(&downloader, &LanguageDownloader::statusChanged, [this](const QString &s) { statuses << s; });
    }
    QString settingsFolder() const { return t.folders().settings; }
    QStringList languageFiles() const
    {
        // Hidden files are listed too, so a leftover dot file would show up.
        return QDir(settingsFolder()).entryList({QStringLiteral("*.clf"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }
    // Every file in the program folder's tree, so that nothing written elsewhere goes unseen.
    QStringList allFiles() const
    {
        QStringList files;
        const QString root = QDir(t.folders().program).absolutePath();
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QStringList getList()
    {
        QSignalSpy finished(&downloader, &LanguageDownloader::listFinished);
        QSignalSpy received(&downloader, &LanguageDownloader::listReceived);
        downloader.getList();
        // If the run already ended inside getList, the spy holds its signal. Waiting for a second
        // emission would then only fail after five seconds.
        if (downloader.busy()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        // listReceived may not fire when the fetch fails, and an empty list then stands for
        // nothing offered.
        return received.isEmpty() ? QStringList() : received.first().first().toStringList();
    }
    QStringList download(const QStringList &names)
    {
        QSignalSpy finished(&downloader, &LanguageDownloader::downloadsFinished);
        downloader.download(names);
        // Checks the spy rather than busy(), so a run that finished inside download is not waited
        // for again.
        if (finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        // The first argument of downloadsFinished is the list of names actually stored.
        return finished.isEmpty() ? QStringList() : finished.first().first().toStringList();
    }

    TestState t;
    FakeHttpClient http;
    LanguageDownloader downloader{t.state, &http};
    QStringList statuses;
};
} // namespace

TEST_F(LanguageDownloaderTest, ListOffersPlainNamesAndSaysWhichWereSkipped)
{
    // The body mixes two plain names with a path, a name containing a slash, a blank line and a
    // 65-character name. Only the first two should be offered.
    http.answer(Site + QStringLiteral("translations.txt"), "German\nFrench\n../../x\na/b\n\n" + QByteArray(65, 'q') + "\n");
    EXPECT_EQ(getList(), (QStringList{QStringLiteral("German"), QStringLiteral("French")}));
    ASSERT_EQ(http.requests.size(), 1);
    // The list request is capped at ListCap and kept in memory, with no file to save to.
    EXPECT_EQ(http.requests.first().maxBodyBytes, LanguageFiles::ListCap);
    EXPECT_EQ(http.requests.first().method, QByteArray("GET"));
    EXPECT_TRUE(http.requests.first().saveToFile.isEmpty());
    ASSERT_FALSE(statuses.isEmpty());
    // Refused names appear quoted and comma-separated in the last status, long one included.
    EXPECT_TRUE(statuses.last().contains(QStringLiteral("\"../../x\", \"a/b\""))) << statuses.last().toStdString();
    EXPECT_TRUE(statuses.last().contains(QString(65, QLatin1Char('q'))));
}

TEST_F(LanguageDownloaderTest, ListFailuresAreReportedAndOfferNothing)
{
    // Not there (an error page, never shown as names).
    EXPECT_EQ(getList(), QStringList());
    // With no canned answer the run reports a 404 and offers no names.
    EXPECT_TRUE(statuses.last().contains(QStringLiteral("404"))) << statuses.last().toStdString();
    // Not connected: a message, no request.
    http.connected = false;
    statuses.clear();
    EXPECT_EQ(getList(), QStringList());
    // The count stays at the one earlier request, because being offline is caught before any
    // request. It is shown as a message rather than a status.
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_EQ(t.prompts.messages, QStringList{QStringLiteral("You are not connected to the internet")});
}

TEST_F(LanguageDownloaderTest, StoresEachGoodFileAndNeverAnErrorPageOrAForeignText)
{
    // A Latin file already stored lets the test show that a bad download leaves it untouched.
    WriteFileAtomically(LanguageFiles::LocalPath(settingsFolder(), QStringLiteral("Latin")), "[Strings]\nYes=Ita\n");
    // Snapshot of every file, so the end can demand exactly two new ones and nothing else.
    const QStringList before = allFiles();
    http.answer(Site + QStringLiteral("German.clf"), "[Strings]\nSettings=Einstellungen\n");
    http.answer(Site + QStringLiteral("Missing.clf"), "<html>Not Found</html>", 404);
    http.answer(Site + QStringLiteral("Page.clf"), "<html><body>Sorry</body></html>");
    http.answer(Site + QStringLiteral("Latin.clf"), "[Strings]\nYes=\xE9t\xE9\n"); // not UTF-8: the old file stays
    // A UTF-8 byte order mark in front of otherwise valid text is accepted.
    http.answer(Site + QStringLiteral("French.clf"), "\xEF\xBB\xBF[Strings]\nSettings=R\xC3\xA9glages\n");

    const QStringList stored = download({QStringLiteral("German"), QStringLiteral("Missing"), QStringLiteral("Page"),
                                         QStringLiteral("Latin"), QStringLiteral("French")});

    // Only the two files that passed are stored, and they come back in request order.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("German"), QStringLiteral("French")}));
    const QDir root(QDir(t.folders().program).absolutePath());
    QStringList expected = before;
    for (const QString &name : {QStringLiteral("French"), QStringLiteral("German")})
        expected << root.relativeFilePath(LanguageFiles::LocalPath(settingsFolder(), name));
    expected.sort();
    // Only French and German were added, and no rejected or temporary file is left anywhere in the
    // tree.
    EXPECT_EQ(allFiles(), expected);
    EXPECT_EQ(ReadWholeFile(LanguageFiles::LocalPath(settingsFolder(), QStringLiteral("Latin"))), QByteArray("[Strings]\nYes=Ita\n"));
    EXPECT_EQ(ReadWholeFile(LanguageFiles::LocalPath(settingsFolder(), QStringLiteral("German"))),
              QByteArray("[Strings]\nSettings=Einstellungen\n"));
    for (const HttpRequest &request : http.requests)
        EXPECT_EQ(request.maxBodyBytes, LanguageFiles::FileCap);
    const QString report = statuses.last();
    // The report names each rejected language followed by a colon, and the stored German appears
    // nowhere in it.
    for (const char *name : {"Missing: ", "Page: ", "Latin: "})
        EXPECT_TRUE(report.contains(QLatin1String(name))) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("German")));
}

TEST_F(LanguageDownloaderTest, NoAnswerAtAllEndsTheRun)
{
    // An HttpResult with only an error set stands for no reply at all.
    HttpResult silent;
    silent.error = QStringLiteral("The server did not answer in time.");
    http.answers.insert(Site + QStringLiteral("German.clf"), silent);
    http.answer(Site + QStringLiteral("French.clf"), "[Strings]\nA=B\n");
    // A failure to get any reply stops the whole run: French is never requested and nothing is
    // reported as stored.
    EXPECT_EQ(download({QStringLiteral("German"), QStringLiteral("French")}), QStringList());
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_TRUE(statuses.last().contains(QStringLiteral("did not answer")));
}

TEST_F(LanguageDownloaderTest, CancelStopsTheRunAndStoresNothingMore)
{
    http.answer(Site + QStringLiteral("German.clf"), "[Strings]\nA=B\n");
    http.answer(Site + QStringLiteral("French.clf"), "[Strings]\nA=C\n");
    QSignalSpy finished(&downloader, &LanguageDownloader::downloadsFinished);
    downloader.download({QStringLiteral("German"), QStringLiteral("French")});
    // The run is still waiting on its first request when cancel is called.
    ASSERT_TRUE(downloader.busy());
    downloader.cancel();
    // Cancel emits downloadsFinished at once with no names, and no second request or stored file
    // follows.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toStringList(), QStringList());
    EXPECT_FALSE(downloader.busy());
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_EQ(languageFiles(), QStringList());
    EXPECT_EQ(statuses.last(), QStringLiteral("Cancelled"));
}

TEST_F(LanguageDownloaderTest, NamesThatAreNotPlainAreNeverRequested)
{
    http.answer(Site + QStringLiteral("German.clf"), "[Strings]\nA=B\n");
    // Names that are not plain are dropped without a request, so only German reaches the client.
    EXPECT_EQ(download({QStringLiteral("../../x"), QStringLiteral("German"), QStringLiteral("a/b")}), QStringList{QStringLiteral("German")});
    ASSERT_EQ(http.requests.size(), 1);
    EXPECT_EQ(http.requests.first().url.toString(), Site + QStringLiteral("German.clf"));
}

TEST_F(LanguageDownloaderTest, TheSiteIsOnlyEverReachedOverHttps)
{
    // A plain http address is refused before any request, for the list and for a download alike.
    Write(t.settings(), SiteAddressKey, QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(getList(), QStringList());
    EXPECT_EQ(download({QStringLiteral("German")}), QStringList());
    EXPECT_TRUE(http.requests.isEmpty());
    EXPECT_EQ(statuses.last(), QStringLiteral("The web site address in the settings is not an https address"));

    Write(t.settings(), SiteAddressKey, QStringLiteral("https://127.0.0.1:8443/"));
    // Over https the list path is built under whatever host and port the settings hold.
    http.answer(QStringLiteral("https://127.0.0.1:8443/translations/translations.txt"), "German\n");
    EXPECT_EQ(getList(), QStringList{QStringLiteral("German")});
}
