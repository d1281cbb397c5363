/*
 * Builds the settings dialog straight on a TestState, without the application, with objects that
 * record sound playback, startup-entry calls and secrets, and checks what it shows for a store,
 * the rules it keeps while open, and what OK and Cancel write. open() makes a new dialog each
 * call, replacing the previous one, so a test can reopen after OK and see saved values come back.
 * shown() reads any listed control's value by widget type, so the defaults from SettingsControls()
 * can be compared control by control. saved() loads the settings file from disk, apart from the
 * in-memory store, so checks see only what OK wrote.
 */
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "settings/ExtensionChecklist.h"
#include "settings/SettingsDialog.h"

#include "support/FakeSecretStore.h"
#include "support/FakeSound.h"
#include "support/FakeStartupEntry.h"
#include "support/TestState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The settings dialog's widgets: what it shows for a store, its rules while open, OK and Cancel.
class SettingsDialogTest : public ::testing::Test
{
protected:
    TestState t;
    FakeSecretStore secrets;
    FakeStartupEntry startup;
    FakeSound sound;
    QTemporaryDir elsewhere;
    std::unique_ptr<SettingsDialog> dialog;

    // Secrets go to the fixture's store from the start, so open() reads the password from it.
    void SetUp() override { t.state.secrets.setService(&secrets); }
    SettingsDialog &open()
    {
        // The last argument is the program path; the startup check is compared against
        // startup.program.
        dialog = std::make_unique<SettingsDialog>(t.state, SettingsDialogServices{&sound, &startup, "/opt/h/hoardly"});
        return *dialog;
    }
    template <typename W>
    W *child(const char *name) const
    {
        W *w = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Index combos give their index and other combos their text; an unlisted widget type gives an
    // invalid QVariant, which fails against any default.
    QVariant shown(const SettingsControl &control) const
    {
        QWidget *w = dialog->control(control.name);
        if (auto *c = qobject_cast<QCheckBox *>(w))
            return c->isChecked();
        if (auto *s = qobject_cast<QSpinBox *>(w))
            return s->value();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return control.kind == ControlKind::IndexCombo ? QVariant(c->currentIndex()) : QVariant(c->currentText());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return {};
    }
    SettingsStore saved() const
    {
        SettingsStore store;
        LoadSettings(store, t.folders().settings);
        return store;
    }
    // Joins the three boxes with '+', the form the file stores, so empty boxes leave adjacent
    // pluses such as "++".
    QString hotKeyShown() const
    {
        return child<QComboBox>("m_modifier1Combo")->currentText() + "+" + child<QComboBox>("m_modifier2Combo")->currentText()
            + "+" + child<QComboBox>("m_keyCombo")->currentText();
    }
};

TEST_F(SettingsDialogTest, AnEmptyStoreShowsTheDefaults)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    auto *pages = child<QTabWidget>("m_pages");
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    // Seven tabs in this order; the first is current on opening.
    EXPECT_EQ(tabs, QStringList({"General", "Advanced", "Data Folders", "Translations", "Email\\Facebook", "System", "Integrity"}));
    EXPECT_EQ(pages->currentIndex(), 0);

    // Every control from SettingsControls must exist, show its default on an empty store and sit
    // inside the page its tab field names.
    for (const SettingsControl &control : SettingsControls()) {
        ASSERT_NE(dialog->control(control.name), nullptr) << control.name.toStdString();
        EXPECT_EQ(shown(control), control.defaultValue) << control.name.toStdString();
        // Each control sits on its own tab.
        EXPECT_TRUE(pages->widget(int(control.tab))->isAncestorOf(dialog->control(control.name))) << control.name.toStdString();
    }
    auto *extensions = child<QListWidget>("m_extensionsList");
    // The built-in list has 41 entries, each checked.
    EXPECT_EQ(extensions->count(), 41);
    for (int i = 0; i < extensions->count(); ++i)
        EXPECT_EQ(extensions->item(i)->checkState(), Qt::Checked);
    // Disabled because the shell setting is off by default.
    EXPECT_FALSE(extensions->isEnabled()) << "shell changes are off";
    EXPECT_EQ(hotKeyShown(), "++");
    // With no token expiry stored, the label ends in " N/A".
    EXPECT_TRUE(child<QLabel>("m_facebookLabel")->text().endsWith(" N/A"));
    EXPECT_TRUE(dialog->control("m_fileSizeSpin")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("m_soundFileEdit")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("m_playSoundButton")->isEnabled());
    // startup.program is left empty here and the box is unchecked; the next test sets it to the
    // dialog's path and the box is checked.
    EXPECT_FALSE(child<QCheckBox>("m_startupCheck")->isChecked());
    EXPECT_EQ(child<QCheckBox>("m_startupCheck")->text(), "Start Hoardly when I log in");
    EXPECT_TRUE(child<QLabel>("m_secretNoteLabel")->isHidden());
    // Row 0 of the folders list is the data folder.
    EXPECT_EQ(child<QListWidget>("m_foldersList")->item(0)->text(), t.folders().data());

    // OK at once writes the defaults, no hot key and the full built-in selection.
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const SettingsStore store = saved();
    EXPECT_EQ(Read(store, Keys::HotKey), "++");
    ExtensionChecklist builtIn;
    EXPECT_EQ(Read(store, Keys::SelectedExtensions), builtIn.selectedExtensionsValue());
    // Port 25 goes with SSL off, as the SSL toggle below shows.
    EXPECT_EQ(Read(store, Keys::Port), 25);
    // The unchecked startup box makes OK call disable, once.
    EXPECT_EQ(startup.calls, QStringList({"disable"}));
}

TEST_F(SettingsDialogTest, StoredValuesShowAndTheEnablingRulesFollowTheChecks)
{
    Write(t.settings(), Keys::CopyFiles, false);
    Write(t.settings(), Keys::LimitItems, 1234);
    Write(t.settings(), Keys::HTMLStore, 7); // no such entry: nothing selected
    Write(t.settings(), Keys::ShellAsSource, true);
    Write(t.settings(), Keys::ExtensionsList, QStringLiteral(".txt,.md"));
    // The stored selection checks .md and leaves .txt unchecked, as the assertions below show.
    Write(t.settings(), Keys::SelectedExtensions, QStringLiteral(";3:.md"));
    Write(t.settings(), Keys::HotKey, QStringLiteral("CTRL+ALT+V"));
    Write(t.settings(), Keys::AccessTokenExpiration, QStringLiteral("2027-01-01"));
    startup.program = "/opt/h/hoardly";
    open();
    // Copying files off disables the file size box.
    EXPECT_FALSE(dialog->control("m_fileSizeSpin")->isEnabled());
    EXPECT_EQ(qobject_cast<QSpinBox *>(dialog->control("m_limitItemsSpin"))->value(), 1234);
    EXPECT_EQ(qobject_cast<QComboBox *>(dialog->control("m_htmlStoreCombo"))->currentIndex(), -1);
    auto *extensions = child<QListWidget>("m_extensionsList");
    ASSERT_EQ(extensions->count(), 2);
    EXPECT_TRUE(extensions->isEnabled());
    // .md sorts before .txt, so it is row 0.
    EXPECT_EQ(extensions->item(0)->text(), ".md");
    EXPECT_EQ(extensions->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(extensions->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(hotKeyShown(), "CTRL+ALT+V");
    // A stored hot key only shown is no change; changeHotKey stays false until the boxes are
    // edited.
    EXPECT_FALSE(dialog->changeHotKey());
    EXPECT_TRUE(child<QLabel>("m_facebookLabel")->text().endsWith(": 2027-01-01"));
    EXPECT_TRUE(child<QCheckBox>("m_startupCheck")->isChecked());

    // Each click below flips its check and the dependent widget follows at once.
    qobject_cast<QCheckBox *>(dialog->control("m_filesCheck"))->click();
    EXPECT_TRUE(dialog->control("m_fileSizeSpin")->isEnabled());
    qobject_cast<QCheckBox *>(dialog->control("m_shellCheck"))->click();
    EXPECT_FALSE(extensions->isEnabled());
    auto *ssl = qobject_cast<QCheckBox *>(dialog->control("m_sslCheck"));
    auto *port = qobject_cast<QSpinBox *>(dialog->control("m_portSpin"));
    // SSL on switches the port to 465, off back to 25.
    ssl->click();
    EXPECT_EQ(port->value(), 465);
    ssl->click();
    EXPECT_EQ(port->value(), 25);
}

TEST_F(SettingsDialogTest, HotKeyBoxesKeepAUsableCombination)
{
    open();
    auto *m1 = child<QComboBox>("m_modifier1Combo");
    auto *m2 = child<QComboBox>("m_modifier2Combo");
    auto *key = child<QComboBox>("m_keyCombo");
    // A key with both modifiers empty is undone, yet still counts as a change.
    key->setCurrentText("K");
    EXPECT_EQ(hotKeyShown(), "++") << "no key without a modifier";
    EXPECT_TRUE(dialog->changeHotKey());
    m1->setCurrentText("ALT");
    // Two equal modifiers: the second box is cleared, giving "ALT++K".
    m2->setCurrentText("ALT");
    key->setCurrentText("K");
    EXPECT_EQ(hotKeyShown(), "ALT++K");
    // Clearing the first modifier while the second is empty also clears the key.
    m1->setCurrentIndex(0);
    EXPECT_EQ(hotKeyShown(), "++");
    m2->setCurrentText("SHIFT");
    key->setCurrentText("F5");
    // A key with only the second modifier is kept, leaving the first part empty.
    EXPECT_EQ(hotKeyShown(), "+SHIFT+F5");
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(Read(saved(), Keys::HotKey), "+SHIFT+F5");
}

// The hot key pressed on the keyboard fills the three boxes; Super is one of the modifiers.
TEST_F(SettingsDialogTest, PressingTheHotKeyFillsTheBoxes)
{
    open();
    auto *capture = child<QPushButton>("m_hotKeyCapture");
    capture->click();
    ASSERT_TRUE(capture->isChecked()) << "listening";
    // Not a hot key: the boxes keep what they had and the button keeps listening.
    QTest::keyClick(capture, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(capture, Qt::Key_V);
    EXPECT_EQ(hotKeyShown(), "++");
    EXPECT_TRUE(capture->isChecked());
    EXPECT_FALSE(dialog->changeHotKey());

    // Meta shows as SUPER, placed after ALT.
    QTest::keyClick(capture, Qt::Key_V, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_FALSE(capture->isChecked()) << "done after one combination";
    EXPECT_EQ(hotKeyShown(), "ALT+SUPER+V");
    EXPECT_TRUE(dialog->changeHotKey());

    // Esc stops listening and changes nothing.
    capture->click();
    QTest::keyClick(capture, Qt::Key_Escape);
    EXPECT_FALSE(capture->isChecked());
    EXPECT_EQ(hotKeyShown(), "ALT+SUPER+V");

    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(Read(saved(), Keys::HotKey), "ALT+SUPER+V");
    // Shown again as it was stored.
    open();
    EXPECT_EQ(hotKeyShown(), "ALT+SUPER+V");
}

TEST_F(SettingsDialogTest, AddingAllAndNoneInTheExtensionList)
{
    open();
    auto *edit = child<QLineEdit>("m_newExtensionEdit");
    auto *add = child<QToolButton>("m_addExtensionButton");
    auto *list = child<QListWidget>("m_extensionsList");
    // Add is disabled while the edit is empty.
    EXPECT_FALSE(add->isEnabled());
    edit->setText("TXT");
    EXPECT_TRUE(add->isEnabled());
    // A dot is put in front of the typed text; .TXT matches the listed .txt regardless of case, so
    // nothing is added and the edit keeps the dotted text.
    add->click();
    EXPECT_EQ(list->count(), 41) << ".txt is listed already";
    EXPECT_EQ(edit->text(), ".TXT");
    edit->setText("Log");
    add->click();
    EXPECT_EQ(list->count(), 42);
    // After a real addition the edit is cleared.
    EXPECT_EQ(edit->text(), "");
    const auto logs = list->findItems(".log", Qt::MatchExactly);
    ASSERT_EQ(logs.size(), 1);
    // The new entry is sorted in and checked.
    EXPECT_EQ(list->row(logs.first()), 26) << "sorted in, after .jsp";
    EXPECT_EQ(logs.first()->checkState(), Qt::Checked);

    // None unchecks every entry; then only .c and .txt are checked again.
    child<QPushButton>("m_noneExtensionsButton")->click();
    list->findItems(".c", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    list->findItems(".txt", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(Read(saved(), Keys::SelectedExtensions), ";2:.c4:.txt");
    // The new .log stands inside the comma-separated list, with neighbours on both sides.
    EXPECT_TRUE(Read(saved(), Keys::ExtensionsList).contains(",.log,"));
}

TEST_F(SettingsDialogTest, APickedSoundIsPlayedAndCopiedInAtOk)
{
    const QString ding = t.writeFile(elsewhere.filePath("ding.wav"), "ding");
    // An older sound file already sits in the settings folder; the test expects it gone once OK
    // has copied in the new one.
    t.writeFile(t.folders().settings + "beep.mp3", "old");
    open();
    qobject_cast<QCheckBox *>(dialog->control("m_playSoundCheck"))->click();
    auto *browse = child<QToolButton>("m_soundBrowseButton");
    ASSERT_TRUE(browse->isEnabled());
    int asked = 0;
    // The file chooser hook returns empty the first time, as a cancel, then the chosen file.
    dialog->chooseSoundFile = [&] {
        ++asked;
        return asked == 1 ? QString() : ding; // the first time the user cancels
    };
    // A click into the box browses like the button; the empty first answer leaves the box empty.
    QTest::mouseClick(child<QLineEdit>("m_soundFileEdit"), Qt::LeftButton);
    EXPECT_EQ(asked, 1) << "a click into the box browses";
    EXPECT_EQ(child<QLineEdit>("m_soundFileEdit")->text(), "");
    browse->click();
    EXPECT_EQ(child<QLineEdit>("m_soundFileEdit")->text(), ding);
    auto *play = child<QToolButton>("m_playSoundButton");
    ASSERT_TRUE(play->isEnabled());
    play->click();
    EXPECT_EQ(sound.played, QStringList({ding}));
    child<QPushButton>("m_okButton")->click();
    // Only the file name is stored, because the file itself is copied into the settings folder.
    EXPECT_EQ(Read(saved(), Keys::SoundFile), "ding.wav");
    EXPECT_TRUE(Read(saved(), Keys::PlaySound));
    EXPECT_TRUE(QFile::exists(t.folders().settings + "ding.wav"));
    EXPECT_FALSE(QFile::exists(t.folders().settings + "beep.mp3"));
}

TEST_F(SettingsDialogTest, AFailingOkSavesShowsTheErrorAndStaysOpen)
{
    const QString ding = t.writeFile(elsewhere.filePath("ding.wav"), "ding");
    // A folder named ding.wav in the settings folder makes copying the sound file in fail.
    QDir().mkpath(t.folders().settings + "ding.wav/inner");
    open();
    dialog->chooseSoundFile = [&] { return ding; };
    qobject_cast<QCheckBox *>(dialog->control("m_playSoundCheck"))->click();
    child<QToolButton>("m_soundBrowseButton")->click();
    qobject_cast<QSpinBox *>(dialog->control("m_limitKBSpin"))->setValue(4096);
    dialog->show();
    child<QPushButton>("m_okButton")->click();
    // The failed OK leaves the dialog open and not accepted, with one message shown.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(t.prompts.messages.size(), 1);
    // The settings file was still written with the new limit, although the copy failed.
    EXPECT_EQ(Read(saved(), Keys::LimitKB), 4096);
}

TEST_F(SettingsDialogTest, CancelWritesNothing)
{
    open();
    qobject_cast<QCheckBox *>(dialog->control("m_showSidebarCheck"))->click();
    child<QComboBox>("m_modifier1Combo")->setCurrentText("CTRL");
    child<QPushButton>("m_cancelButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel leaves no settings file, no ShowSidebar key in memory and no startup call.
    EXPECT_FALSE(QFile::exists(SettingsFilePath(t.folders().settings)));
    EXPECT_FALSE(t.settings().hasKey("General Settings", "ShowSidebar"));
    EXPECT_TRUE(startup.calls.isEmpty());
}

TEST_F(SettingsDialogTest, PasswordComesFromTheSecretServiceAndTheBoxSaysWhenThereIsNone)
{
    // Secrets are keyed by working folder, section and key name, joined with '|'.
    secrets.secrets.insert(t.folders().working + "|Email|Pass", "kept");
    open();
    auto *password = qobject_cast<QLineEdit *>(dialog->control("m_passwordEdit"));
    EXPECT_EQ(password->text(), "kept");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // With the store unavailable the note appears; its text leaves out the store's own error,
    // which only the tooltip carries.
    secrets.available = false;
    open();
    EXPECT_FALSE(child<QLabel>("m_secretNoteLabel")->isHidden());
    EXPECT_TRUE(child<QLabel>("m_secretNoteLabel")->text().startsWith("The desktop's password store (secret service) is not available"));
    EXPECT_FALSE(child<QLabel>("m_secretNoteLabel")->text().contains("no service")) << "the service's own words only in the tip";
    EXPECT_TRUE(child<QLabel>("m_secretNoteLabel")->toolTip().contains("no service"));
    password = qobject_cast<QLineEdit *>(dialog->control("m_passwordEdit"));
    password->setFocus();
    QTest::keyClicks(password, "new one");
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The typed password is not written to the settings file; reading it back through
    // t.state.secrets gives the new text.
    EXPECT_FALSE(saved().hasKey("Email", "Pass"));
    EXPECT_EQ(t.state.secrets.read(t.folders().working, Keys::Pass), "new one");
}

TEST_F(SettingsDialogTest, ATranslatedDialogStillWritesTheEntriesOwnTexts)
{
    Write(t.settings(), Keys::Language, QStringLiteral("Deutsch"));
    Write(t.settings(), Keys::HotKey, QStringLiteral("CTRL+SHIFT+F5"));
    Write(t.settings(), Keys::DateFormat, QStringLiteral("yyyy-mm-dd"));
    // The language file maps display texts: the dialog shows translations, but OK writes the
    // untranslated entries back.
    t.writeFile(t.folders().settings + "Deutsch.clf",
                "[Strings]\nSettings=Einstellungen\nCTRL=STRG\nSHIFT=UMSCHALT\nyyyy-mm-dd=jjjj-mm-tt\nGeneral=Allgemein\n");
    open();
    EXPECT_EQ(dialog->windowTitle(), "Einstellungen");
    EXPECT_EQ(child<QTabWidget>("m_pages")->tabText(0), "Allgemein");
    EXPECT_EQ(child<QComboBox>("m_modifier1Combo")->currentText(), "STRG");
    EXPECT_EQ(qobject_cast<QComboBox *>(dialog->control("m_dateFormatCombo"))->currentText(), "jjjj-mm-tt");
    child<QPushButton>("m_okButton")->click();
    EXPECT_EQ(Read(saved(), Keys::HotKey), "CTRL+SHIFT+F5");
    EXPECT_EQ(Read(saved(), Keys::DateFormat), "yyyy-mm-dd");
}

// A date or time format of the user's own (written into the settings file, or typed) shows as it stands and
// OK keeps it; an entry picked from the list gives its own text.
TEST_F(SettingsDialogTest, FormatBoxesShowAndKeepAFormatOfTheUsersOwn)
{
    struct Case
    {
        const char *stored;   // DateFormat in the file; empty: none
        const char *typed;    // typed into the box; empty: left alone
        int picked;           // entry picked instead; -1: none
        const char *expected; // DateFormat after OK
    };
    const Case cases[] = {
        {"dd.mm.yyyy", "", -1, "dd.mm.yyyy"},   // not an entry: shown and kept, not emptied
        {"", "", -1, "dd/mm/yyyy"},             // the default entry
        {"yyyy-mm-dd", "", -1, "yyyy-mm-dd"},   // an entry
        {"dd.mm.yyyy", "", 1, "mm/dd/yyyy"},    // an entry picked over it
        {"yyyy-mm-dd", "d mmmm yyyy", -1, "d mmmm yyyy"}, // typed
        {"", "mm/dd/yyyy", -1, "mm/dd/yyyy"},   // typed as an entry reads
    };
    // Each case writes or removes DateFormat in the same store and opens a fresh dialog on it.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        if (*c.stored)
            Write(t.settings(), Keys::DateFormat, QString::fromUtf8(c.stored));
        else
            t.settings().removeKey(QLatin1String(Keys::General), QStringLiteral("DateFormat"));
        Write(t.settings(), Keys::TimeFormat, QStringLiteral("hh:nn:ss"));
        open();
        auto *date = qobject_cast<QComboBox *>(dialog->control("m_dateFormatCombo"));
        auto *time = qobject_cast<QComboBox *>(dialog->control("m_timeFormatCombo"));
        ASSERT_TRUE(date->isEditable());
        EXPECT_EQ(date->currentText(), *c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(time->currentText(), "hh:nn:ss");
        // The list always holds three entries, so a stored format of the user's own shows as edit
        // text with no entry added.
        EXPECT_EQ(date->count(), 3) << "the list keeps its entries";
        if (c.picked >= 0)
            date->setCurrentIndex(c.picked);
        if (*c.typed) {
            // selectAll makes the typed text replace what the box showed.
            date->lineEdit()->selectAll();
            QTest::keyClicks(date->lineEdit(), QString::fromUtf8(c.typed));
        }
        // lastUsedFormat joins date and time with a space, e.g. "dd.mm.yyyy hh:nn:ss" in the first
        // case.
        EXPECT_EQ(dialog->lastUsedFormat(), QString::fromUtf8(c.expected) + " hh:nn:ss");
        child<QPushButton>("m_okButton")->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Read(saved(), Keys::DateFormat), c.expected);
        EXPECT_EQ(Read(saved(), Keys::TimeFormat), "hh:nn:ss");
        EXPECT_EQ(date->count(), 3) << "a typed format is not added to the list";
    }
}

// A size or count limit of 0 reads "no limit" in its box, and the note under the pages says what 0 means.
TEST_F(SettingsDialogTest, ZeroLimitsReadNoLimit)
{
    // 500 stored shows with the " KB" suffix.
    Write(t.settings(), Keys::FileSize, 500);
    open();
    EXPECT_EQ(child<QLabel>("m_unlimitLabel")->text(), "0 means no limit");
    // Each limit box shows "no limit" at 0 instead of the number.
    for (const char *name : {"m_fileSizeSpin", "m_folderSizeSpin", "m_limitItemsSpin", "m_limitKBSpin", "m_olderThanDaysSpin"}) {
        auto *spin = qobject_cast<QSpinBox *>(dialog->control(QLatin1String(name)));
        ASSERT_NE(spin, nullptr) << name;
        EXPECT_EQ(spin->specialValueText(), "no limit") << name;
    }
    auto *fileSize = qobject_cast<QSpinBox *>(dialog->control("m_fileSizeSpin"));
    EXPECT_EQ(fileSize->text(), "500 KB");
    fileSize->setValue(0);
    EXPECT_EQ(fileSize->text(), "no limit");
    // The clipped text size box has no special text, since 0 there does not mean no limit.
    EXPECT_EQ(qobject_cast<QSpinBox *>(dialog->control("m_clippedTextSizeSpin"))->specialValueText(), "")
        << "a box whose 0 is no limit only";
}
