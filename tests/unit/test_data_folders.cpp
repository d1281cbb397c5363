/*
 * Tests of the working-folder tools: the list of working folders, saving the current folder into
 * the data folder's own settings, converting items' stored copies between plain and zipped form,
 * and importing items with their copies from another program folder. A second TestState, other,
 * plays the source of imports; its repository is saved to disk first, because the import reads it
 * from there. Each conversion or import is checked for what it counts, what it writes and what it
 * must leave alone: the user's own files, the source, and anything outside the working folder.
 * FileSizeLimit fakes a full disk, and libzip builds a damaged archive.
 */
#include "FileSizeLimit.h"
#include "TestState.h"

#include "capture/ItemIcons.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/Scrambler.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/storedcopies/FileCopy.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"
#include "datafolders/ConvertStoredCopies.h"
#include "datafolders/FolderList.h"
#include "datafolders/ImportData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every path below folder, relative, sorted (links listed, not followed).
QStringList tree(const QString &folder)
{
    QStringList out;
    // Hidden and system entries are listed too, so nothing left behind can escape the comparisons.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Bytes that do not compress, so that an archive of them is as large as they are.
QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Xorshift steps from a fixed seed give the same bytes on every run.
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// The times used and the group are set too, so an import can be checked for carrying them over;
// the content falls back to the caption when none is given.
int addItem(SharedState &state, const QString &caption, int kind, const QString &content = QString())
{
    ItemRecord record;
    record.values[fCaption] = caption;
    record.values[fTheContent] = content.isEmpty() ? caption : content;
    record.values[fContentType] = kind;
    record.values[fTimesUsed] = qint64(3);
    record.values[fGroup] = QStringLiteral("kept");
    return state.items.appendItem(std::move(record));
}

// A second program folder whose working folder is the import's source.
class DataFoldersTest : public ::testing::Test
{
protected:
    TestState t;
    TestState other;
    const QString &W() const { return t.folders().working; }
    const QString &S() const { return other.folders().working; }
    // ImportData reads the source's repository from disk, so every change to other's items must be
    // saved before an import.
    void saveSource() { SaveRepository(other.state); }
    QString file(const QString &path, const QByteArray &bytes = "bytes") { return t.writeFile(path, bytes); }
};

// --- the folder list -------------------------------------------------------------------------------

TEST(FolderListRules, AddDeleteAndOpening)
{
    QStringList list{QStringLiteral("/data/"), QStringLiteral("/Sync/Hoard/")};
    // Adding ignores letter case and the trailing slash, so both spellings of /Sync/Hoard/ are
    // refused; /other is stored with a slash added, which makes /other/ a duplicate; an empty
    // folder is refused.
    const struct
    {
        const char *folder;
        bool added;
    } adds[] = {{"/sync/hoard", false}, {"/SYNC/HOARD/", false}, {"/other", true}, {"/other/", false}, {"", false}};
    for (const auto &c : adds) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(AddWorkingFolder(list, QString::fromUtf8(c.folder)), c.added);
    }
    EXPECT_EQ(list.last(), QStringLiteral("/other/"));
    // Entry 0 is the data folder: asking to remove it along with the rest leaves it in place.
    RemoveWorkingFolders(list, {0, 1, 2});
    EXPECT_EQ(list, QStringList{QStringLiteral("/data/")}); // every entry selected: the data folder stays

    // The saved list is comma-separated and may quote an entry; the result starts with the current
    // data folder and keeps /b/, while /old data/ is gone.
    EXPECT_EQ(FolderListAtOpening(QStringLiteral("\"/old data/\",/b/"), QStringLiteral("/data/")),
              (QStringList{QStringLiteral("/data/"), QStringLiteral("/b/")}));
    // With nothing saved, the list holds just the data folder.
    EXPECT_EQ(FolderListAtOpening(QString(), QStringLiteral("/data/")), QStringList{QStringLiteral("/data/")});
}

TEST_F(DataFoldersTest, CurrentFolderIsSavedInTheDataFoldersOwnSettings)
{
    // Working folder = data folder: into the store in use ("OK" saves it).
    SaveCurrentWorkingFolder(t.state, t.folders().data(), S());
    EXPECT_EQ(Read(t.settings(), Keys::CurrentWorkingFolder), S());
    // A current folder that no longer exists gives way to the second argument.
    EXPECT_EQ(CurrentFolderAtOk(S() + QStringLiteral("gone/"), W()), W());

    // Another folder in use: the data folder's file is written apart, the store in use is not touched.
    SettingsStore before = t.settings();
    const QString data = t.folders().data();
    // From here on another folder is in use, so the data folder's settings go to their own file,
    // which is read back with LoadSettings.
    t.state.folders.setWorking(S());
    SaveCurrentWorkingFolder(t.state, data, QStringLiteral("/x/"));
    SettingsStore dataSettings;
    LoadSettings(dataSettings, data + QStringLiteral("HoardlySettings/"));
    EXPECT_EQ(Read(dataSettings, Keys::CurrentWorkingFolder), QStringLiteral("/x/"));
    // The store in use still holds S() from the first call.
    EXPECT_EQ(Read(t.settings(), Keys::CurrentWorkingFolder), S());

    // A data settings file that cannot be read is kept aside, never overwritten.
    QFile::remove(SettingsFilePath(data + QStringLiteral("HoardlySettings/")));
    file(SettingsFilePath(data + QStringLiteral("HoardlySettings/")), "garbage that is no settings text");
    SaveCurrentWorkingFolder(t.state, data, QStringLiteral("/y/"));
    // The unreadable file is renamed with a .corrupt- part and kept with its bytes, and there is
    // exactly one such file.
    const QStringList aside = QDir(data + QStringLiteral("HoardlySettings/")).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(data + QStringLiteral("HoardlySettings/") + aside[0]), QByteArray("garbage that is no settings text"));
}

// --- conversion of stored copies -------------------------------------------------------------------

TEST_F(DataFoldersTest, ZippingAndUnzippingConvertsTheItemsCopiesOnly)
{
    file(W() + QStringLiteral("a.txt"), "alpha");
    file(W() + QStringLiteral("Photos/p1.jpg"), "jpeg");
    file(W() + QStringLiteral("Photos/sub/p2.jpg"), "jpeg2");
    file(W() + QStringLiteral("notes.txt"), "the user's own"); // no item: not the program's to convert
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    addItem(t.state, QStringLiteral("Photos"), ContentKind::Folder);
    const QStringList settingsBefore = tree(t.folders().settings);

    // true zips every item's copy and false unpacks them; converted counts each item once.
    ConversionResult zipped = ConvertAllStoredCopies(t.state, true);
    EXPECT_EQ(zipped.converted, 2);
    EXPECT_TRUE(zipped.failures.isEmpty()) << zipped.failures.join('\n').toStdString();
    // A file's archive is named caption-File.zip and a folder's caption-Folder.zip; the listing is
    // sorted by name, capitals first.
    EXPECT_EQ(QDir(W()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("HoardlySettings"), QStringLiteral("Photos-Folder.zip"),
                           QStringLiteral("a.txt-File.zip"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(ReadFirstZipEntry(W() + QStringLiteral("a.txt-File.zip")), QByteArray("alpha"));

    ConversionResult unzipped = ConvertAllStoredCopies(t.state, false);
    EXPECT_EQ(unzipped.converted, 2);
    EXPECT_EQ(readAll(W() + QStringLiteral("a.txt")), QByteArray("alpha"));
    EXPECT_EQ(readAll(W() + QStringLiteral("Photos/sub/p2.jpg")), QByteArray("jpeg2"));
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("a.txt-File.zip")));
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("Photos-Folder.zip")));
    // No Staging/ path is left in the settings folder after unpacking.
    EXPECT_EQ(tree(t.folders().settings).filter(QStringLiteral("Staging/")), QStringList());
    Q_UNUSED(settingsBefore);
}

TEST_F(DataFoldersTest, AnsweringNoKeepsTheOptionAndEveryCopy)
{
    file(W() + QStringLiteral("a.txt"), "alpha");
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    Write(t.settings(), Keys::ZipFolder, true); // as "OK" wrote it
    // The confirmation is answered No, so the conversion does not run.
    t.prompts.answers = {IPrompts::Button::No};
    // Refusing returns false and sets ZipFolder back to false, both in memory and in the saved
    // settings file, so the option matches the copies, which stay plain.
    EXPECT_FALSE(ConvertStoredCopies(t.state, true));
    EXPECT_FALSE(Read(t.settings(), Keys::ZipFolder));
    SettingsStore saved;
    LoadSettings(saved, t.folders().settings);
    EXPECT_FALSE(Read(saved, Keys::ZipFolder));
    EXPECT_TRUE(QFileInfo(W() + QStringLiteral("a.txt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("a.txt-File.zip")));
}

TEST_F(DataFoldersTest, AFailedConversionLosesNothingAndSaysWhy)
{
    // A full disk: the archive cannot be written. The plain copy stays and is still the item's copy.
    file(W() + QStringLiteral("big.bin"), noise(256 * 1024));
    file(W() + QStringLiteral("Album/one.bin"), noise(256 * 1024));
    addItem(t.state, QStringLiteral("big.bin"), ContentKind::File);
    addItem(t.state, QStringLiteral("Album"), ContentKind::Folder);
    ConversionResult result;
    {
        // The limit holds only inside this block and ends before the expectations run.
        FileSizeLimit full(4096);
        result = ConvertAllStoredCopies(t.state, true);
    }
    EXPECT_EQ(result.converted, 0);
    ASSERT_EQ(result.failures.size(), 2);
    // The first failure starts with big.bin's caption.
    EXPECT_TRUE(result.failures[0].startsWith(QStringLiteral("big.bin: "))) << result.failures[0].toStdString();
    EXPECT_EQ(readAll(W() + QStringLiteral("big.bin")).size(), 256 * 1024);
    EXPECT_EQ(readAll(W() + QStringLiteral("Album/one.bin")).size(), 256 * 1024);
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("big.bin-File.zip")));
    // big.bin's plain copy is still found as the item's stored copy.
    EXPECT_TRUE(FindStoredCopy(t.folders(), QStringLiteral("big.bin"), false, true).has_value());
    EXPECT_FALSE(ConversionSummary(t.state, result).isEmpty());

    // An archive holding an entry that cannot be unpacked safely is not given up for a partial folder.
    ConvertAllStoredCopies(t.state, true);
    ASSERT_TRUE(QFileInfo(W() + QStringLiteral("Album-Folder.zip")).isFile());
    {
        zip_t *z = zip_open(QFile::encodeName(W() + QStringLiteral("Album-Folder.zip")).constData(), 0, nullptr);
        ASSERT_NE(z, nullptr);
        // The buffer is a string literal, so libzip is told not to free it (the last argument, 0);
        // zip_close writes the added entry into the archive.
        zip_source_t *src = zip_source_buffer(z, "evil", 4, 0);
        // The name of this entry climbs out of the folder it would be unpacked into.
        zip_file_add(z, "../escape.txt", src, ZIP_FL_ENC_UTF_8);
        zip_close(z);
    }
    const ConversionResult back = ConvertAllStoredCopies(t.state, false);
    ASSERT_EQ(back.failures.size(), 1);
    EXPECT_TRUE(back.failures[0].startsWith(QStringLiteral("Album: "))) << back.failures[0].toStdString();
    // The archive stays, no partial Album folder is made, and escape.txt does not appear in the
    // program folder.
    EXPECT_TRUE(QFileInfo(W() + QStringLiteral("Album-Folder.zip")).isFile());
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("Album")));
    EXPECT_FALSE(QFileInfo::exists(t.folders().program + QStringLiteral("escape.txt")));
}

TEST_F(DataFoldersTest, BothFormsPresentAreBothKept)
{
    file(W() + QStringLiteral("a.txt"), "plain");
    // The archive's place holds bytes that are no archive; with both forms present, the conversion
    // reports one failure and changes neither file.
    file(W() + QStringLiteral("a.txt-File.zip"), "not even a zip");
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    const ConversionResult result = ConvertAllStoredCopies(t.state, true);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(readAll(W() + QStringLiteral("a.txt")), QByteArray("plain"));
    EXPECT_EQ(readAll(W() + QStringLiteral("a.txt-File.zip")), QByteArray("not even a zip"));
}

TEST_F(DataFoldersTest, ANameTakenBySomethingElseIsNeverReplaced)
{
    // The unpacked file's place is held by a folder of the user's: the archive stays, the folder too.
    file(W() + QStringLiteral("a.txt/inside"), "the user's");
    file(W() + QStringLiteral("b.txt"), "b");
    // A real archive made from b.txt, renamed to the name a.txt's archive would have.
    ZipItemFile(W() + QStringLiteral("b.txt"), W());
    QFile::rename(W() + QStringLiteral("b.txt-File.zip"), W() + QStringLiteral("a.txt-File.zip"));
    addItem(t.state, QStringLiteral("a.txt"), ContentKind::File);
    // Unpacking would need the place held by the user's folder a.txt, so nothing is converted, and
    // both the folder and the archive stay.
    const ConversionResult result = ConvertAllStoredCopies(t.state, false);
    EXPECT_EQ(result.converted, 0);
    EXPECT_EQ(result.failures.size(), 1);
    EXPECT_EQ(readAll(W() + QStringLiteral("a.txt/inside")), QByteArray("the user's"));
    EXPECT_TRUE(QFileInfo(W() + QStringLiteral("a.txt-File.zip")).isFile());
}

TEST_F(DataFoldersTest, ConversionCanBeCancelledAndSaysHowFar)
{
    for (int i = 0; i < 10; ++i) {
        file(W() + QStringLiteral("f%1.txt").arg(i), "x");
        addItem(t.state, QStringLiteral("f%1.txt").arg(i), ContentKind::File);
    }
    // With a report after each item, reports come at 0, 1, 2 and 3 of 10, so the second reads 1 of
    // 10; the fourth cancels after 3 items are done and zipped.
    t.prompts.cancelAfterProgress = 4;
    const ConversionResult result = ConvertAllStoredCopies(t.state, true, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(result.converted, 3);
    EXPECT_EQ(t.prompts.progress.value(1).right(7), QStringLiteral("1 of 10"));
    // Every item, whether zipped or left plain, still has a stored copy after the cancel.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(FindStoredCopy(t.folders(), QStringLiteral("f%1.txt").arg(i), false, true).has_value()) << i;
}

// --- import ---------------------------------------------------------------------------------------

TEST_F(DataFoldersTest, ImportNamesCopiesFreeAndReplacesTheCaptionInTheContent)
{
    // a.txt, a1.txt and a2.txt are taken, so the imported a.txt gets the first free number, 3.
    for (const char *name : {"a.txt", "a1.txt", "a2.txt"})
        file(W() + QString::fromUtf8(name), "mine");
    file(W() + QStringLiteral("Photos/x"), "mine");
    other.writeFile(S() + QStringLiteral("a.txt"), "theirs");
    other.writeFile(S() + QStringLiteral("Photos/y"), "theirs");
    // The number goes before the last extension only, so archive.tar.gz becomes archive.tar1.gz.
    other.writeFile(S() + QStringLiteral("archive.tar.gz"), "gz");
    file(W() + QStringLiteral("archive.tar.gz"), "mine");
    // The content names the caption in other letter case after a slash and again plainly at the
    // end; only the first is rewritten to the new name, as checked below.
    addItem(other.state, QStringLiteral("a.txt"), ContentKind::File, QStringLiteral("/home/u/A.TXT and a.txt"));
    addItem(other.state, QStringLiteral("Photos"), ContentKind::Folder);
    addItem(other.state, QStringLiteral("archive.tar.gz"), ContentKind::File);
    saveSource();

    const ImportResult result = ImportData(t.state, S());
    EXPECT_EQ(result.imported, 3);
    EXPECT_TRUE(result.skipped.isEmpty()) << result.skipped.join('\n').toStdString();
    EXPECT_EQ(t.storedCaptions(), (QStringList{QStringLiteral("a3.txt"), QStringLiteral("Photos1"), QStringLiteral("archive.tar1.gz")}));
    const ItemRecord &first = t.state.items.storedRecord(0);
    // The group from the source record carries over.
    EXPECT_EQ(first.values.text(fGroup), QStringLiteral("kept"));
    EXPECT_EQ(first.values[fTheContent].toString(), QStringLiteral("/home/u/a3.txt and a.txt"));
    EXPECT_EQ(readAll(W() + QStringLiteral("a3.txt")), QByteArray("theirs"));
    EXPECT_EQ(readAll(W() + QStringLiteral("a.txt")), QByteArray("mine"));
    EXPECT_EQ(readAll(W() + QStringLiteral("Photos1/y")), QByteArray("theirs"));
    EXPECT_EQ(readAll(W() + QStringLiteral("Photos/x")), QByteArray("mine"));
    EXPECT_EQ(t.state.items.storedRecord(1).values.number(fContentType), ContentKind::Folder);
    EXPECT_EQ(readAll(S() + QStringLiteral("a.txt")), QByteArray("theirs")); // the source is not changed
}

TEST_F(DataFoldersTest, ImportKindsMissingCopiesAndHostileCaptions)
{
    // Each case gives a source caption and kind and the kind expected after import, -1 meaning
    // skipped. HTML becomes text, and a URL or an address becomes a URL. A file-like item is
    // skipped when its copy is missing or its caption is '..', climbs out or holds a newline. A
    // folder without a usable copy, '..' and HoardlySettings included, arrives as text, as does
    // gone.png with its own icon.
    const struct
    {
        const char *caption;
        int kind;
        int expectedKind; // -1: skipped
    } cases[] = {
        {"Some <b>HTML</b>", ContentKind::Html, ContentKind::Text},
        {"http://example.org/page", ContentKind::RichText, ContentKind::Url},
        {"someone@example.org", ContentKind::Text, ContentKind::Url},
        {"gone.txt", ContentKind::File, -1},          // its copy is missing: skipped, the rest goes on
        {"gone.png", 9, ContentKind::Text},           // own icon, copy missing: arrives as text
        {"GoneFolder", ContentKind::Folder, ContentKind::Text},
        {"..", ContentKind::File, -1},
        {"../../escape", ContentKind::Image, -1},
        {"..", ContentKind::Folder, ContentKind::Text},
        {"a\nb", ContentKind::File, -1},
        {"HoardlySettings", ContentKind::Folder, ContentKind::Text},
        {"last.txt", ContentKind::File, ContentKind::File},
    };
    other.writeFile(S() + QStringLiteral("last.txt"), "last");
    for (const auto &c : cases)
        addItem(other.state, QString::fromUtf8(c.caption), c.kind);
    saveSource();

    const ImportResult result = ImportData(t.state, S());
    QStringList expectedCaptions;
    int skipped = 0;
    for (const auto &c : cases) {
        if (c.expectedKind < 0)
            ++skipped;
        else
            expectedCaptions << QString::fromUtf8(c.caption);
    }
    EXPECT_EQ(t.storedCaptions(), expectedCaptions);
    EXPECT_EQ(result.skipped.size(), skipped);
    // Four items arrive as text: gone.png, GoneFolder, the '..' folder and HoardlySettings.
    EXPECT_EQ(result.asText.size(), 4);
    int row = 0;
    for (const auto &c : cases) {
        if (c.expectedKind < 0)
            continue;
        SCOPED_TRACE(c.caption);
        const int kind = int(t.state.items.storedRecord(row++).values.number(fContentType));
        // The file case is checked only for being file-like, since the imported kind need not
        // equal File.
        if (c.expectedKind == ContentKind::File)
            EXPECT_TRUE(ContentKind::isFileLike(kind));
        else
            EXPECT_EQ(kind, c.expectedKind);
    }
    // Nothing was written outside the working folder.
    EXPECT_EQ(QDir(t.folders().program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("data")});
    EXPECT_FALSE(ImportSummary(t.state, S(), result).isEmpty());
}

TEST_F(DataFoldersTest, ImportRefusesTheWrongSources)
{
    // inner/ holds a settings folder, so it is refused for lying inside the working folder, not
    // for lacking settings.
    QDir().mkpath(W() + QStringLiteral("inner/HoardlySettings"));
    QDir().mkpath(other.folders().program + QStringLiteral("plain"));
    // A link that points to itself and so never resolves.
    QFile::link(other.folders().program + QStringLiteral("loop"), other.folders().program + QStringLiteral("loop"));
    // A link from outside that leads back into the working folder.
    QFile::link(W(), other.folders().program + QStringLiteral("toWorking"));
    const struct
    {
        const char *what;
        QString source;
        bool refused;
    } cases[] = {
        {"empty", QStringLiteral("  "), true},
        {"the current folder's text", W(), true},
        {"missing", S() + QStringLiteral("nothing/"), true},
        {"no settings folder", other.folders().program + QStringLiteral("plain/"), true},
        {"inside the working folder", W() + QStringLiteral("inner/"), true},
        {"a link to the working folder", other.folders().program + QStringLiteral("toWorking/"), true},
        {"a symbolic link loop", other.folders().program + QStringLiteral("loop/"), true},
        {"another working folder", S(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A non-empty refusal text means the source is refused; the third argument is the folder
        // shown as Current.
        EXPECT_EQ(!ImportRefusal(t.state, c.source, W()).isEmpty(), c.refused);
    }
    // The working folder itself, while "Current:" shows another.
    EXPECT_FALSE(ImportRefusal(t.state, W(), S()).isEmpty());

    // The button says why and imports nothing.
    RunImportData(t.state, W() + QStringLiteral("inner/"), W());
    EXPECT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.questions.isEmpty());
}

TEST_F(DataFoldersTest, ImportReadsTheJournalAndRefusesDamagedOrNewerRepositories)
{
    addItem(other.state, QStringLiteral("one"), ContentKind::Text);
    saveSource();
    // After compaction the repository holds "one"; "two" is then saved to the journal only, so
    // importing both shows that the journal is read.
    CompactRepository(other.state);
    addItem(other.state, QStringLiteral("two"), ContentKind::Text); // only in the journal
    saveSource();
    EXPECT_EQ(ImportData(t.state, S()).imported, 2);
    EXPECT_EQ(t.storedCaptions(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    CompactRepository(other.state);
    const QString repository = RepositoryFilePath(other.folders().settings);
    QByteArray newer = Unscrambled(readAll(repository));
    // One byte of the unscrambled data is changed and the result scrambled again, giving the case
    // named newer format.
    newer[8] = char(99);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {{"foreign", QByteArray("PK\x03\x04 someone else's")}, {"newer format", Scrambled(newer)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the source's repository file; the import must fail with an error, add
        // nothing to the two items already imported and leave the file as it was written.
        QFile::remove(repository);
        other.writeFile(repository, c.bytes);
        const ImportResult result = ImportData(t.state, S());
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(result.imported, 0);
        EXPECT_EQ(t.state.items.storedCount(), 2);
        EXPECT_EQ(readAll(repository), c.bytes); // the source is never rewritten
    }
}

TEST_F(DataFoldersTest, ImportFollowsNoLinkOutOfTheSource)
{
    // secret.txt lies outside the source's working folder, and every link below points out there.
    const QString secret = other.writeFile(other.folders().program + QStringLiteral("outside/secret.txt"), "secret");
    QFile::link(secret, S() + QStringLiteral("link.txt"));
    QDir().mkpath(S() + QStringLiteral("Folder"));
    other.writeFile(S() + QStringLiteral("Folder/real.txt"), "real");
    QFile::link(other.folders().program + QStringLiteral("outside"), S() + QStringLiteral("Folder/out"));
    QFile::link(other.folders().program + QStringLiteral("outside"), S() + QStringLiteral("LinkedFolder"));
    addItem(other.state, QStringLiteral("link.txt"), ContentKind::File);
    addItem(other.state, QStringLiteral("Folder"), ContentKind::Folder);
    addItem(other.state, QStringLiteral("LinkedFolder"), ContentKind::Folder);
    saveSource();

    const ImportResult result = ImportData(t.state, S());
    // link.txt is a link to a file outside the source, so it is skipped.
    EXPECT_EQ(result.skipped.size(), 1); // link.txt
    EXPECT_EQ(result.asText.size(), 1);  // LinkedFolder: arrives as text, its target is not copied
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("link.txt")));
    EXPECT_EQ(readAll(W() + QStringLiteral("Folder/real.txt")), QByteArray("real"));
    EXPECT_TRUE(QFileInfo(W() + QStringLiteral("Folder/out")).isSymLink()); // copied as a link, never entered
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("Folder/out/secret.txt")) && !QFileInfo(W() + QStringLiteral("Folder/out")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("LinkedFolder")));
}

TEST_F(DataFoldersTest, ImportTakesEitherFormAndStoresTheWorkingFoldersForm)
{
    // Source zipped, working folder plain.
    other.writeFile(S() + QStringLiteral("z.txt"), "zipped text");
    // The source holds z.txt and Zf only as archives, and p.txt only plain.
    ZipItemFile(S() + QStringLiteral("z.txt"), S());
    other.writeFile(S() + QStringLiteral("Zf/in.txt"), "in folder");
    ZipFolderContents(S() + QStringLiteral("Zf/"), S() + QStringLiteral("Zf-Folder.zip"));
    QDir(S() + QStringLiteral("Zf")).removeRecursively();
    other.writeFile(S() + QStringLiteral("p.txt"), "plain text");
    addItem(other.state, QStringLiteral("z.txt"), ContentKind::File);
    addItem(other.state, QStringLiteral("Zf"), ContentKind::Folder);
    addItem(other.state, QStringLiteral("p.txt"), ContentKind::File);
    saveSource();

    // The working folder keeps copies plain, so both archives are unpacked on import.
    ImportResult result = ImportData(t.state, S());
    EXPECT_EQ(result.imported, 3) << result.skipped.join('\n').toStdString();
    EXPECT_EQ(readAll(W() + QStringLiteral("z.txt")), QByteArray("zipped text"));
    EXPECT_EQ(readAll(W() + QStringLiteral("Zf/in.txt")), QByteArray("in folder"));

    // Again into a zipped working folder: the names are taken now, so the copies are numbered, and the
    // archive's one entry carries the new name.
    Write(t.settings(), Keys::ZipFolder, true);
    // With zipping on, every copy is stored as an archive, and z.txt's entry takes the new name
    // z1.txt along with its item.
    result = ImportData(t.state, S());
    EXPECT_EQ(result.imported, 3) << result.skipped.join('\n').toStdString();
    EXPECT_EQ(FirstZipEntry(W() + QStringLiteral("z1.txt-File.zip")).name, QStringLiteral("z1.txt"));
    EXPECT_EQ(ReadFirstZipEntry(W() + QStringLiteral("p1.txt-File.zip")), QByteArray("plain text"));
    EXPECT_EQ(ZipEntryNames(W() + QStringLiteral("Zf1-Folder.zip")), QStringList{QStringLiteral("in.txt")});
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("p1.txt")));
}

TEST_F(DataFoldersTest, ImportOnAFullDiskSkipsWithTheReasonAndLeavesNoPart)
{
    // The 'b' bytes compress, but the working folder stores copies plain and needs the whole 512
    // KiB file, more than the 8192-byte limit allows.
    other.writeFile(S() + QStringLiteral("big.bin"), QByteArray(512 * 1024, 'b'));
    addItem(other.state, QStringLiteral("big.bin"), ContentKind::File);
    addItem(other.state, QStringLiteral("small text"), ContentKind::Text);
    saveSource();
    ImportResult result;
    {
        FileSizeLimit full(8192);
        result = ImportData(t.state, S());
    }
    EXPECT_EQ(result.imported, 1);
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_TRUE(result.skipped[0].startsWith(QStringLiteral("big.bin: "))) << result.skipped[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("big.bin")));
    // No file with big.bin in its name is left anywhere below the working folder.
    EXPECT_EQ(tree(W()).filter(QStringLiteral("big.bin")), QStringList());
}

TEST_F(DataFoldersTest, ImportSavesOnceAndCanBeCancelled)
{
    for (int i = 0; i < 50; ++i)
        addItem(other.state, QStringLiteral("text %1").arg(i), ContentKind::Text);
    saveSource();
    int saves = 0;
    // Each call of the post or delete hook counts as a save; importing 50 items must make only
    // one.
    t.state.items.setAfterPost([&] { ++saves; });
    t.state.items.setAfterDelete([&] { ++saves; });
    EXPECT_EQ(ImportData(t.state, S()).imported, 50);
    EXPECT_EQ(saves, 1);

    t.prompts.progress.clear();
    t.prompts.cancelAfterProgress = 3;
    // Reports come every 10 items, at 0, 10 and 20; the third cancels, so 20 items are imported
    // and saved once more, making 70 stored.
    const ImportResult cancelled = ImportData(t.state, S(), 10);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.imported, 20);
    EXPECT_EQ(t.state.items.storedCount(), 70);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(ImportSummary(t.state, S(), cancelled).contains(QStringLiteral("20")));
}

TEST_F(DataFoldersTest, ImportRefusesAnItemThatHoldsTheWorkingFolder)
{
    // The source is the program folder around the working folder "data".
    QDir().mkpath(t.folders().program + QStringLiteral("HoardlySettings"));
    TestState outer;
    // outer's folders are copied and given t's program folder as their working folder, so its item
    // data names t's own working folder.
    Folders around = outer.state.folders;
    around.setWorking(t.folders().program);
    outer.state.folders = around;
    addItem(outer.state, QStringLiteral("data"), ContentKind::Folder);
    SaveRepository(outer.state);
    const ImportResult result = ImportData(t.state, t.folders().program);
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.skipped.size(), 1);
    // Importing the item would copy the working folder into itself; it is skipped, and no data1 is
    // made.
    EXPECT_FALSE(QFileInfo::exists(W() + QStringLiteral("data1")));
}
} // namespace
