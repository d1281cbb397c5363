/*
 * Checks the language picker against the temporary settings folder from TestState. Entries offers
 * the built-in English first and then the .clf files lying directly in that folder, ChosenIndex
 * maps a stored name to a row of that list, and Choose records the pick both in the live settings
 * and in the settings file on disk. The fixture writes language files that translate one string,
 * so Translate shows whether a file took effect. It also reads the saved file back on its own,
 * apart from the live settings, to prove each choice was persisted.
 */
#include "TestState.h"

#include "core/files/AtomicFile.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "settings/LanguageChoice.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
class LanguageChoiceTest : public ::testing::Test
{
protected:
    // Writes <name>.clf straight into the settings folder. The default body is the smallest file
    // that translates one string, so a later Translate of "Settings" tells whether the file was
    // loaded.
    void addLanguage(const QString &name, const QByteArray &bytes = "[Strings]\nSettings=Einstellungen\n")
    {
        WriteFileAtomically(t.folders().settings + name + QStringLiteral(".clf"), bytes);
    }
    // Reads from the live settings held by the test state, which can differ from what was written
    // to disk.
    QString language() { return Read(t.settings(), Keys::Language); }
    // What the settings file on disk says.
    QString savedLanguage()
    {
        // A fresh store loaded from the folder sees only what Choose wrote to disk, never the
        // in-memory settings.
        SettingsStore saved;
        LoadSettings(saved, t.folders().settings);
        return Read(saved, Keys::Language);
    }

    TestState t;
};
} // namespace

TEST_F(LanguageChoiceTest, EntriesAreEnglishThenTheLanguageFiles)
{
    // With no language files the list holds the built-in English alone.
    EXPECT_EQ(LanguageChoice::Entries(t.folders().settings), QStringList{QStringLiteral("English")});
    addLanguage(QStringLiteral("German"));
    addLanguage(QStringLiteral("French"));
    addLanguage(QStringLiteral("english")); // "English" is built in
    t.writeFile(t.folders().settings + QStringLiteral("notes.txt"), "x");
    t.writeFile(t.folders().settings + QStringLiteral("Sub/Italian.clf"), "[Strings]\nA=B\n");
    ASSERT_TRUE(QDir().mkpath(t.folders().settings + QStringLiteral("Folder.clf")));
    // The text file, the .clf in a subfolder and the folder named Folder.clf are all ignored, and
    // english.clf is not listed a second time. The files follow English in alphabetical order,
    // French before German.
    const QStringList entries = LanguageChoice::Entries(t.folders().settings);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German")}));

    const struct
    {
        QString language;
        int index;
    } cases[] = {{QStringLiteral("English"), 0}, {QStringLiteral("german"), 2}, {QStringLiteral("French"), 1},
                 {QStringLiteral("Klingon"), 0}, {QString(), 0}};
    // Matching ignores case, so "german" gives row 2, and an unknown or empty name falls back to
    // row 0, English.
    for (const auto &c : cases)
        EXPECT_EQ(LanguageChoice::ChosenIndex(entries, c.language), c.index) << c.language.toStdString();
}

TEST_F(LanguageChoiceTest, ChoosingAFileTranslatesAndBackToEnglishAsksForARestart)
{
    addLanguage(QStringLiteral("German"));
    // Surrounding spaces are trimmed before the lookup, and switching to a file applies at once
    // without posting any status text.
    EXPECT_EQ(LanguageChoice::Choose(t.state, QStringLiteral(" German ")), LanguageChoice::Outcome::Applied);
    EXPECT_EQ(language(), QStringLiteral("German"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("German"));
    EXPECT_EQ(Translate(t.state, QStringLiteral("Settings")), QStringLiteral("Einstellungen"));
    EXPECT_TRUE(t.prompts.statusTexts.isEmpty());

    // Going back to English saves English in memory and on disk, yet returns Restart and posts a
    // single hint.
    EXPECT_EQ(LanguageChoice::Choose(t.state, QStringLiteral("English")), LanguageChoice::Outcome::Restart);
    EXPECT_EQ(language(), QStringLiteral("English"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("English"));
    // The hint is in English: the lookup follows the new choice at once.
    EXPECT_EQ(t.prompts.statusTexts, QStringList{QStringLiteral("Please restart Hoardly to switch back to English")});
    EXPECT_EQ(Translate(t.state, QStringLiteral("Settings")), QStringLiteral("Settings"));

    // English again while English is in use: nothing to say.
    EXPECT_EQ(LanguageChoice::Choose(t.state, QStringLiteral("English")), LanguageChoice::Outcome::Nothing);
    // Blank input counts as English, and neither call adds a hint, so exactly one hint has been
    // posted.
    EXPECT_EQ(LanguageChoice::Choose(t.state, QStringLiteral("   ")), LanguageChoice::Outcome::Nothing);
    EXPECT_EQ(t.prompts.statusTexts.size(), 1);
}

TEST_F(LanguageChoiceTest, AVanishedOrForeignNameGoesBackToEnglish)
{
    addLanguage(QStringLiteral("German"));
    // ASSERT rather than EXPECT, because the loop below only means something if German was in use
    // first.
    ASSERT_EQ(LanguageChoice::Choose(t.state, QStringLiteral("German")), LanguageChoice::Outcome::Applied);
    QFile::remove(t.folders().settings + QStringLiteral("German.clf"));
    // A name whose file was just removed, one with a parent-folder step and one pointing into a
    // subfolder are each treated as a missing file.
    for (const QString &name : {QStringLiteral("German"), QStringLiteral("../German"), QStringLiteral("Sub/Italian")}) {
        // Cleared each round, so every name must post its own single message.
        t.prompts.statusTexts.clear();
        EXPECT_EQ(LanguageChoice::Choose(t.state, name), LanguageChoice::Outcome::FileMissing) << name.toStdString();
        EXPECT_EQ(language(), QStringLiteral("English"));
        EXPECT_EQ(t.prompts.statusTexts, QStringList{QStringLiteral("Translation file does not exist, switching back to English")});
    }
    // The fallback to English reaches the file on disk too, not only the live settings.
    EXPECT_EQ(savedLanguage(), QStringLiteral("English"));
}
