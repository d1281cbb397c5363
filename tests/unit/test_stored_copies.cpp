/*
 * Tests that stored-copy features handle names, links and file modes with care. An item name
 * becomes a path in the working folder only when IsStoredCopyName accepts it, and the settings
 * folder's name is refused in any letter case. Storing, tree copies, unpacking, save-as and
 * deletion each run against symbolic links planted in their targets. Each must replace or remove
 * the link and never write to or delete what it points at. Under a permissive umask everything
 * made in the data folder must end up owner-only, while links are left alone.
 */
#include "FakeClipboard.h"
#include "FakeCommandDialogs.h"
#include "TestState.h"

#include "app/StartupSteps.h"
#include "capture/FileItems.h"
#include "capture/ImageItems.h"
#include "capture/ItemIcons.h"
#include "commands/SaveItemAs.h"
#include "commands/StoredCopy.h"
#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/OwnerOnly.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/Limits.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/storedcopies/FileCopy.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"
#include "items/CopyBack.h"
#include "preview/PreviewBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {
// Sets the process's umask for one test and puts the old one back.
class UmaskScope
{
public:
    // umask returns the previous mask, which the destructor restores; the mask is process-wide, so
    // all files made while the scope lives get the test's mask.
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

// lstat describes a link itself rather than its target; a failed call gives 0, which shows no
// loose bits.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Every entry below folder (and folder itself) that others may read, write or enter; links do not count
// (their own mode is never used).
QStringList notOwnerOnly(const QString &folder)
{
    QStringList loose;
    // 077 covers the group and other bits, so any of them set means others have some right.
    if (modeOf(folder) & 077)
        loose << folder;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const mode_t mode = modeOf(path);
        // A loose entry is listed with its rights in octal, for example "…/doc.txt 644".
        if (!S_ISLNK(mode) && (mode & 077) != 0)
            loose << QStringLiteral("%1 %2").arg(path).arg(mode & 0777, 0, 8);
    }
    return loose;
}

void makeLink(const QString &target, const QString &link)
{
    // The target is stored as given, so a relative target resolves from the link's own folder.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>", which no expected content equals, so the comparison
    // fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeArchive(const QString &path, const QList<QPair<const char *, QByteArray>> &entries)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : entries) {
        // With the last argument 1, libzip frees the copied buffer once it is done with the
        // source.
        zip_source_t *s = zip_source_buffer(z, ::strdup(data.constData()), zip_uint64_t(data.size()), 1);
        ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // zip_close writes the archive; nothing reaches disk before it.
    ASSERT_EQ(zip_close(z), 0);
}

// Caption and content both carry the name, since stored copies are found under that name.
ItemRecord record(int kind, const QString &caption)
{
    ItemRecord r;
    r.values[fContentType] = kind;
    r.values[fCaption] = caption;
    r.values[fTheContent] = caption;
    return r;
}
}

TEST(StoredCopyNames, OnlyPlainNamesInsideTheWorkingFolder)
{
    // Plain names may hold spaces, leading dots and other scripts. Refused are empty and dot-only
    // names, slashes, control characters including C1 and Unicode line and paragraph separators,
    // zero characters, and exactly the settings folder's name in any case; HoardlySettings1 is
    // still plain.
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("a.txt"), true},
        {QStringLiteral("..a"), true},
        {QStringLiteral("report.pdf-File.zip"), true},
        {QStringLiteral(" spaced name "), true},
        {QStringLiteral("Fotos \u00e4\u00f6\u00fc \u65e5\u672c"), true},
        {QStringLiteral("HoardlySettings1"), true},
        {QStringLiteral("My HoardlySettings"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("dir/"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("carriage\rreturn"), false},
        {QStringLiteral("tab\tname"), false},
        {QStringLiteral("bell\x07"), false},
        {QStringLiteral("escape\x1b[31m"), false},
        {QStringLiteral("delete\x7f"), false},
        {QStringLiteral("line\u2028separator"), false},
        {QStringLiteral("para\u2029separator"), false},
        {QStringLiteral("c1\u0085next"), false},
        {QString(QChar(0)), false},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("byte"), false},
        {QStringLiteral("HoardlySettings"), false},
        {QStringLiteral("hoardlysettings"), false},
        {QStringLiteral("HOARDLYSETTINGS"), false},
    };
    Folders folders = Folders::forProgramFolder(QStringLiteral("/p"));
    for (const auto &c : cases) {
        EXPECT_EQ(IsStoredCopyName(c.name), c.plain) << c.name.toStdString();
        // No path is ever built from a name that is not plain.
        EXPECT_EQ(StoredCopyPath(folders, c.name).isEmpty(), !c.plain) << c.name.toStdString();
        EXPECT_EQ(StoredZipPath(folders, c.name, true).isEmpty(), !c.plain) << c.name.toStdString();
    }
}

// An item named after the settings folder (from a hand-made or imported repository) has no stored copy:
// no feature may hand out, show, save or delete the settings folder as if it were one.
TEST(StoredCopyNames, AnItemNamedLikeTheSettingsFolderReachesNoFeature)
{
    TestState t;
    FakeClipboard clip;
    t.state.clipboard = &clip;
    // The settings are saved so the settings folder holds real files that a wrong feature could
    // show or delete.
    SaveSettings(t.folders().settings, t.settings());
    t.writeFile(t.folders().settings + QStringLiteral("marker.txt"), "settings");
    const ItemRecord folderItem = record(ContentKind::Folder, QStringLiteral("HoardlySettings"));

    // Each feature gets an item named after the settings folder and must leave that folder and its
    // marker alone.
    EXPECT_FALSE(CopyItemAsFileDrop(t.state, folderItem)) << "copy back";
    const PreviewContent preview = BuildItemPreview(t.state, folderItem);
    EXPECT_FALSE(preview.text.contains(QStringLiteral("marker.txt"))) << "preview";
    DeleteItemFiles(t.state, ContentKind::Folder, QStringLiteral("HoardlySettings"));
    EXPECT_EQ(read(t.folders().settings + QStringLiteral("marker.txt")), "settings") << "delete";
    // A folder of that name is never taken in either (as a fresh copy, not the program's own copy back).
    t.state.ownClipboardWrite.watcherPassDone();
    const QString source = t.writeFile(t.folders().program + QStringLiteral("elsewhere/HoardlySettings/x.txt"), "x");
    // Storing a folder of that name from elsewhere fails.
    EXPECT_FALSE(StoreFileOrFolder(t.state, QFileInfo(source).absolutePath()));
}

// A folder whose copy once held a link, stored again after the link became a plain file: the new file
// goes into the stored copy, never into what the old link pointed at.
TEST(LinkSafeWrites, StoringAFolderAgainNeverWritesThroughALinkOfTheFirstCopy)
{
    // The same sequence runs for plain and for zipped folder storage.
    for (const bool zipped : {false, true}) {
        TestState t;
        ResetItemIcons(t.state);
        Write(t.settings(), Keys::ZipFolder, zipped);
        const QString victim = t.writeFile(t.folders().program + QStringLiteral("home/victim.txt"), "victim");
        const QString tree = t.folders().program + QStringLiteral("src/Project/");
        t.writeFile(tree + QStringLiteral("readme.txt"), "one");
        // At the first store cfg in the source is a link to a file outside the tree.
        makeLink(victim, tree + QStringLiteral("cfg"));
        ASSERT_TRUE(StoreFileOrFolder(t.state, tree.chopped(1)));

        // cfg then becomes a plain file; a second store that wrote through the link held in the
        // first copy would change victim.
        QFile::remove(tree + QStringLiteral("cfg"));
        t.writeFile(tree + QStringLiteral("cfg"), "replaced by the second copy");
        ASSERT_TRUE(StoreFileOrFolder(t.state, tree.chopped(1)));

        EXPECT_EQ(read(victim), "victim") << "zipped " << zipped;
        // Storing the same folder again refreshes the one item rather than adding another.
        EXPECT_EQ(t.table().storedCount(), 1);
        const QString out = t.folders().temp + QStringLiteral("check/");
        // A zipped copy is unpacked into temp for the check, and the comma operator discards the
        // count ExtractZip returns.
        const QString copy = zipped ? (ExtractZip(t.folders().working + QStringLiteral("Project-Folder.zip"), out), out)
                                    : t.folders().working + QStringLiteral("Project/");
        EXPECT_FALSE(QFileInfo(copy + QStringLiteral("cfg")).isSymLink()) << "zipped " << zipped;
        EXPECT_EQ(read(copy + QStringLiteral("cfg")), "replaced by the second copy") << "zipped " << zipped;
    }
}

TEST(LinkSafeWrites, CopyTreeReplacesLinksAtEveryDepthAndKeepsSourceLinksAsLinks)
{
    TestState t;
    const QString outsideDir = t.folders().program + QStringLiteral("outside/");
    const QString victim = t.writeFile(outsideDir + QStringLiteral("deep.txt"), "victim");
    const QString source = t.folders().program + QStringLiteral("source/");
    t.writeFile(source + QStringLiteral("sub/deep.txt"), "new deep");
    t.writeFile(source + QStringLiteral("top.txt"), "new top");
    // alias is a relative link inside the source; it must arrive as a link in the target, where it
    // resolves to the target's own top.txt.
    makeLink(QStringLiteral("top.txt"), source + QStringLiteral("alias"));
    const QString target = t.folders().working + QStringLiteral("Copy/");
    QDir().mkpath(target);
    makeLink(outsideDir, target + QStringLiteral("sub")); // a folder position
    makeLink(victim, target + QStringLiteral("top.txt")); // a file position

    CopyTree(source, target);
    EXPECT_EQ(read(victim), "victim");
    // outsideDir still holds only deep.txt, so nothing was written through the folder link.
    EXPECT_EQ(QDir(outsideDir).entryList(QDir::Files), QStringList{QStringLiteral("deep.txt")});
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("sub")).isDir() && !QFileInfo(target + QStringLiteral("sub")).isSymLink());
    EXPECT_EQ(read(target + QStringLiteral("sub/deep.txt")), "new deep");
    EXPECT_EQ(read(target + QStringLiteral("top.txt")), "new top");
    EXPECT_EQ(QFileInfo(target + QStringLiteral("alias")).symLinkTarget(), target + QStringLiteral("top.txt"));

    // The target folder itself being a link: it is replaced by a real folder, not followed.
    const QString linked = t.folders().working + QStringLiteral("Linked");
    makeLink(outsideDir, linked);
    // Now the target path itself is a link to the outside folder.
    CopyTree(source, linked);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(outsideDir + QStringLiteral("top.txt")));
}

TEST(LinkSafeWrites, UnpackingIntoAFolderHoldingALinkReplacesTheLink)
{
    TestState t;
    const QString victim = t.writeFile(t.folders().program + QStringLiteral("victim.txt"), "victim");
    const QString zip = t.folders().program + QStringLiteral("a.zip");
    writeArchive(zip, {{"a.txt", "from the archive"}, {"sub/b.txt", "b"}});
    const QString unzip = t.folders().unzip;
    const QString outsideDir = t.folders().program + QStringLiteral("outside/");
    QDir().mkpath(outsideDir);

    // Links sit at the names of a file entry and a folder entry before unpacking.
    makeLink(victim, unzip + QStringLiteral("a.txt"));
    makeLink(outsideDir, unzip + QStringLiteral("sub"));
    // The return value counts the files unpacked, two here.
    EXPECT_EQ(ExtractZip(zip, unzip), 2);
    EXPECT_EQ(read(victim), "victim");
    EXPECT_TRUE(QDir(outsideDir).isEmpty());
    EXPECT_EQ(read(unzip + QStringLiteral("a.txt")), "from the archive");
    EXPECT_EQ(read(unzip + QStringLiteral("sub/b.txt")), "b");

    // The first entry alone, as a zipped file is copied back.
    QFile::remove(unzip + QStringLiteral("a.txt"));
    makeLink(victim, unzip + QStringLiteral("a.txt"));
    // The path of the unpacked entry is returned, and the link at that name is replaced.
    EXPECT_EQ(ExtractFirstZipEntry(zip, unzip), unzip + QStringLiteral("a.txt"));
    EXPECT_EQ(read(victim), "victim");
    EXPECT_FALSE(QFileInfo(unzip + QStringLiteral("a.txt")).isSymLink());
}

// Save as of a zipped folder unpacks it into the temp folder first, where an earlier unpack may have
// left a link; the chosen target may hold one too.
TEST(LinkSafeWrites, SaveAsOfAFolderNeverWritesThroughALink)
{
    TestState t;
    FakeCommandDialogs dialogs;
    QTemporaryDir outside;
    const QString victim = t.writeFile(outside.path() + QStringLiteral("/victim.txt"), "victim");
    const QString w = t.folders().working;
    Write(t.settings(), Keys::ZipFolder, true);
    t.writeFile(w + QStringLiteral("Project/cfg"), "stored cfg");
    // The folder is stored only as an archive and its plain copy is cleared, so save-as must
    // unpack it.
    ZipFolderContents(w + QStringLiteral("Project/"), w + QStringLiteral("Project-Folder.zip"));
    ClearFolder(w + QStringLiteral("Project/"), true);
    // A leftover unpack in temp whose cfg is a link to victim.
    QDir().mkpath(t.folders().temp + QStringLiteral("Project"));
    makeLink(victim, t.folders().temp + QStringLiteral("Project/cfg"));

    const QString chosen = outside.path() + QStringLiteral("/out");
    QDir().mkpath(chosen + QStringLiteral("/Project"));
    makeLink(victim, chosen + QStringLiteral("/Project/cfg"));
    dialogs.folderAnswer = chosen;
    // The chosen folder comes from the fake dialog and one Yes answer is queued for the save's
    // prompt.
    t.prompts.answers = {IPrompts::Button::Yes};
    ASSERT_EQ(SaveItemAs(t.state, dialogs, record(ContentKind::Folder, QStringLiteral("Project"))), SaveAsResult::Saved);
    EXPECT_EQ(read(victim), "victim");
    EXPECT_FALSE(QFileInfo(chosen + QStringLiteral("/Project/cfg")).isSymLink());
    EXPECT_EQ(read(chosen + QStringLiteral("/Project/cfg")), "stored cfg");
}

TEST(LinkSafeWrites, DeletingAnItemRemovesALinkNeverWhatItPointsTo)
{
    TestState t;
    QTemporaryDir outside;
    const QString victimDir = outside.path() + QStringLiteral("/dir/");
    const QString victim = t.writeFile(victimDir + QStringLiteral("keep.txt"), "keep");
    const QString w = t.folders().working;
    // Links at the names of a stored folder, a stored file and a zipped file, all pointing
    // outside.
    makeLink(victimDir, w + QStringLiteral("Folder"));
    makeLink(victim, w + QStringLiteral("file.txt"));
    makeLink(victim, w + QStringLiteral("file.txt-File.zip"));
    DeleteItemFiles(t.state, ContentKind::Folder, QStringLiteral("Folder"));
    DeleteItemFiles(t.state, ContentKind::File, QStringLiteral("file.txt"));
    EXPECT_EQ(read(victim), "keep");
    // Each link is gone while the file it pointed at keeps its content.
    for (const char *name : {"Folder", "file.txt", "file.txt-File.zip"})
        EXPECT_FALSE(QFileInfo(w + QLatin1String(name)).isSymLink()) << name;
}

// Whatever the umask, everything the program makes in its data folder is the user's alone: the folders
// made at start, the settings file, stored copies of files and folders (plain and zipped, with versions),
// pictures, unpacked copies for the preview and for copy back.
TEST(OwnerOnlyModes, EverythingMadeUnderAPermissiveUmaskIsOwnerOnly)
{
    // With 022, new files and folders would stay readable by group and others unless the program
    // sets their modes itself.
    const UmaskScope umask(022);
    TestState t;
    FakeClipboard clip;
    t.state.clipboard = &clip;
    ResetItemIcons(t.state);
    QTemporaryDir sourceDir;
    const QString source = sourceDir.path() + QLatin1Char('/');
    t.writeFile(source + QStringLiteral("doc.txt"), "doc");
    // The source is readable by others and runnable by owner and others; the copy may keep only
    // the owner's bits.
    QFile::setPermissions(source + QStringLiteral("doc.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                                    | QFileDevice::ExeOwner | QFileDevice::ExeOther);
    t.writeFile(source + QStringLiteral("Tree/sub/deep.txt"), "deep");
    makeLink(QStringLiteral("sub/deep.txt"), source + QStringLiteral("Tree/alias"));

    CreateStartupFolders(t.folders());
    SaveSettings(t.folders().settings, t.settings());
    // With versions kept, storing the same file twice makes a version.
    Write(t.settings(), Keys::FileVersionsToKeep, 3);
    for (const bool zipped : {false, true}) {
        Write(t.settings(), Keys::ZipFolder, zipped);
        t.writeFile(source + QStringLiteral("doc.txt"), zipped ? "doc zipped" : "doc plain");
        ASSERT_TRUE(StoreFileOrFolder(t.state, source + QStringLiteral("doc.txt")));
        ASSERT_TRUE(StoreFileOrFolder(t.state, source + QStringLiteral("doc.txt"))); // a version
        if (!zipped) { // the owner keeps the right to run a copied program
            // 0700: the owner's run right comes over from the source, while the group and other
            // bits are dropped.
            EXPECT_EQ(modeOf(t.folders().working + QStringLiteral("doc.txt")) & 0777, mode_t(0700));
        }
        ASSERT_TRUE(StoreFileOrFolder(t.state, source + QStringLiteral("Tree")));
        ASSERT_TRUE(StoreFileOrFolder(t.state, source + QStringLiteral("Tree"))); // refreshed
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(zipped ? Qt::red : Qt::blue);
        ASSERT_TRUE(StoreImage(t.state, picture));
        // Preview, prepare and copy back for a file and a folder item each make unpacked copies
        // that have to be owner-only too.
        for (const int kind : {ContentKind::File, ContentKind::Folder}) {
            const ItemRecord item = record(kind, kind == ContentKind::Folder ? QStringLiteral("Tree") : QStringLiteral("doc.txt"));
            BuildItemPreview(t.state, item);
            PrepareStoredCopy(t.state, item);
            CopyItemAsFileDrop(t.state, item);
        }
    }
    // The whole data folder is scanned, including everything the loop above made.
    EXPECT_EQ(notOwnerOnly(t.folders().data()), QStringList());
}

// Folders left open to others by an older version are closed at start; links are neither followed nor
// changed, so nothing outside the data folder is touched.
TEST(OwnerOnlyModes, StartTightensWhatWasThereAndFollowsNoLink)
{
    const UmaskScope umask(022);
    TestState t;
    QTemporaryDir outside;
    const QString foreign = t.writeFile(outside.path() + QStringLiteral("/shared.txt"), "shared");
    const QString foreignDir = outside.path() + QStringLiteral("/shareddir");
    QDir().mkpath(foreignDir);
    const QString w = t.folders().working;
    t.writeFile(w + QStringLiteral("Old/deep/file.txt"), "old");
    t.writeFile(t.folders().settings + QStringLiteral("HoardlySettings.stm"), "settings");
    makeLink(foreign, w + QStringLiteral("Old/link.txt"));
    makeLink(foreignDir, w + QStringLiteral("Old/linkdir"));
    // Before the start something must be loose, or the check after it would prove nothing.
    ASSERT_FALSE(notOwnerOnly(t.folders().data()).isEmpty());

    CreateStartupFolders(t.folders());
    EXPECT_EQ(notOwnerOnly(t.folders().data()), QStringList());
    EXPECT_EQ(modeOf(foreign) & 0777, mode_t(0644));
    // Files and folders outside keep the modes the umask gave them, 0644 and 0755; TightenToOwner
    // then returns the number of entries it changed, zero on a second pass.
    EXPECT_EQ(modeOf(foreignDir) & 0777, mode_t(0755));
    // A second start finds nothing to change.
    EXPECT_EQ(TightenToOwner(t.folders().data()), 0);
}

TEST(OwnerOnlyModes, AtomicWritesAreOwnerOnlyAndReplaceALinkInsteadOfFollowingIt)
{
    // With mask 0, new files would get rights for everyone unless the write sets the mode.
    const UmaskScope umask(0);
    QTemporaryDir dir;
    const QString victim = dir.path() + QStringLiteral("/victim.txt");
    // The write gives 0600 whatever the umask.
    WriteFileAtomically(victim, "victim");
    EXPECT_EQ(modeOf(victim) & 0777, mode_t(0600));
    const QString link = dir.path() + QStringLiteral("/settings.stm");
    makeLink(victim, link);
    // Writing at a link's path puts a regular file in the link's place and leaves its target as it
    // was.
    WriteFileAtomically(link, "new");
    EXPECT_EQ(read(victim), "victim");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(link), "new");
    EXPECT_EQ(modeOf(link) & 0777, mode_t(0600));
}
