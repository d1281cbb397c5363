/*
 * Tests the settings dialog's logic without its widgets. It covers the control table, which maps
 * each control to a section, a key, a default and bounds. It also covers the OK step, which writes
 * controls, password, hot key and extensions, and the helpers for hot keys, the extension
 * checklist and the sound file. Expected rows are written out apart from SettingsControls, so any
 * change to the table shows up as a mismatch. FakeSecretStore stands in for the secret service so
 * passwords can be checked outside the settings file, and ApplySettingsOk tests use a fake startup
 * entry to see which steps ran and whether the dialog may close.
 */
#include "core/Errors.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "settings/ExtensionChecklist.h"
#include "settings/HotKeyBoxes.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsOk.h"
#include "settings/SoundFileChoice.h"

#include "support/FakeSecretStore.h"
#include "support/FakeStartupEntry.h"
#include "support/TestState.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The dialog's rows as the user sees them: control, section, key, the default shown for a missing key,
// and bounds (min == max == 0: none or not a spin box). Written out here on purpose, apart from the table
// the dialog is built from.
struct ExpectedRow
{
    // Object name of the dialog control, used to look the row up.
    const char *control;
    const char *section;
    const char *key;
    // What the control shows when its key is missing from the store.
    QVariant shownDefault;
    // Both zero means no bounds are checked for the row.
    int minimum = 0;
    int maximum = 0;
};
const char *G = "General Settings";
const char *E = "Email";
const std::vector<ExpectedRow> &expectedRows()
{
    // Built once on first use; order need not match the table, since rows are found by control
    // name.
    static const std::vector<ExpectedRow> rows = {
        {"m_textCheck", G, "CopyText", true},
        {"m_graphicsCheck", G, "CopyGraphics", true},
        {"m_graphicsStoreCombo", G, "GraphicsStore", 0},
        {"m_filesCheck", G, "CopyFiles", true},
        {"m_fileSizeSpin", G, "FileSize", 0, 0, 999999999},
        {"m_foldersCheck", G, "CopyFolders", true},
        {"m_folderSizeSpin", G, "FolderSize", 0, 0, 999999999},
        {"m_emailsCheck", G, "CopyEmails", true},
        {"m_urlsCheck", G, "CopyURLs", true},
        {"m_rtfCheck", G, "CopyRTF", true},
        {"m_htmlCheck", G, "CopyHTML", true},
        {"m_htmlStoreCombo", G, "HTMLStore", 0},
        {"m_clippedTextSizeSpin", G, "ClippedTextSize", 10, 6, 76},
        {"m_warnLimitSpin", G, "WarnLimit", 10},
        {"m_startMinimizeCheck", G, "StartMinimize", false},
        {"m_confirmExitCheck", G, "ConfirmExit", false},
        {"m_minimizeXCheck", G, "MinimizeX", false},
        {"m_fileVersionsSpin", G, "FileVersionsToKeep", 1, 1, 50},
        {"m_olderThanDaysSpin", G, "OlderThanDays", 0, 0, 999999999},
        {"m_playSoundCheck", G, "PlaySound", false},
        {"m_doubleClickCombo", G, "DoubleClickOption", 0},
        {"m_limitItemsSpin", G, "LimitItems", 0, 0, 999999999},
        {"m_limitKBSpin", G, "LimitKB", 0, 0, 999999999},
        {"m_zipCheck", G, "ZipFolder", false},
        {"m_nameEdit", E, "Name", QString()},
        {"m_emailEdit", E, "Email", QString()},
        {"m_passwordEdit", E, "Pass", QString()},
        {"m_serverEdit", E, "Server", QString()},
        {"m_portSpin", E, "Port", 25},
        {"m_sslCheck", E, "SSL", false},
        {"m_facebookWebHostEdit", "Facebook", "WebHost", QString()},
        {"m_facebookGraphHostEdit", "Facebook", "GraphHost", QString()},
        {"m_facebookAppIdEdit", "Facebook", "AppId", QString()},
        {"m_facebookAppSecretEdit", "Facebook", "AppSecret", QString()},
        {"m_lastUsedCheck", G, "LastUsed", true},
        {"m_lastUsedCountSpin", G, "LastUsedCount", 10, 1, 25},
        {"m_mostUsedCheck", G, "MostUsed", true},
        {"m_mostUsedCountSpin", G, "MostUsedCount", 10, 1, 25},
        {"m_favoritesCheck", G, "Favorites", true},
        {"m_showSidebarCheck", G, "ShowSidebar", false},
        {"m_clipboardCheck", G, "ClipboardAsSource", true},
        {"m_shellCheck", G, "ShellAsSource", false},
        {"m_dateFormatCombo", G, "DateFormat", QStringLiteral("dd/mm/yyyy")},
        {"m_timeFormatCombo", G, "TimeFormat", QStringLiteral("hh:nn")},
        {"m_checkVersionCheck", G, "CheckVersionStartup", false},
    };
    return rows;
}

// A value of the row's kind that differs from its default and lies within its bounds.
QVariant otherValue(const SettingsControl &control)
{
    switch (control.kind) {
    case ControlKind::Check: return !control.defaultValue.toBool();
    // A spin at its maximum wraps to its minimum, otherwise default plus one: a default of 10 with
    // bounds 6 to 76 gives 11.
    case ControlKind::Spin: return control.defaultValue.toInt() == control.maximum ? control.minimum : control.defaultValue.toInt() + 1;
    // The last index, which differs from a default of 0 whenever the combo has more than one item.
    case ControlKind::IndexCombo: return int(control.items.size()) - 1;
    case ControlKind::TextCombo: return control.items.last();
    case ControlKind::Line:
    case ControlKind::Password: return QStringLiteral("typed value");
    }
    return {};
}

SettingsDialogValues valuesShownFor(const SettingsStore &store)
{
    SettingsDialogValues values;
    values.controls = ReadControlValues(store);
    // "++" is a hot key with no modifiers and no key, the form an empty setting joins back to.
    values.hotKey = QStringLiteral("++");
    return values;
}
} // namespace

TEST(SettingsControlTable, EveryRowShowsItsDefaultForAMissingKeyWithItsBounds)
{
    // With equal counts and every expected row found by name, the table has no extra rows.
    ASSERT_EQ(SettingsControls().size(), expectedRows().size());
    // No keys at all, so every read falls back to the shown default.
    const SettingsStore empty;
    for (const ExpectedRow &row : expectedRows()) {
        SCOPED_TRACE(row.control);
        const SettingsControl *control = FindSettingsControl(QLatin1String(row.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->section, QLatin1String(row.section));
        EXPECT_EQ(control->key, QLatin1String(row.key));
        EXPECT_EQ(ReadControlValue(*control, empty), row.shownDefault);
        // Bounds are compared only for rows that give them.
        if (row.minimum != 0 || row.maximum != 0) {
            EXPECT_EQ(control->minimum, row.minimum);
            EXPECT_EQ(control->maximum, row.maximum);
        }
    }
}

TEST(SettingsControlTable, EveryRowShowsTheStoredValueAndOkWritesTheControlsValue)
{
    TestState t;
    FakeSecretStore secrets;
    t.state.secrets.setService(&secrets);
    for (const SettingsControl &control : SettingsControls()) {
        SCOPED_TRACE(control.name.toStdString());
        const QVariant other = otherValue(control);
        SettingsStore stored;
        WriteControlValue(control, other, stored);
        // Password rows skip this read-back; their value goes to the secret service, as checked
        // below.
        if (control.kind != ControlKind::Password) {
            EXPECT_EQ(ReadControlValue(control, stored), other) << "shown from the store";
        }

        // Each control starts from an empty store, so only its own value differs from what the
        // dialog shows.
        t.settings().clear();
        SettingsDialogValues values = valuesShownFor(t.settings());
        values.controls.insert(control.name, other);
        values.password = other.toString();
        // Only the password row marks the password edited, so other rows leave the secret service
        // alone.
        values.passwordEdited = control.kind == ControlKind::Password;
        WriteDialogSettings(t.state, values);
        if (control.kind == ControlKind::Password) {
            EXPECT_FALSE(t.settings().hasKey(control.section, control.key)) << "never in the store";
            // The secret is keyed by working folder, section and key joined with '|'.
            EXPECT_EQ(secrets.secrets.value(t.folders().working + "|Email|Pass"), other.toString());
        } else {
            EXPECT_EQ(ReadControlValue(control, t.settings()), other) << "written at OK";
        }
    }
}

TEST(SettingsControlTable, EnablingRulesNameTheirCheckBoxes)
{
    // Only the two size spins depend on a check box; every other control must have an empty
    // enabledBy.
    const std::map<QString, QString> expected = {{QStringLiteral("m_fileSizeSpin"), QStringLiteral("m_filesCheck")},
                                                 {QStringLiteral("m_folderSizeSpin"), QStringLiteral("m_foldersCheck")}};
    for (const SettingsControl &control : SettingsControls()) {
        const auto it = expected.find(control.name);
        EXPECT_EQ(control.enabledBy, it == expected.end() ? QString() : it->second) << control.name.toStdString();
    }
}

TEST(SettingsOk, WritesEmailFirstThenGeneralSettingsInItsOrderWithTheDialogsOwnValues)
{
    TestState t;
    FakeSecretStore secrets;
    t.state.secrets.setService(&secrets);
    // A fresh checklist gives the built-in extensions, so the extension keys are written with the
    // rest.
    SettingsDialogValues values = valuesShownFor(t.settings());
    ExtensionChecklist extensions;
    values.selectedExtensions = extensions.selectedExtensionsValue();
    values.extensionsList = extensions.extensionsListValue();
    values.workingFolders = QStringLiteral("\"/x/data/\"");
    values.passwordEdited = true;
    values.password = QStringLiteral("pw");
    WriteDialogSettings(t.state, values);

    // Keys in file order from key=value lines; section headers have no '=' and are left out.
    QStringList written;
    for (const QString &line : t.settings().toLines())
        if (line.contains(QLatin1Char('=')))
            written << line.section(QLatin1Char('='), 0, 0);
    QStringList expected;
    // Pass is left out: the edited password goes to the secret service, never the file.
    for (const OkKey &key : OkWriteOrder())
        if (key.key != QLatin1String("Pass"))
            expected << key.key;
    EXPECT_EQ(written, expected);
    // 5 e-mail keys besides the password, 4 for the sharing service and 39 general ones, 48 in
    // all.
    EXPECT_EQ(expected.size(), 5 + 4 + 39); // e-mail, the sharing service, general
    EXPECT_EQ(Read(t.settings(), Keys::HotKey), "++");
    EXPECT_EQ(Read(t.settings(), Keys::WorkingFolders), "\"/x/data/\"");
    // The file starts with the Email section, so e-mail keys are written before the others.
    EXPECT_EQ(t.settings().toLines().first(), "[Email]");
}

TEST(HotKeyBoxesTest, SplitsAndJoinsTheSetting)
{
    // Stored value, the two modifier boxes and key box it splits into, and the value joining them
    // gives back.
    struct Case { const char *value; const char *m1, *m2, *key; const char *joined; };
    // Parts are split at the first two '+' signs; a part that is not one of the box entries shows
    // empty, so joining drops it, as with ctrl or F13.
    const Case cases[] = {
        {"CTRL+ALT+V", "CTRL", "ALT", "V", "CTRL+ALT+V"},
        {"+SHIFT+F5", "", "SHIFT", "F5", "+SHIFT+F5"},
        {"++", "", "", "", "++"},
        {"", "", "", "", "++"},
        {"ctrl+ALT+v", "", "ALT", "", "+ALT+"},       // entries are matched exactly
        {"CTRL+ALT+F13", "CTRL", "ALT", "", "CTRL+ALT+"},
        {"CTRL+ALT+V+X", "CTRL", "ALT", "", "CTRL+ALT+"}, // the rest after the second "+" is the key
        {"SUPER+ALT+V", "SUPER", "ALT", "V", "SUPER+ALT+V"},
        {"+SUPER+F12", "", "SUPER", "F12", "+SUPER+F12"},
        {"WIN+SUPER+V", "", "SUPER", "V", "+SUPER+V"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const HotKeyBoxes boxes = HotKeyBoxes::fromSetting(QLatin1String(c.value));
        EXPECT_EQ(boxes.modifier1, QLatin1String(c.m1));
        EXPECT_EQ(boxes.modifier2, QLatin1String(c.m2));
        EXPECT_EQ(boxes.key, QLatin1String(c.key));
        EXPECT_EQ(boxes.toSetting(), QLatin1String(c.joined));
    }
    // 48 key entries and five modifier entries, the first empty for no modifier.
    EXPECT_EQ(HotKeyBoxes::keyEntries().size(), 48);
    EXPECT_EQ(HotKeyBoxes::modifierEntries(), QStringList({"", "CTRL", "ALT", "SHIFT", "SUPER"}));
}

TEST(HotKeyBoxesTest, EqualModifiersClearTheSecondAndNoModifierClearsTheKey)
{
    // Equal modifiers: modifierChanged clears the second, giving "ALT++V".
    HotKeyBoxes boxes{QStringLiteral("ALT"), QStringLiteral("ALT"), QStringLiteral("V")};
    boxes.modifierChanged();
    EXPECT_EQ(boxes.toSetting(), "ALT++V");

    // A lone second modifier stays in its box rather than moving to the first.
    boxes = {QString(), QStringLiteral("CTRL"), QStringLiteral("V")};
    boxes.modifierChanged();
    EXPECT_EQ(boxes.toSetting(), "+CTRL+V") << "one modifier is enough";

    // With both modifiers empty the key is cleared too, giving the empty form "++".
    boxes = {QString(), QString(), QStringLiteral("V")};
    boxes.modifierChanged();
    EXPECT_EQ(boxes.toSetting(), "++");

    boxes = {QString(), QString(), QStringLiteral("K")};
    boxes.keyChanged();
    EXPECT_EQ(boxes.key, QString()) << "a key without modifier is not kept";
}

TEST(ExtensionChecklistTest, BuiltInListAllCheckedGivesTheFullSelection)
{
    ExtensionChecklist list;
    // An empty stored list loads the 41 built-in extensions, all checked, whatever the selection
    // says.
    list.load(QString(), QStringLiteral(";2:.c"));
    EXPECT_EQ(list.count(), 41);
    // Selection format: a leading ';', then each checked entry as its length, a colon and the
    // entry, e.g. "2:.c" for ".c".
    EXPECT_EQ(list.selectedExtensionsValue(),
              ";4:.3ds4:.asm4:.asp5:.aspx4:.bas4:.bmp2:.c4:.cls4:.cpp4:.css4:.dfm4:.doc5:.docx4:.dwf4:.dwg4:.dwt4:.dxf4:"
              ".frm4:.gif4:.htm5:.html4:.ini5:.jpeg4:.jpg3:.js4:.jsp4:.pas4:.php3:.pl4:.png4:.ppt5:.pptx3:.py3:.rb5:"
              ".shtm6:.shtml4:.txt4:.wmf4:.xls5:.xlsx4:.xml")
        << "an empty list keeps the built-in entries and ignores the selection";
    EXPECT_EQ(list.extensionsListValue(), ExtensionChecklist::builtInExtensions().join(QLatin1Char(',')));

    for (int i = 0; i < list.count(); ++i)
        list.setChecked(i, list.entry(i) == ".c" || list.entry(i) == ".txt");
    EXPECT_EQ(list.selectedExtensionsValue(), ";2:.c4:.txt");
    // With nothing checked the value is empty, not a lone ';'.
    list.setAllChecked(false);
    EXPECT_EQ(list.selectedExtensionsValue(), "");
}

TEST(ExtensionChecklistTest, StoredListAndSelectionRoundTrip)
{
    ExtensionChecklist list;
    // Comma text: quoted entries keep blanks, commas and quotes; bare blanks separate.
    list.load(QStringLiteral(".txt,\".my file\",\".a,b\",\".q\"\"x\" .md"), QStringLiteral(";8:.my file4:.a,b"));
    ASSERT_EQ(list.count(), 5);
    QStringList entries, checked;
    for (int i = 0; i < list.count(); ++i) {
        entries << list.entry(i);
        if (list.isChecked(i))
            checked << list.entry(i);
    }
    // Entries are kept sorted, so indexes follow sorted order, not stored order.
    EXPECT_EQ(entries, QStringList({".a,b", ".md", ".my file", ".q\"x", ".txt"})) << "sorted";
    EXPECT_EQ(checked, QStringList({".a,b", ".my file"}));
    // Written back, entries with blanks, commas or quotes are quoted and inner quotes doubled; the
    // rest stay bare.
    EXPECT_EQ(list.extensionsListValue(), "\".a,b\",.md,\".my file\",\".q\"\"x\",.txt");
    EXPECT_EQ(list.selectedExtensionsValue(), ";4:.a,b8:.my file");

    // An empty selection with a stored list leaves every entry unchecked; a damaged one checks what it can.
    list.load(QStringLiteral(".b,.a"), QString());
    EXPECT_FALSE(list.isChecked(0) || list.isChecked(1));
    // The length 99 runs past the text, so .b cannot be read; .a before it is still checked.
    list.load(QStringLiteral(".b,.a"), QStringLiteral(";2:.a99:.b"));
    EXPECT_TRUE(list.isChecked(0));
    EXPECT_FALSE(list.isChecked(1));
}

TEST(ExtensionChecklistTest, AddingTypedExtensions)
{
    ExtensionChecklist list;
    list.load(QStringLiteral(".doc"), QString());
    // Typed text is lowercased and given a leading dot, then inserted in sorted place and checked.
    EXPECT_TRUE(list.add(QStringLiteral("TXT")));
    EXPECT_EQ(list.entry(1), ".txt");
    EXPECT_TRUE(list.isChecked(1));
    // Lowercased first, so .TXT matches the .txt already listed and nothing is added.
    EXPECT_FALSE(list.add(QStringLiteral(".TXT"))) << "listed already";
    EXPECT_FALSE(list.add(QString()));
    EXPECT_EQ(list.count(), 2);
    // .abc sorts before .doc and takes index 0.
    EXPECT_TRUE(list.add(QStringLiteral(".Abc")));
    EXPECT_EQ(list.entry(0), ".abc");
}

class SoundFileTest : public ::testing::Test
{
protected:
    TestState t;
    QTemporaryDir elsewhere;
    // Paths in the settings folder, where chosen sounds are kept.
    QString settingsFile(const QString &name) const { return t.folders().settings + name; }
};

TEST_F(SoundFileTest, OkRules)
{
    t.writeFile(settingsFile("beep.mp3"), "old");
    t.writeFile(settingsFile("sub/keep.wav"), "sub");
    const QString ding = t.writeFile(elsewhere.filePath("ding.wav"), "ding");
    Write(t.settings(), Keys::SoundFile, QStringLiteral("beep.mp3"));
    Write(t.settings(), Keys::PlaySound, true);

    // A file picked from elsewhere is copied into the settings folder, its bare name stored, the
    // other sound beside it removed; PlaySound stays on.
    SoundFileChoice::ApplyAtOk(ding, t.folders().settings, t.settings());
    EXPECT_EQ(Read(t.settings(), Keys::SoundFile), "ding.wav");
    EXPECT_TRUE(QFile::exists(settingsFile("ding.wav")));
    EXPECT_FALSE(QFile::exists(settingsFile("beep.mp3"))) << "older sounds beside it go";
    EXPECT_TRUE(QFile::exists(settingsFile("sub/keep.wav"))) << "subfolders are left alone";
    EXPECT_TRUE(Read(t.settings(), Keys::PlaySound));

    // A bare name present: nothing changes.
    SoundFileChoice::ApplyAtOk(QStringLiteral("ding.wav"), t.folders().settings, t.settings());
    // A bare name present in the settings folder is kept as it is.
    EXPECT_EQ(Read(t.settings(), Keys::SoundFile), "ding.wav");

    // A file picked from the settings folder itself survives the clean-up.
    t.writeFile(settingsFile("other.mp3"), "x");
    // Picking the copy already in the settings folder keeps it while other.mp3 is removed.
    SoundFileChoice::ApplyAtOk(settingsFile("ding.wav"), t.folders().settings, t.settings());
    EXPECT_TRUE(QFile::exists(settingsFile("ding.wav")));
    EXPECT_FALSE(QFile::exists(settingsFile("other.mp3")));
    EXPECT_EQ(Read(t.settings(), Keys::SoundFile), "ding.wav");

    // Empty box, a missing path, a bare name that is not there: no sound.
    for (const QString &box : {QString(), elsewhere.filePath("gone.wav"), QStringLiteral("gone.wav")}) {
        Write(t.settings(), Keys::SoundFile, QStringLiteral("ding.wav"));
        Write(t.settings(), Keys::PlaySound, true);
        // Each of these clears SoundFile and turns PlaySound off.
        SoundFileChoice::ApplyAtOk(box, t.folders().settings, t.settings());
        EXPECT_EQ(Read(t.settings(), Keys::SoundFile), "") << box.toStdString();
        EXPECT_FALSE(Read(t.settings(), Keys::PlaySound)) << box.toStdString();
    }
}

TEST_F(SoundFileTest, OpeningWithAVanishedFileShowsNoSound)
{
    Write(t.settings(), Keys::SoundFile, QStringLiteral("ding.wav"));
    Write(t.settings(), Keys::PlaySound, true);
    // SoundFile names a file absent from the settings folder, so the box is empty and sound is
    // neither on nor playable.
    SoundFileChoice::Shown shown = SoundFileChoice::AtOpen(t.settings(), t.folders().settings);
    EXPECT_EQ(shown.box, "");
    EXPECT_FALSE(shown.playSound);
    EXPECT_FALSE(shown.canPlay);
    t.writeFile(settingsFile("ding.wav"), "x");
    shown = SoundFileChoice::AtOpen(t.settings(), t.folders().settings);
    EXPECT_EQ(shown.box, "ding.wav");
    EXPECT_TRUE(shown.playSound && shown.canPlay);
    // A bare name resolves into the settings folder; an absolute path is used as it is.
    EXPECT_EQ(SoundFileChoice::FileToPlay("ding.wav", t.folders().settings), settingsFile("ding.wav"));
    EXPECT_EQ(SoundFileChoice::FileToPlay("/a/b.wav", t.folders().settings), "/a/b.wav");
}

class SettingsOkTest : public ::testing::Test
{
protected:
    TestState t;
    FakeSecretStore secrets;
    FakeStartupEntry startup;
    SettingsOkServices services;
    QTemporaryDir elsewhere;

    void SetUp() override
    {
        t.state.secrets.setService(&secrets);
        services.startupEntry = &startup;
        // The fake startup entry records this path, so checks can see what OK registered.
        services.executablePath = QStringLiteral("/opt/hoardly/hoardly");
    }
    // Reads the settings file back from disk, so checks see what OK saved rather than the store in
    // memory.
    SettingsStore saved() const
    {
        SettingsStore store;
        LoadSettings(store, t.folders().settings);
        return store;
    }
};

TEST_F(SettingsOkTest, ASuccessfulOkSavesSetsTheLogInEntryAndCloses)
{
    SettingsDialogValues values = valuesShownFor(t.settings());
    values.controls.insert(QStringLiteral("m_limitItemsSpin"), 77);
    values.startAtLogin = true;
    bool zipped = false;
    const SettingsOkResult result = ApplySettingsOk(t.state, values, services, &zipped);
    EXPECT_TRUE(result.close);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(Read(saved(), Keys::LimitItems), 77);
    EXPECT_EQ(startup.program, "/opt/hoardly/hoardly");
    // Back to zero: every busy state entered during OK was left.
    EXPECT_EQ(t.prompts.busyDepth, 0);

    // Unchecked: removed, at every OK.
    values.startAtLogin = false;
    ApplySettingsOk(t.state, values, services, &zipped);
    ApplySettingsOk(t.state, values, services, &zipped);
    // Unchecked, the log-in entry is disabled at every OK, not only when the box changes.
    EXPECT_EQ(startup.calls, QStringList({"enable /opt/hoardly/hoardly", "disable", "disable"}));
}

TEST_F(SettingsOkTest, AFailingStepStillSavesAndKeepsTheDialogOpen)
{
    // The sound file cannot be copied in: a folder of that name is in the way.
    const QString ding = t.writeFile(elsewhere.filePath("ding.wav"), "ding");
    // A folder named ding.wav in the settings folder blocks copying the sound in.
    QDir().mkpath(t.folders().settings + "ding.wav/inner");
    SettingsDialogValues values = valuesShownFor(t.settings());
    values.controls.insert(QStringLiteral("m_limitItemsSpin"), 55);
    values.controls.insert(QStringLiteral("m_zipCheck"), true);
    values.soundBox = ding;
    values.startAtLogin = true;
    std::vector<bool> conversions;
    // Records the zip flag of each conversion request.
    services.convertStoredCopies = [&](bool zip) { conversions.push_back(zip); };
    bool zipped = false;

    const SettingsOkResult result = ApplySettingsOk(t.state, values, services, &zipped);
    EXPECT_FALSE(result.close);
    EXPECT_NE(result.error, "");
    EXPECT_EQ(Read(saved(), Keys::LimitItems), 55) << "saved all the same";
    EXPECT_TRUE(startup.calls.isEmpty()) << "the steps after the failing one do not run";
    EXPECT_EQ(conversions, std::vector<bool>{true}) << "the zip comparison still runs";
    EXPECT_TRUE(zipped);
}

TEST_F(SettingsOkTest, ALogInEntryFailureIsReportedButDoesNotKeepTheDialogOpen)
{
    // A failing startup entry fills startupError but still lets the dialog close.
    startup.failure = QStringLiteral("Failed. Check that Hoardly may write to \"/x\"");
    SettingsDialogValues values = valuesShownFor(t.settings());
    values.startAtLogin = true;
    const SettingsOkResult result = ApplySettingsOk(t.state, values, services, nullptr);
    EXPECT_TRUE(result.close);
    EXPECT_EQ(result.startupError, startup.failure);
}

TEST_F(SettingsOkTest, AFailedSaveKeepsTheDialogOpen)
{
    // The settings file's place is taken by a folder.
    QDir().mkpath(SettingsFilePath(t.folders().settings) + "/inner");
    // A folder sits at the settings file's path, so saving fails, close is false and error is set.
    const SettingsOkResult result = ApplySettingsOk(t.state, valuesShownFor(t.settings()), services, nullptr);
    EXPECT_FALSE(result.close);
    EXPECT_NE(result.error, "");
}

TEST_F(SettingsOkTest, ThePasswordGoesToTheSecretServiceOrStaysForTheRun)
{
    SettingsDialogValues values = valuesShownFor(t.settings());
    values.password = QStringLiteral("s3cret");
    values.passwordEdited = true;
    // An older password in the store must be gone from the saved file once the new one goes to the
    // service.
    Write(t.settings(), Keys::Pass, QStringLiteral("old in file"));
    ApplySettingsOk(t.state, values, services, nullptr);
    EXPECT_FALSE(saved().hasKey("Email", "Pass"));
    EXPECT_EQ(t.state.secrets.read(t.folders().working, Keys::Pass), "s3cret");

    // Without a service: kept in memory, said so, still not in the file.
    secrets.available = false;
    values.password = QStringLiteral("typed offline");
    // With the service unavailable the password is held in memory and secretError carries the
    // service's message, yet the dialog closes.
    const SettingsOkResult result = ApplySettingsOk(t.state, values, services, nullptr);
    EXPECT_TRUE(result.close);
    EXPECT_EQ(result.secretError, "no service");
    EXPECT_FALSE(saved().hasKey("Email", "Pass"));
    QString unavailable;
    EXPECT_EQ(t.state.secrets.read(t.folders().working, Keys::Pass, &unavailable), "typed offline");
    EXPECT_EQ(unavailable, "no service");

    // An untouched password box changes nothing.
    secrets.available = true;
    secrets.calls.clear();
    // With passwordEdited false the service is not called at all.
    values.passwordEdited = false;
    ApplySettingsOk(t.state, values, services, nullptr);
    EXPECT_TRUE(secrets.calls.isEmpty());
}

TEST(SecretSettingsTest, APasswordInTheStoreMovesIntoTheServiceKeyedByWorkingFolder)
{
    FakeSecretStore service;
    SecretSettings secrets;
    secrets.setService(&service);
    SettingsStore store;
    Write(store, Keys::Name, QStringLiteral("me"));
    Write(store, Keys::Pass, QStringLiteral("from file"));
    // Returns the number of values moved: the password moves, other e-mail keys stay in the store.
    EXPECT_EQ(secrets.moveFromStore(store, "/work/a/"), 1);
    EXPECT_FALSE(store.hasKey("Email", "Pass"));
    EXPECT_TRUE(store.hasKey("Email", "Name"));
    EXPECT_EQ(service.secrets.value("/work/a/|Email|Pass"), "from file");
    // The working folder is part of the key, so another folder reads nothing.
    EXPECT_EQ(secrets.read("/work/b/", Keys::Pass), "") << "another working folder has its own";

    // Without a service the value stays in the store, so nothing is lost.
    service.available = false;
    Write(store, Keys::Pass, QStringLiteral("again"));
    // Without a service nothing moves and the count is 0.
    EXPECT_EQ(secrets.moveFromStore(store, "/work/a/"), 0);
    EXPECT_EQ(Read(store, Keys::Pass), "again");
}
