/*
 * Drives the Translations tab through a FakeHttpClient whose answers are keyed by full URL and
 * arrive from the event loop. Because of this, each click is followed by QTRY_ polling or a signal
 * wait before the result is checked. The fixture opens a SettingsDialog on this tab and finds its
 * widgets by object name. Stored downloads are checked by listing the *.clf files in the TestState
 * settings folder.
 */
#include "settings/LanguageDownloader.h"
#include "settings/SettingsDialog.h"
#include "settings/TranslationsTab.h"

#include "support/FakeHttpClient.h"
#include "support/TestState.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// The settings dialog's "Translations" tab: the list from the site, the download, the status and Cancel.
namespace {
// The tests register the list at Site + "translations.txt" and each language at Site + name +
// ".clf", so the tab is expected to request exactly these URLs.
const QString Site = QStringLiteral("https://hoardly.example/translations/");

class TranslationsTabTest : public ::testing::Test
{
protected:
    TestState t;
    FakeHttpClient http;
    std::unique_ptr<SettingsDialog> dialog;

    // Call open() only after registering answers. http is declared before dialog, so it outlives
    // the dialog that holds its address.
    void open()
    {
        SettingsDialogServices services;
        services.http = &http;
        dialog = std::make_unique<SettingsDialog>(t.state, services);
        dialog->showTab(SettingsTab::Translations);
        dialog->show();
    }
    // A missing object is reported with its name as a non-fatal failure, and the pointer is
    // returned as found.
    template <typename W>
    W *child(const char *name) const
    {
        W *w = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList listed() const
    {
        QStringList names;
        auto *list = child<QListWidget>("m_translationsList");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // QDir's default name order is why "French.clf" comes first in the first test, even though
    // German is fetched first.
    QStringList languageFiles() const { return QDir(t.folders().settings).entryList({QStringLiteral("*.clf")}, QDir::Files); }
};
} // namespace

// The list holds two languages and one path-like name. "../../evil" must be left out of the list
// and named in the status text. Requests are counted as follows: 1 for the list, still 1 after
// Download with nothing selected, then 3 once both files are fetched.
TEST_F(TranslationsTabTest, GetListThenDownloadTheSelectedLanguages)
{
    http.answer(Site + "translations.txt", "German\nFrench\n../../evil\n");
    http.answer(Site + "German.clf", "[Strings]\nSettings=Einstellungen\n");
    http.answer(Site + "French.clf", "[Strings]\nSettings=Param\xC3\xA8tres\n");
    open();
    auto *download = child<QPushButton>("m_downloadButton");
    auto *downloaded = child<QLabel>("m_downloadedLabel");
    auto *status = child<QLabel>("m_downloadStatus");
    EXPECT_TRUE(download->isVisibleTo(dialog.get()));
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(downloaded->isVisibleTo(dialog.get()));

    QTest::mouseClick(child<QPushButton>("m_getListButton"), Qt::LeftButton);
    // Cancel is visible right after the click because the fake answer only arrives once the event
    // loop runs.
    EXPECT_TRUE(child<QPushButton>("m_cancelDownloadButton")->isVisible());
    QTRY_VERIFY(download->isEnabled());
    EXPECT_EQ(listed(), (QStringList{"German", "French"}));
    EXPECT_TRUE(status->text().contains("\"../../evil\"")) << status->text().toStdString();

    // Nothing selected: nothing fetched.
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(http.requests.size(), 1);

    auto *list = child<QListWidget>("m_translationsList");
    // Item 1 is selected before item 0, yet German is requested first, so downloads follow list
    // order rather than the order of selection.
    list->item(1)->setSelected(true);
    list->item(0)->setSelected(true);
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_FALSE(download->isEnabled());
    QTRY_VERIFY(downloaded->isVisible());
    EXPECT_TRUE(download->isEnabled());
    EXPECT_FALSE(child<QPushButton>("m_cancelDownloadButton")->isVisible());
    EXPECT_EQ(languageFiles(), (QStringList{"French.clf", "German.clf"}));
    ASSERT_EQ(http.requests.size(), 3);
    EXPECT_EQ(http.requests[1].url.toString(), Site + "German.clf"); // in list order
    // The empty status after a success shows that the earlier "../../evil" message is cleared.
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();
}

// The page comes back with status 200, so only its content can reveal that it is not a language
// file. No label turns visible on failure, so the test waits on downloadsFinished instead.
TEST_F(TranslationsTabTest, AnErrorPageIsReportedAndNeverStored)
{
    http.answer(Site + "translations.txt", "German\n");
    http.answer(Site + "German.clf", "<html><body>Sorry, we moved</body></html>");
    open();
    QTest::mouseClick(child<QPushButton>("m_getListButton"), Qt::LeftButton);
    QTRY_COMPARE(child<QListWidget>("m_translationsList")->count(), 1);
    child<QListWidget>("m_translationsList")->item(0)->setSelected(true);
    QSignalSpy finished(child<TranslationsTab>("m_translationsTab")->downloader(), &LanguageDownloader::downloadsFinished);
    QTest::mouseClick(child<QPushButton>("m_downloadButton"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(languageFiles(), QStringList());
    EXPECT_FALSE(child<QLabel>("m_downloadedLabel")->isVisible());
    EXPECT_EQ(child<QLabel>("m_downloadStatus")->text(), "German: not stored: the file holds no translations");
}

// Without a connection, the message goes through the prompts and no request is sent at all.
TEST_F(TranslationsTabTest, WithoutAConnectionGetListSaysSo)
{
    http.connected = false;
    open();
    QTest::mouseClick(child<QPushButton>("m_getListButton"), Qt::LeftButton);
    EXPECT_EQ(t.prompts.messages, QStringList{"You are not connected to the internet"});
    EXPECT_TRUE(http.requests.isEmpty());
    EXPECT_FALSE(child<QPushButton>("m_downloadButton")->isEnabled());
}

// Cancel is clicked before the event loop runs, so the fake transfer's queued answer is dropped.
// qWait(50) lets that queued answer fire, and the list must still be empty afterwards.
TEST_F(TranslationsTabTest, CancelStopsTheListRequest)
{
    http.answer(Site + "translations.txt", "German\n");
    open();
    QTest::mouseClick(child<QPushButton>("m_getListButton"), Qt::LeftButton);
    auto *cancel = child<QPushButton>("m_cancelDownloadButton");
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(child<QLabel>("m_downloadStatus")->text(), "Cancelled");
    QTest::qWait(50);
    EXPECT_EQ(child<QListWidget>("m_translationsList")->count(), 0);
    EXPECT_TRUE(child<QPushButton>("m_getListButton")->isEnabled());
}
