/*
 * Tests the status bar's language chooser in a started application whose program folder is a fresh
 * temporary directory. Each test writes translation files into the settings folder before or
 * during the run, drives the chooser with key clicks, and checks widget texts found by object
 * name. The stored language is read back from disk through the settings loader, so a check passes
 * only once the choice was saved. All helpers share the one temporary directory, so a file added
 * after start-up is what the chooser must find when its list opens again.
 */
#include "app/Application.h"
#include "app/LanguageChooser.h"
#include "app/MainWindow.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "items/ItemListView.h"
#include "platform/PlatformServices.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

// The language chooser of the main window's status bar, in the running program over a fresh folder.
namespace {
class LanguageChooserTest : public ::testing::Test
{
protected:
    // Owns the program folder for one test and is removed with the fixture, so no test sees
    // another test's settings or translation files.
    QTemporaryDir dir;

    QString settingsFolder() const { return dir.filePath("data/HoardlySettings/"); }
    // Creates the settings folder if needed and writes a .clf file with a [Strings] header in
    // front of the given key=value lines; the chooser lists it under the file name without the
    // extension, as Deutsch.clf becomes Deutsch.
    void addLanguage(const QString &name, const QByteArray &lines)
    {
        QDir().mkpath(settingsFolder());
        QFile file(settingsFolder() + name + ".clf");
        // ASSERT in a void helper returns only from the helper, so the calling test keeps running
        // after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Strings]\n" + lines);
    }
    QString savedLanguage() const
    {
        // A fresh store loaded from disk, not the window's own copy, so only what was actually
        // written counts.
        SettingsStore store;
        LoadSettings(store, settingsFolder());
        return Read(store, Keys::Language);
    }
    // Entry texts in list order; the tests expect English first and then one entry per translation
    // file.
    static QStringList entries(const QComboBox *chooser)
    {
        QStringList shown;
        for (int i = 0; i < chooser->count(); ++i)
            shown << chooser->itemText(i);
        return shown;
    }
    // Chooses an entry as a person does: the keyboard moves through a closed list, choosing each entry on
    // the way.
    static void choose(LanguageChooser *chooser, const QString &entry)
    {
        chooser->setFocus();
        const int target = chooser->findText(entry);
        // An entry that is not in the list stops choose with its text in the message; as above,
        // only this helper returns.
        ASSERT_GE(target, 0) << entry.toStdString();
        // Signed distance from the current entry: from index 0 to index 2 this is 2 Down presses,
        // a negative distance presses Up, and zero presses nothing.
        const int steps = target - chooser->currentIndex();
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(chooser, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
};
} // namespace

// English is always the first entry, with no file behind it; the other two entries come from the
// files written here.
TEST_F(LanguageChooserTest, ChoosingALanguageTranslatesTheWindowAndEnglishAsksForARestart)
{
    addLanguage("Deutsch", "Active=Aktiv\nThere are no items in the repository=Keine Eintr\xC3\xA4ge\nCopied From=Kopiert aus\nClear Filter=Filter entfernen\n");
    addLanguage("Fran\xC3\xA7" "ais", "Active=Actif\nThere are no items in the repository=Aucun \xC3\xA9l\xC3\xA9ment\nClear Filter=Supprimer le filtre\n");

    Application app(dir.filePath("hoardly"), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    auto *chooser = frm.statusBar()->findChild<LanguageChooser *>("m_languageChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(entries(chooser), (QStringList{"English", "Deutsch", QString::fromUtf8("Français")}));
    EXPECT_EQ(chooser->currentText(), "English");
    auto *active = frm.findChild<QCheckBox *>("m_activeCheck");
    auto *noItems = frm.findChild<QLabel *>("m_noItemsLabel");
    auto *status = frm.findChild<QLabel *>("m_statusText");
    auto *clearFilter = frm.findChild<QToolButton *>("m_filterClearButton");
    EXPECT_EQ(active->text(), "Active");

    choose(chooser, "Deutsch");
    EXPECT_EQ(savedLanguage(), "Deutsch");
    EXPECT_EQ(active->text(), "Aktiv");
    EXPECT_EQ(noItems->text(), QString::fromUtf8("Keine Einträge"));
    EXPECT_EQ(clearFilter->toolTip(), "Filter entfernen");
    // Column 4 of the grid header carries the Copied From caption; the French file has no line for
    // it, so this header is checked only for German.
    EXPECT_EQ(frm.findChild<QTreeView *>("m_grid")->model()->headerData(4, Qt::Horizontal).toString(), "Kopiert aus");

    // Another language before a restart: the item list's own texts follow it; captions already
    // translated stay as they are.
    choose(chooser, QString::fromUtf8("Français"));
    EXPECT_EQ(savedLanguage(), QString::fromUtf8("Français"));
    EXPECT_EQ(noItems->text(), QString::fromUtf8("Aucun élément"));
    EXPECT_EQ(clearFilter->toolTip(), "Supprimer le filtre");
    EXPECT_EQ(active->text(), "Aktiv");

    // Straight back to the first entry: the texts already shown stay until the program starts again.
    QTest::keyClick(chooser, Qt::Key_Home);
    EXPECT_EQ(chooser->currentText(), "English");
    EXPECT_EQ(savedLanguage(), "English");
    // Going back to English is saved at once, yet the window is not translated back; the status
    // text asks for a restart instead.
    EXPECT_EQ(status->text(), "Please restart Hoardly to switch back to English");
    EXPECT_EQ(noItems->text(), QString::fromUtf8("Aucun élément"));
}

TEST_F(LanguageChooserTest, ListsNewFilesWhenOpenedAndFallsBackWhenAFileVanished)
{
    // The language is saved before the application starts, so the chooser's first selection comes
    // from the settings file in lowercase while the file is named German.
    QDir().mkpath(settingsFolder());
    {
        SettingsStore store;
        Write(store, Keys::Language, QStringLiteral("german"));
        SaveSettings(settingsFolder(), store);
    }
    addLanguage("German", "Active=Aktiv\n");
    Application app(dir.filePath("hoardly"), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    MainWindow &frm = *app.mainWindow();
    frm.show();
    auto *chooser = frm.statusBar()->findChild<LanguageChooser *>("m_languageChooser");
    ASSERT_NE(chooser, nullptr);
    // The stored name matches without regard to letter case.
    EXPECT_EQ(chooser->currentText(), "German");

    // A file downloaded meanwhile shows the next time the list opens.
    addLanguage("Italiano", "Active=Attivo\n");
    // Opening and at once closing the popup is enough for the chooser to scan the settings folder
    // again, and the current entry stays German across the scan.
    chooser->showPopup();
    chooser->hidePopup();
    EXPECT_EQ(entries(chooser), (QStringList{"English", "German", "Italiano"}));
    EXPECT_EQ(chooser->currentText(), "German");

    // The file is deleted after the list was filled, so Italiano is still an entry when chosen;
    // finding no file, the chooser selects English, saves it and explains why in the status text.
    ASSERT_TRUE(QFile::remove(settingsFolder() + "Italiano.clf"));
    choose(chooser, "Italiano");
    EXPECT_EQ(chooser->currentText(), "English");
    EXPECT_EQ(savedLanguage(), "English");
    EXPECT_EQ(frm.findChild<QLabel *>("m_statusText")->text(), "Translation file does not exist, switching back to English");
}
