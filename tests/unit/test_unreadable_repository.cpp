// A repository file that exists but cannot be read (no rights, an I/O error) is never replaced: the
// program asks what to do, and until the file can be read or the user starts a new repository nothing
// is captured and nothing writes the file.
#include "FakeClipboard.h"
#include "TestState.h"

#include "app/FileDrops.h"
#include "settings/LoadSettingsAndItems.h"
#include "capture/ClipboardWatcher.h"
#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/repository/Repository.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
using Button = IPrompts::Button;

class UnreadableRepositoryTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    ClipboardWatcher watcher{t.state, nullptr};

    void SetUp() override
    {
        t.state.clipboard = &clip;
        watcher.wait = [](int) {};
        AttachRepositoryHooks(t.state);
        // Settings that a start over an unreadable repository must not touch.
        Write(t.settings(), Keys::FixedContent, false);
        SaveSettings(t.folders().settings, t.settings());
        t.writeFile(iconsFile(), "icons of the items in the unreadable file");
    }
    QString repository() const { return RepositoryFilePath(t.folders().settings); }
    QString iconsFile() const { return t.folders().settings + QStringLiteral("Icons.stm"); }
    // Stands for a file that cannot be read, also for root: a folder in the file's place, with content
    // that shows whether anything replaced it.
    void makeUnreadable() { t.writeFile(repository() + QStringLiteral("/marker"), "unchanged"); }
    bool stillUnreadable() const { return QFileInfo(repository() + QStringLiteral("/marker")).isFile(); }
    void writeReadableRepository(int items)
    {
        ItemTable table;
        for (int i = 0; i < items; ++i) {
            ItemRecord item;
            item.values[fTheContent] = QStringLiteral("stored %1\r\n").arg(i);
            table.appendItem(std::move(item));
        }
        WriteFileAtomically(repository(), Scrambled(EncodeItemPacket(table)));
    }
    void captureText(const QByteArray &text)
    {
        clip.setText(text);
        watcher.handleClipboardChange();
    }
};
}

TEST_F(UnreadableRepositoryTest, GoingOnWithoutItStoresNothingAndWritesNothing)
{
    makeUnreadable();
    t.prompts.answers = {Button::Cancel};
    EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));

    ASSERT_EQ(t.prompts.questions.size(), 1);
    EXPECT_TRUE(t.prompts.questions[0].contains(repository())) << t.prompts.questions[0].toStdString();
    EXPECT_FALSE(RepositoryWritable(t.state));
    EXPECT_EQ(t.table().storedCount(), 0);

    // Captures are refused with a reason; nothing reaches the table, the working folder or the file.
    captureText("copied while the repository cannot be read");
    const QString source = t.writeFile(t.folders().program + QStringLiteral("outside/dropped.txt"), "x");
    EXPECT_FALSE(StoreDroppedFiles(t.state, {source}));
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(t.folders().working + QStringLiteral("dropped.txt")));
    ASSERT_FALSE(t.prompts.statusTexts.isEmpty());
    EXPECT_EQ(t.prompts.statusTexts.last(), RepositoryUnavailableText(t.state));
    EXPECT_EQ(t.prompts.statusTexts.count(RepositoryUnavailableText(t.state)), 2);

    // Nothing else may write the file either, and nothing built on the lost items was rebuilt or converted.
    EXPECT_THROW(SaveRepository(t.state), IoError);
    EXPECT_TRUE(stillUnreadable());
    EXPECT_EQ(ReadWholeFile(iconsFile()), QByteArray("icons of the items in the unreadable file"));
    SettingsStore onDisk;
    LoadSettings(onDisk, t.folders().settings);
    EXPECT_FALSE(Read(onDisk, Keys::FixedContent));
    EXPECT_EQ(t.state.itemIcons.size(), 7) << "the kind icons are there for the views";
}

TEST_F(UnreadableRepositoryTest, UnansweredQuestionNeverRetriesForever)
{
    // A tool without a window answers with the first button: that must be the safe choice.
    makeUnreadable();
    SilentPrompts silent;
    t.state.prompts = &silent;
    EXPECT_NO_THROW(LoadRepository(t.state));
    EXPECT_FALSE(RepositoryWritable(t.state));
    EXPECT_TRUE(stillUnreadable());
}

TEST_F(UnreadableRepositoryTest, TryingAgainLoadsTheFileOnceItCanBeRead)
{
    makeUnreadable();
    t.prompts.answers = {Button::Yes, Button::Yes};
    int asked = 0;
    t.prompts.onQuestion = [&](const QString &) {
        // The user fixes the rights after the second question, then tries again.
        if (++asked == 2) {
            QDir(repository()).removeRecursively();
            writeReadableRepository(3);
        }
    };
    EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
    EXPECT_EQ(t.prompts.questions.size(), 2);
    EXPECT_TRUE(RepositoryWritable(t.state));
    EXPECT_EQ(t.table().storedCount(), 3);

    captureText("new");
    EXPECT_EQ(t.table().storedCount(), 4);
    EXPECT_EQ(ReadRepositoryFile(repository()).records.size(), 4u);
}

TEST_F(UnreadableRepositoryTest, StartingANewRepositoryKeepsTheOldFileAside)
{
    makeUnreadable();
    t.prompts.answers = {Button::No};
    EXPECT_NO_THROW(LoadSettingsAndItems(t.state, true));
    const QString aside = t.folders().settings + QStringLiteral("ClipboardContainer.unreadable-20261213-101500.stm");
    EXPECT_TRUE(QFileInfo(aside + QStringLiteral("/marker")).isFile());
    EXPECT_FALSE(QFileInfo::exists(repository()));
    EXPECT_TRUE(RepositoryWritable(t.state));
    ASSERT_FALSE(t.prompts.messages.isEmpty());
    EXPECT_TRUE(t.prompts.messages[0].contains(aside)) << t.prompts.messages[0].toStdString();

    captureText("first of the new repository");
    EXPECT_EQ(ReadRepositoryFile(repository()).records.size(), 1u);
    EXPECT_TRUE(QFileInfo(aside + QStringLiteral("/marker")).isFile());
}

TEST_F(UnreadableRepositoryTest, AReadableFileLaterInTheRunOpensTheTableAgain)
{
    // The state belongs to the repository loaded last: a working-folder switch or a reload starts afresh.
    makeUnreadable();
    t.prompts.answers = {Button::Cancel};
    LoadRepository(t.state);
    ASSERT_FALSE(RepositoryWritable(t.state));
    QDir(repository()).removeRecursively();
    writeReadableRepository(2);
    LoadRepository(t.state);
    EXPECT_TRUE(RepositoryWritable(t.state));
    EXPECT_EQ(t.table().storedCount(), 2);
}
