/*
 * Tests storing files and folders as items through StoreFileOrFolder and StoreDroppedPaths:
 * numbered names when names clash, versions kept in the versions folder, zipped copies, size
 * warnings and hard limits, refusal of the program's own folders and copies, cleanup after failed
 * copies or saves, control characters in names and paths that lead into the program's data. The
 * fixture takes folders, record table, settings and scripted prompt answers from TestState, writes
 * sources below src in the program folder, and reads the captured record through current().
 * Table-driven tests swap in the folders of a fresh TestState for each case and swap them back at
 * its end.
 */
#include "FileSizeLimit.h"
#include "TestState.h"

#include "capture/FileItems.h"
#include "capture/ItemIcons.h"
#include "core/storedcopies/ZipExtract.h"
#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "quickaccess/QuickAccessListsWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
using B = IPrompts::Button;

class FileItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Icons are reset and the entry count is then set to 7; the kind check in the first test
        // accepts 1 or any value from 7 up.
        ResetItemIcons(t.state);
        t.state.itemIcons.entryCount = 7;
        src = t.folders().program + QStringLiteral("src/");
    }
    QString file(const QString &relative, const QByteArray &bytes = "data")
    {
        return t.writeFile(src + relative, bytes);
    }
    // A sparse file of exactly kb KB.
    QString sizedFile(const QString &relative, qint64 kb)
    {
        // Written empty first so the parent folders exist, then resized to kb × 1024 bytes.
        const QString path = file(relative, QByteArray());
        QFile f(path);
        f.resize(kb * 1024);
        return path;
    }
    QString working(const QString &name) const { return t.folders().working + name; }
    QString versions(const QString &name) const { return t.folders().versions + name; }
    QStringList versionNames()
    {
        return QDir(t.folders().versions).entryList(QDir::Files, QDir::Name);
    }
    // The captured record's fields the tests compare, filled by current().
    struct Fields
    {
        QString caption, content, copiedFrom;
        int kind;
        double size;
    };
    Fields current()
    {
        const RecordFields tb = t.captured();
        return {tb.text(fCaption), tb.text(fTheContent), tb.text(fCopiedFrom), tb.integer(fContentType),
                tb.number(fItemSize)};
    }
    TestState t;
    QString src;
};
}

TEST_F(FileItems, SameNameFromOtherFoldersGetsNumberedNames)
{
    const struct
    {
        const char *folder;
        const char *stored;
    } cases[] = {{"Docs", "a.txt"}, {"Other", "a1.txt"}, {"Third", "a2.txt"}, {"Other", "a3.txt"}};
    // Docs keeps the plain name; Other and Third get a1 and a2; storing Other/a.txt a second time
    // gives a new item a3.txt, so four items in all.
    for (const auto &c : cases) {
        const QString folder = src + QString::fromLatin1(c.folder) + QLatin1Char('/');
        const QString path = file(QString::fromLatin1(c.folder) + QStringLiteral("/a.txt"), QByteArray(2048, 'a'));
        ASSERT_TRUE(StoreFileOrFolder(t.state, path)) << c.stored;
        const Fields f = current();
        EXPECT_EQ(f.caption, QString::fromLatin1(c.stored));
        // The content path is the source folder plus the stored numbered name, while copiedFrom is
        // the folder alone.
        EXPECT_EQ(f.content, folder + QString::fromLatin1(c.stored));
        EXPECT_EQ(f.copiedFrom, folder);
        // 2048 bytes make a size of 2 KB.
        EXPECT_EQ(f.size, 2.0);
        EXPECT_TRUE(f.kind == 1 || f.kind >= 7);
        EXPECT_EQ(ReadWholeFile(working(QString::fromLatin1(c.stored))), QByteArray(2048, 'a'));
    }
    EXPECT_EQ(t.table().storedCount(), 4);
    // A folder's numbered name has no extension part.
    QDir().mkpath(src + QStringLiteral("x/Photos.old"));
    QDir().mkpath(src + QStringLiteral("y/Photos.old"));
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("x/Photos.old")));
    // The trailing slash names the same folder; its numbered name puts the 1 after the whole name,
    // and kind 2 marks a folder.
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("y/Photos.old/")));
    EXPECT_EQ(current().caption, QStringLiteral("Photos.old1"));
    EXPECT_EQ(current().kind, 2);
    EXPECT_EQ(current().content, src + QStringLiteral("y/Photos.old1"));
}

TEST_F(FileItems, NumberedNamesPassOverCopiesOfTheOtherFormAndItemNames)
{
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/a.txt"), "docs")));
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Other/a.txt"), "other")));
    // Because of this record a2.txt is passed over as well, so names are compared regardless of
    // case; the plain a1.txt also blocks the zipped form, and the third source becomes a3.txt.
    t.addRecord(QStringLiteral("A2.txt"), 1, t.clock); // an item whose copy is gone still owns its name
    Write(t.settings(), Keys::ZipFolder, true);
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Third/a.txt"), "third")));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("a3.txt"));
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a1.txt"))), "other");
    EXPECT_EQ(ReadFirstZipEntry(working(QStringLiteral("a3.txt-File.zip"))), "third");
}

TEST_F(FileItems, StoringTheSameSourceAgainKeepsVersions)
{
    // keep, then the version files present after the 2nd, 3rd, 4th and 5th store.
    const struct
    {
        int keep;
        QList<QStringList> after;
    } cases[] = {
        {1, {{}, {}, {}, {}}},
        {2, {{"0;a.txt"}, {"0;a.txt"}, {"0;a.txt"}, {"0;a.txt"}}},
        {3, {{"0;a.txt"}, {"0;a.txt", "1;a.txt"}, {"0;a.txt", "1;a.txt"}, {"0;a.txt", "1;a.txt"}}},
    };
    // Keep 1 leaves no versions, keep 2 one slot and keep 3 two, so keep - 1 version slots. The
    // stale 7;a.txt goes at the second store in every case, while 0;b.txt, another file's version,
    // always stays.
    for (const auto &c : cases) {
        TestState fresh;
        // Each case works in the empty folders of a fresh TestState.
        std::swap(t.state.folders, fresh.state.folders);
        t.table().clear();
        Write(t.settings(), Keys::FileVersionsToKeep, c.keep);
        const QString path = file(QStringLiteral("Docs/a.txt"), "v1");
        t.writeFile(versions(QStringLiteral("7;a.txt")), "stale"); // beyond the count: goes at the first re-store
        t.writeFile(versions(QStringLiteral("0;b.txt")), "other file");
        ASSERT_TRUE(StoreFileOrFolder(t.state, path));
        for (int round = 2; round <= 5; ++round) {
            file(QStringLiteral("Docs/a.txt"), "v" + QByteArray::number(round));
            ASSERT_TRUE(StoreFileOrFolder(t.state, path));
            QStringList expected = c.after[round - 2];
            expected << QStringLiteral("0;b.txt");
            expected.sort();
            EXPECT_EQ(versionNames(), expected) << c.keep << " round " << round;
            // The working copy always holds the latest round.
            EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a.txt"))), "v" + QByteArray::number(round));
            // Version k holds the copy stored k + 1 rounds ago.
            for (int k = 0; k < c.keep - 1 && k < round - 1; ++k)
                EXPECT_EQ(ReadWholeFile(versions(QString::number(k) + QStringLiteral(";a.txt"))),
                          "v" + QByteArray::number(round - 1 - k));
        }
        EXPECT_EQ(t.table().storedCount(), 1);
        std::swap(t.state.folders, fresh.state.folders);
    }
}

TEST_F(FileItems, TwentyVersionsMoveUpHighestFirst)
{
    // Keep 20 gives version slots 0 to 18.
    Write(t.settings(), Keys::FileVersionsToKeep, 20);
    const QString path = file(QStringLiteral("Docs/a.txt"), "new");
    ASSERT_TRUE(StoreFileOrFolder(t.state, path));
    // Marks the working copy so its move into slot 0 can be seen.
    t.writeFile(working(QStringLiteral("a.txt")), "current");
    for (int k = 0; k <= 10; ++k)
        t.writeFile(versions(QString::number(k) + QStringLiteral(";a.txt")), "v" + QByteArray::number(k));
    t.writeFile(versions(QStringLiteral("18;a.txt")), "v18"); // the last slot: deleted, not moved
    // Versions move up one slot, highest first, so none is overwritten before it moves: 10 becomes
    // 11, 0 becomes 1, the former working copy becomes 0. That leaves slots 0 to 11, twelve files,
    // and neither 18 nor 19.
    ASSERT_TRUE(StoreFileOrFolder(t.state, path));
    EXPECT_EQ(ReadWholeFile(versions(QStringLiteral("0;a.txt"))), "current");
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(ReadWholeFile(versions(QString::number(k + 1) + QStringLiteral(";a.txt"))), "v" + QByteArray::number(k));
    EXPECT_FALSE(QFileInfo::exists(versions(QStringLiteral("18;a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(versions(QStringLiteral("19;a.txt"))));
    EXPECT_EQ(versionNames().size(), 12);
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a.txt"))), "new");
}

TEST_F(FileItems, VersionNamesAreMatchedExactlyNotAsWildcards)
{
    const QString path = file(QStringLiteral("Docs/a*.txt"), "one");
    ASSERT_TRUE(StoreFileOrFolder(t.state, path));
    // A wildcard a*.txt would match this one too; it must survive.
    t.writeFile(versions(QStringLiteral("0;abc.txt")), "someone else's version");
    t.writeFile(versions(QStringLiteral("0;a*.txt")), "own version");
    ASSERT_TRUE(StoreFileOrFolder(t.state, path)); // versions to keep 1: delete own versions
    EXPECT_EQ(versionNames(), QStringList{QStringLiteral("0;abc.txt")});
}

TEST_F(FileItems, CaseOnlyDifferenceIsTheSameStoredFile)
{
    Write(t.settings(), Keys::FileVersionsToKeep, 2);
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/a.txt"), "lower")));
    // Folder and name differ from the first source only in case: the same item, whose copy keeps
    // the first name a.txt with the new content, while the old content moves to version 0.
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("docs/A.TXT"), "upper")));
    EXPECT_EQ(t.table().storedCount(), 1);
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a.txt"))), "upper");
    EXPECT_EQ(versionNames(), QStringList{QStringLiteral("0;a.txt")});
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("A.TXT"))));
}

TEST_F(FileItems, ZippedCopiesAndTheirEntryNames)
{
    Write(t.settings(), Keys::ZipFolder, true);
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    const QString a = file(QStringLiteral("Docs/a.txt"), "A");
    file(QStringLiteral("Photos/top.jpg"), "T");
    file(QStringLiteral("Photos/2026/dec/x.png"), "X");
    QDir().mkpath(src + QStringLiteral("Photos/empty"));
    ASSERT_TRUE(StoreFileOrFolder(t.state, a));
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Photos")));
    // A file's archive holds one entry under the file's name; a folder's archive holds paths
    // relative to the folder, with no entry for the empty folder.
    EXPECT_EQ(ZipEntryNames(working(QStringLiteral("a.txt-File.zip"))), QStringList{QStringLiteral("a.txt")});
    QStringList entries = ZipEntryNames(working(QStringLiteral("Photos-Folder.zip")));
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("2026/dec/x.png"), QStringLiteral("top.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("Photos"))));
    EXPECT_EQ(t.captured().integer(fContentType), 2);

    // The archive itself is versioned while copies are zipped.
    file(QStringLiteral("Docs/a.txt"), "A2");
    ASSERT_TRUE(StoreFileOrFolder(t.state, a));
    file(QStringLiteral("Docs/a.txt"), "A3");
    ASSERT_TRUE(StoreFileOrFolder(t.state, a));
    // With keep 3 there are two versions: 0 holds the archive of A2, 1 that of A.
    EXPECT_EQ(versionNames(), (QStringList{QStringLiteral("0;a.txt-File.zip"), QStringLiteral("1;a.txt-File.zip")}));
    EXPECT_EQ(ReadFirstZipEntry(working(QStringLiteral("a.txt-File.zip"))), "A3");
    EXPECT_EQ(ReadFirstZipEntry(versions(QStringLiteral("0;a.txt-File.zip"))), "A2");
    EXPECT_EQ(ReadFirstZipEntry(versions(QStringLiteral("1;a.txt-File.zip"))), "A");
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("a.txt"))));

    // The folder stored again: new files join, the others stay, and it is zipped again.
    file(QStringLiteral("Photos/new.gif"), "N");
    QFile::remove(src + QStringLiteral("Photos/top.jpg"));
    // top.jpg, removed from the source, stays in the archive; new.gif joins it.
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Photos")));
    entries = ZipEntryNames(working(QStringLiteral("Photos-Folder.zip")));
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("2026/dec/x.png"), QStringLiteral("new.gif"), QStringLiteral("top.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("Photos"))));

    // Numbered names are taken by their zipped form.
    file(QStringLiteral("Other/a.txt"), "O");
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Other/a.txt")));
    // a.txt-File.zip takes the name a.txt, so the Other file becomes a1.txt, and its archive entry
    // carries the numbered name too.
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("a1.txt"));
    EXPECT_EQ(ZipEntryNames(working(QStringLiteral("a1.txt-File.zip"))), QStringList{QStringLiteral("a1.txt")});
}

TEST_F(FileItems, SizeWarningAtTheLimitAndItsThreeAnswers)
{
    const struct
    {
        qint64 kb;
        int warnMB;
        QList<B> answers;
        bool asked, stored;
        int limitAfter; // FileSize and FolderSize afterwards
    } cases[] = {
        {10240, 10, {}, false, true, 0},
        {10241, 10, {B::Yes}, true, true, 0},
        {10241, 10, {B::Cancel}, true, false, 0},
        {10241, 10, {B::No}, true, false, 10240},
        {25601, 25, {B::No}, true, false, 25600},
    };
    // A warning at 10 MB means 10240 KB: a file of exactly that size is stored without a question,
    // one KB more asks. Yes stores; Cancel and No store nothing, and No also sets FileSize and
    // FolderSize to the warning size in KB, 10 × 1024 = 10240 or 25 × 1024 = 25600.
    for (const auto &c : cases) {
        TestState fresh;
        std::swap(t.state.folders, fresh.state.folders);
        t.table().clear();
        t.settings().clear();
        t.prompts.questions.clear();
        t.prompts.answers = c.answers;
        Write(t.settings(), Keys::WarnLimit, c.warnMB);
        const QString path = sizedFile(QStringLiteral("movie.avi"), c.kb);
        EXPECT_EQ(StoreFileOrFolder(t.state, path), c.stored) << c.kb;
        EXPECT_EQ(t.prompts.questions.size(), c.asked ? 1 : 0) << c.kb;
        EXPECT_EQ(t.table().storedCount(), c.stored ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(working(QStringLiteral("movie.avi"))), c.stored);
        EXPECT_EQ(Read(t.settings(), Keys::FileSize), c.limitAfter);
        EXPECT_EQ(Read(t.settings(), Keys::FolderSize), c.limitAfter);
        if (c.limitAfter) {
            SettingsStore saved;
            // Reloaded from the settings folder to show that the limit was written to the file.
            LoadSettings(saved, t.folders().settings);
            EXPECT_EQ(Read(saved, Keys::FileSize), c.limitAfter);
        }
        if (c.asked) {
            const QString expectedFirstLine = QStringLiteral("movie.avi: size is more than %1MB, store anyway?").arg(c.warnMB);
            // The question has three lines joined by CR LF.
            EXPECT_EQ(t.prompts.questions[0].split(QStringLiteral("\r\n")),
                      (QStringList{expectedFirstLine,
                                   QStringLiteral("Clicking \"No\" will set this size as a limit from now on"),
                                   QStringLiteral("Clicking \"Cancel\" will cancel the operation without setting a limit")}));
        }
        std::swap(t.state.folders, fresh.state.folders);
    }
}

TEST_F(FileItems, FolderSizeWarningAndHardLimits)
{
    sizedFile(QStringLiteral("Big/a.bin"), 6000);
    sizedFile(QStringLiteral("Big/sub/b.bin"), 6000);
    t.prompts.answers = {B::Cancel};
    // Two 6000 KB files make 12000 KB, above the 10240 KB of the default 10 MB warning; Cancel
    // refuses.
    EXPECT_FALSE(StoreFileOrFolder(t.state, src + QStringLiteral("Big")));
    EXPECT_EQ(t.prompts.questions.size(), 1);
    EXPECT_TRUE(t.prompts.questions[0].startsWith(QStringLiteral("Big: size is more than 10MB")));

    // With a hard limit the limit decides, silently.
    Write(t.settings(), Keys::FolderSize, 12000);
    // A folder limit of exactly 12000 KB admits the folder without a question.
    EXPECT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Big")));
    Write(t.settings(), Keys::FolderSize, 11999);
    Write(t.settings(), Keys::FileSize, 500);
    const QString f600 = sizedFile(QStringLiteral("f600.bin"), 600);
    // 600 KB exceeds the 500 KB file limit and 12000 exceeds 11999: both are refused silently, so
    // there is still one question and one item.
    EXPECT_FALSE(StoreFileOrFolder(t.state, f600));
    EXPECT_FALSE(StoreFileOrFolder(t.state, src + QStringLiteral("Big/")));
    EXPECT_EQ(t.prompts.questions.size(), 1);
    EXPECT_EQ(t.table().storedCount(), 1);
}

TEST_F(FileItems, Refusals)
{
    const QString docs = file(QStringLiteral("Docs/a.txt"));
    QDir().mkpath(src + QStringLiteral("hoardlySETTINGS"));
    file(QStringLiteral("hoardlySETTINGS/x"));
    const struct
    {
        const char *why;
        QString path;
        const SettingKey<bool> *offSetting;
    } cases[] = {
        {"files off", docs, &Keys::CopyFiles},
        {"folders off", src + QStringLiteral("Docs"), &Keys::CopyFolders},
        {"a settings folder", src + QStringLiteral("hoardlySETTINGS"), nullptr},
        {"the own settings folder", t.folders().settings, nullptr},
        {"the working folder", t.folders().working, nullptr},
        {"a folder holding the working folder", t.folders().program, nullptr},
    };
    // Each case starts from cleared settings and turns off only its own setting. A folder named
    // hoardlySETTINGS is refused even though its case differs from the settings folder's name.
    for (const auto &c : cases) {
        t.settings().clear();
        if (c.offSetting)
            Write(t.settings(), *c.offSetting, false);
        EXPECT_FALSE(StoreFileOrFolder(t.state, c.path)) << c.why;
    }
    EXPECT_EQ(t.table().storedCount(), 0);
    // Nothing was copied: the working folder holds only its settings folder.
    EXPECT_EQ(QDir(t.folders().working).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("HoardlySettings")});
}

TEST_F(FileItems, OwnCopiesAndCopyBackAreNotStoredAgain)
{
    const QString a = file(QStringLiteral("Docs/a.txt"), "A");
    ASSERT_TRUE(StoreFileOrFolder(t.state, a));
    // A stored copy put on the clipboard by someone else: the name exists and it lies in the working folder.
    EXPECT_FALSE(StoreFileOrFolder(t.state, working(QStringLiteral("a.txt"))));
    // The program's own copy-back of a file from another folder changes nothing.
    MarkOwnClipboardWrite(t.state);
    // Accepted, but without effect: there is still one item, and a.txt still holds A.
    EXPECT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Other/a.txt"), "O")));
    EXPECT_EQ(t.table().storedCount(), 1);
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a.txt"))), "A");
}

TEST_F(FileItems, VanishedPath)
{
    const QString gone = src + QStringLiteral("Docs/gone.txt");
    // A path that has already vanished is passed over without error and without an item.
    EXPECT_TRUE(StoreFileOrFolder(t.state, gone));
    EXPECT_EQ(t.table().storedCount(), 0);
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/gone.txt"))));
    QFile::remove(gone);
    // Once an item of that name exists, a vanished path throws IoError, from the same folder and
    // from another.
    EXPECT_THROW(StoreFileOrFolder(t.state, gone), IoError);
    EXPECT_THROW(StoreFileOrFolder(t.state, src + QStringLiteral("Other/gone.txt")), IoError);
    EXPECT_EQ(t.table().storedCount(), 1);
}

TEST_F(FileItems, FolderCopyKeepsLinksAsLinks)
{
    const QString outside = t.writeFile(t.folders().program + QStringLiteral("secret.txt"), "secret");
    file(QStringLiteral("Tree/inside.txt"), "in");
    QDir().mkpath(t.folders().program + QStringLiteral("elsewhere"));
    t.writeFile(t.folders().program + QStringLiteral("elsewhere/deep.txt"), "deep");
    // An absolute link to a file outside the tree and a relative link to a folder outside it.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(src + QStringLiteral("Tree/link.txt")).constData()), 0);
    ASSERT_EQ(::symlink("../../elsewhere", QFile::encodeName(src + QStringLiteral("Tree/linkdir")).constData()), 0);
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Tree")));
    const QFileInfo link(working(QStringLiteral("Tree/link.txt")));
    EXPECT_TRUE(link.isSymLink());
    // The copied link keeps its target instead of becoming a copy of the file.
    EXPECT_EQ(link.symLinkTarget(), outside);
    EXPECT_TRUE(QFileInfo(working(QStringLiteral("Tree/linkdir"))).isSymLink());
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("Tree/inside.txt"))), "in");
    // Nothing from outside the tree was copied through the links.
    EXPECT_EQ(QDir(working(QStringLiteral("Tree"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("inside.txt"), QStringLiteral("link.txt"), QStringLiteral("linkdir")}));
}

TEST_F(FileItems, FailedFolderCopyLeavesNeitherCopyNorItem)
{
    file(QStringLiteral("Tree/a.txt"), "a");
    file(QStringLiteral("Tree/sub/b.txt"), QByteArray(64 * 1024, 'b'));
    {
        const FileSizeLimit full(16 * 1024); // the copy of b.txt fails half-way, as on a full disk
        EXPECT_THROW(StoreFileOrFolder(t.state, src + QStringLiteral("Tree")), IoError);
    }
    // The failure leaves no item and removes the partly copied Tree.
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("Tree"))));
}

TEST_F(FileItems, CleanUpAfterAFailedCopyRemovesOnlyWhatTheCopyMade)
{
    file(QStringLiteral("Tree/a.txt"), "a");
    file(QStringLiteral("Tree/sub/b.txt"), "b");
    // A folder of that name was there before (no item has it): something in it is in the way of the copy.
    t.writeFile(working(QStringLiteral("Tree/mine.txt")), "mine");
    // A plain file named sub, where the copy needs a folder, makes the copy fail.
    t.writeFile(working(QStringLiteral("Tree/sub")), "in the way");
    EXPECT_THROW(StoreFileOrFolder(t.state, src + QStringLiteral("Tree")), IoError);
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("Tree/mine.txt"))), "mine");
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("Tree/sub"))), "in the way");
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("Tree/a.txt")))) << "made by the failed copy";
}

TEST_F(FileItems, DropsCountOnlyTheLastName)
{
    const struct
    {
        const char *why;
        bool lastRefused;
        int items;
        qint64 timesUsed; // of the current item after the drop
    } cases[] = {{"last stored", false, 3, 1}, {"last refused", true, 2, 0}};
    for (const auto &c : cases) {
        TestState fresh;
        std::swap(t.state.folders, fresh.state.folders);
        t.table().clear();
        t.settings().clear();
        // With a 100 KB file limit, the 101 KB third file is refused and the 1 to 3 KB ones are
        // stored.
        Write(t.settings(), Keys::FileSize, 100);
        const QStringList dropped = {sizedFile(QStringLiteral("d/one.bin"), 1), sizedFile(QStringLiteral("d/two.bin"), 2),
                                     sizedFile(QStringLiteral("d/three.bin"), c.lastRefused ? 101 : 3)};
        QuickAccessListsWatch lists(t.table());
        // Marked built so that stale() below shows the drop made the lists stale.
        lists.markBuilt();
        // The return value and the use count follow only the last name: stored gives true and a
        // count of 1, refused gives false and 0, even though the first two were stored.
        EXPECT_EQ(StoreDroppedPaths(t.state, dropped), !c.lastRefused) << c.why;
        EXPECT_EQ(t.table().storedCount(), c.items) << c.why;
        EXPECT_EQ(t.captured().largeInt(fTimesUsed), c.timesUsed) << c.why;
        EXPECT_TRUE(lists.stale());
        std::swap(t.state.folders, fresh.state.folders);
    }
}

TEST_F(FileItems, OwnStoredCopiesAndDataAreNeverTakenAsNewItems)
{
    Write(t.settings(), Keys::ZipFolder, true);
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/a.txt"), "A")));
    const QString zipped = working(QStringLiteral("a.txt-File.zip"));
    const QString stray = t.writeFile(working(QStringLiteral("stray.txt")), "no item has it");
    const QString settingsFile = t.writeFile(t.folders().settings + QStringLiteral("HoardlySettings.stm"), "S");
    // A link elsewhere that leads to a stored copy, under the copy's own name.
    QDir().mkpath(src + QStringLiteral("links"));
    const QString link = src + QStringLiteral("links/a.txt-File.zip");
    ASSERT_EQ(::symlink(QFile::encodeName(zipped).constData(), QFile::encodeName(link).constData()), 0);
    QDir().mkpath(working(QStringLiteral("sub/deeper")));
    for (const QString &path : {zipped, stray, settingsFile, t.folders().temp, link, working(QStringLiteral("sub")),
                                working(QStringLiteral("sub/deeper"))}) {
        // Each path is refused when it comes from elsewhere: the zipped copy, a stray file in the
        // working folder, the settings file, the temp folder, a link to the zipped copy, and
        // working subfolders.
        EXPECT_FALSE(StoreFileOrFolder(t.state, path)) << qPrintable(path);
        MarkOwnClipboardWrite(t.state); // the program's own copy back: accepted, but nothing is taken
        EXPECT_TRUE(StoreFileOrFolder(t.state, path)) << qPrintable(path);
        // Clears the own-write mark so that the next path is judged as coming from elsewhere.
        t.state.ownClipboardWrite.watcherPassDone();
    }
    EXPECT_EQ(t.table().storedCount(), 1);
    EXPECT_EQ(ReadFirstZipEntry(zipped), "A");
    // The zipped copy was never zipped again.
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("a.txt-File.zip-File.zip"))));
    EXPECT_EQ(ReadWholeFile(stray), "no item has it");
}

TEST_F(FileItems, VersionsAreFoundForSourceFoldersLongerThanTheCopiedFromField)
{
    Write(t.settings(), Keys::FileVersionsToKeep, 2);
    QString deep = QStringLiteral("Deep");
    // The source folder path grows past 300 characters.
    while (deep.size() < 300)
        deep += QStringLiteral("/a-rather-long-folder-name");
    const QString path = file(deep + QStringLiteral("/a.txt"), "v1");
    ASSERT_TRUE(StoreFileOrFolder(t.state, path));
    ASSERT_EQ(t.captured().text(fCopiedFrom).size(), 255) << "the field is cut";
    file(deep + QStringLiteral("/a.txt"), "v2");
    // The second store must find the item even though copiedFrom holds only 255 characters of the
    // folder.
    ASSERT_TRUE(StoreFileOrFolder(t.state, path));
    EXPECT_EQ(t.table().storedCount(), 1) << "the same source again is a version, not a new item";
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("a.txt"))), "v2");
    EXPECT_EQ(versionNames(), QStringList{QStringLiteral("0;a.txt")});
}

TEST_F(FileItems, NamesWithControlCharactersAreStoredWithoutThem)
{
    // An unrelated item whose copy is the first line of the hostile name.
    ASSERT_TRUE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/evil"), "someone else")));
    const QString hostile = file(QStringLiteral("Docs/evil\nname.txt"), "hostile");
    ASSERT_TRUE(StoreFileOrFolder(t.state, hostile));
    // Control characters are dropped: evil\nname.txt becomes evilname.txt, and the copy named evil
    // is left alone.
    EXPECT_EQ(current().caption, QStringLiteral("evilname.txt"));
    EXPECT_EQ(current().content, src + QStringLiteral("Docs/evilname.txt"));
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("evilname.txt"))), "hostile");
    EXPECT_EQ(ReadWholeFile(working(QStringLiteral("evil"))), "someone else");
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("evil\nname.txt"))));
    // A line break in a folder of the path does not cut the caption either.
    const QString inFolder = file(QStringLiteral("two\nlines/b.txt"), "b");
    ASSERT_TRUE(StoreFileOrFolder(t.state, inFolder));
    EXPECT_EQ(current().caption, QStringLiteral("b.txt"));
    // The folder keeps its line break in copiedFrom; only the stored name is cleaned.
    EXPECT_EQ(current().copiedFrom, src + QStringLiteral("two\nlines/"));
    // Names that are nothing but control characters have no plain name left.
    EXPECT_FALSE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/\r\n"), "x")));
    // Dropping the tab leaves .., which is no plain name either.
    EXPECT_FALSE(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/.\t."), "x")));
    // Three items: evil, evilname.txt and b.txt.
    EXPECT_EQ(t.table().storedCount(), 3);
}

TEST_F(FileItems, FailedSaveLeavesNeitherItemNorCopy)
{
    bool failing = true;
    // Every record post then throws, as on a full disk.
    t.table().setAfterPost([&] {
        if (failing)
            throw IoError(QStringLiteral("No space left on device"));
    });
    for (bool zipped : {false, true}) {
        Write(t.settings(), Keys::ZipFolder, zipped);
        EXPECT_THROW(StoreFileOrFolder(t.state, file(QStringLiteral("Docs/a.txt"), "A")), IoError);
        QDir().mkpath(src + QStringLiteral("Folder"));
        file(QStringLiteral("Folder/x.txt"));
        EXPECT_THROW(StoreFileOrFolder(t.state, src + QStringLiteral("Folder")), IoError);
        // After each failed store, plain or zipped, no record remains and the working folder holds
        // only its settings folder.
        EXPECT_EQ(t.table().storedCount(), 0);
        EXPECT_EQ(t.table().count(), 0);
        EXPECT_EQ(QDir(t.folders().working).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("HoardlySettings")});
    }
    // Once the repository can be written again, the same file is stored as a new item, not as a version.
    failing = false;
    // Stored as plain a.txt, neither numbered nor as a version, because the failed attempts left
    // nothing behind.
    ASSERT_TRUE(StoreFileOrFolder(t.state, src + QStringLiteral("Docs/a.txt")));
    EXPECT_EQ(t.table().storedCount(), 1);
    EXPECT_EQ(current().caption, QStringLiteral("a.txt"));
}

namespace {
// What must survive whatever path arrives: the program, its data folder and settings, and a stored copy.
QStringList programFiles(const TestState &t)
{
    return {t.folders().program + QStringLiteral("hoardly"), t.folders().settings + QStringLiteral("HoardlySettings.stm"),
            t.folders().settings + QStringLiteral("ClipboardContainer.stm"), t.folders().working + QStringLiteral("keep.txt")};
}
}

TEST_F(FileItems, HostilePathsNeverDeleteTheProgramOrItsData)
{
    for (const QString &f : programFiles(t))
        t.writeFile(f, "precious");
    // 64 KB, so under the 16 KB limit the copy of sub fails.
    file(QStringLiteral("sub/big.bin"), QByteArray(64 * 1024, 'x'));
    QDir().mkpath(src + QStringLiteral("sub/x"));
    const struct
    {
        const char *why;
        QString path;
        bool refused;
    } cases[] = {
        {"the root", QStringLiteral("/"), true},
        {"the root, doubled", QStringLiteral("//"), true},
        {"no path", QString(), true},
        {"a relative path", QStringLiteral("no-such-folder/.."), true},
        {"the program folder through ..", t.folders().working + QStringLiteral(".."), true},
        {"the working folder through .", t.folders().working + QStringLiteral("."), true},
        {"the working folder from settings", t.folders().settings + QStringLiteral(".."), true},
        {"the settings folder through .", t.folders().settings + QStringLiteral("/./"), true},
        {"a folder through ..", src + QStringLiteral("sub/x/.."), false},
        {"a folder through .", src + QStringLiteral("sub/."), false},
    };
    // Every case runs with plain and zipped copies, each with and without a 16 KB file size limit.
    for (bool zipped : {false, true}) {
        for (bool diskFull : {false, true}) {
            Write(t.settings(), Keys::ZipFolder, zipped);
            for (const auto &c : cases) {
                // An empty table for each case, so an accepted folder becomes a new item named
                // sub.
                t.table().clear();
                const QString trace = QStringLiteral("%1 zipped=%2 full=%3").arg(QString::fromLatin1(c.why)).arg(zipped).arg(diskFull);
                try {
                    const FileSizeLimit limit(diskFull ? 16 * 1024 : RLIM_INFINITY);
                    const bool stored = StoreFileOrFolder(t.state, c.path);
                    if (c.refused) {
                        EXPECT_FALSE(stored) << qPrintable(trace);
                    }
                } catch (const IoError &) {
                    // IoError is allowed only while the size limit is in force.
                    EXPECT_TRUE(diskFull) << qPrintable(trace);
                }
                for (const QString &f : programFiles(t))
                    ASSERT_EQ(ReadWholeFile(f), "precious") << qPrintable(trace) << " " << qPrintable(f);
                // The versions folder must still exist as a folder.
                ASSERT_TRUE(QFileInfo(t.folders().versions).isDir()) << qPrintable(trace);
                if (!c.refused && !diskFull) {
                    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("sub")) << qPrintable(trace);
                }
            }
            // What the cases stored goes again before the next round.
            for (const QString &name : {QStringLiteral("sub"), QStringLiteral("sub-Folder.zip")})
                if (QFileInfo(working(name)).isDir())
                    QDir(working(name)).removeRecursively();
                else
                    QFile::remove(working(name));
        }
    }
}

TEST_F(FileItems, CopiesStopAtAShortWriteAndSayWhy)
{
    // A large file, and a small one whose copy goes through a buffer, where a short write once passed.
    for (const qsizetype kb : {200, 10}) {
        TestState fresh;
        std::swap(t.state.folders, fresh.state.folders);
        t.table().clear();
        // src follows the program folder of the swapped-in state.
        src = t.folders().program + QStringLiteral("src/");
        const QString big = file(QStringLiteral("Docs/big.bin"), QByteArray(kb * 1024, 'x'));
        Write(t.settings(), Keys::FileVersionsToKeep, 2);
        ASSERT_TRUE(StoreFileOrFolder(t.state, big));
        // Both the same source and a second source of that name get 1.5 × kb KB against a limit of
        // 1.25 × kb KB: for kb = 200, 300 KB meets a 250 KB limit, while the first 200 KB copy
        // fitted.
        file(QStringLiteral("Docs/big.bin"), QByteArray(kb * 1024 * 3 / 2, 'y'));
        file(QStringLiteral("Other/big.bin"), QByteArray(kb * 1024 * 3 / 2, 'z'));
        for (const QString &path : {big, src + QStringLiteral("Other/big.bin")}) {
            // The limit holds only for this iteration.
            const FileSizeLimit full(kb * 1024 * 5 / 4);
            try {
                StoreFileOrFolder(t.state, path);
                ADD_FAILURE() << "a cut-off copy was taken for " << qPrintable(path);
            } catch (const IoError &e) {
                // The message must carry the system text for EFBIG.
                EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << qPrintable(e.message());
            }
        }
        // The stored copy is the whole first version; no cut-off second one or numbered copy stays.
        EXPECT_EQ(ReadWholeFile(working(QStringLiteral("big.bin"))), QByteArray(kb * 1024, 'x')) << kb;
        EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("big1.bin")))) << kb;
        EXPECT_EQ(t.table().storedCount(), 1);
        // Hidden files are included, so no hidden partial copy remains either.
        EXPECT_EQ(QDir(t.folders().working).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bin")});
        std::swap(t.state.folders, fresh.state.folders);
    }
}
