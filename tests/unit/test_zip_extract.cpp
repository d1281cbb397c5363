/*
 * Unit tests for zip extraction. Each test builds an archive with libzip directly, so entry names
 * and link entries can be anything, then runs the extraction functions and checks the tree they
 * leave on disk. everythingBelow lists a folder recursively so that whole trees can be compared,
 * and TestState gives each test its own temporary and unzip folders. The tests check that names
 * and links leading out of the target are refused and that a folder survives a zip round trip with
 * its links. They also check that a failed write leaves the older file in place.
 */
#include "FileSizeLimit.h"
#include "TestState.h"

#include "core/storedcopies/FileCopy.h"
#include "core/storedcopies/ZipExtract.h"
#include "core/Errors.h"
#include "core/files/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {
// One archive entry to write; with link set, data is the link's target text rather than file
// contents.
struct Entry
{
    const char *name;
    QByteArray data;
    bool link = false;
};

// Writes an archive as a hostile program could: any names, links with any target.
void writeArchive(const QString &path, const QList<Entry> &entries)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const Entry &e : entries) {
        // The final 1 hands the strdup copy to libzip, which frees it together with the source.
        zip_source_t *s = zip_source_buffer(z, ::strdup(e.data.constData()), zip_uint64_t(e.data.size()), 1);
        const zip_int64_t i = zip_file_add(z, e.name, s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name;
        if (e.link)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the archive only on zip_close, so a failure here leaves no usable file.
    ASSERT_EQ(zip_close(z), 0);
}

QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    // Hidden and system entries are included so that nothing extracted goes unseen; without
    // FollowSymlinks the iterator does not descend into linked folders, so a link to /tmp is
    // listed as one entry rather than as the contents of /tmp.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // Sorted so that two listings compare equal whatever order the file system returns.
    found.sort();
    return found;
}
}

TEST(ZipEntryNames, SafeNames)
{
    const struct
    {
        const char *name;
        bool safe;
    } cases[] = {{"a.txt", true},       {"dir/a.txt", true},  {"dir/", true},        {"..a/b..", true},
                 {"../a.txt", false},   {"a/../../b", false}, {"/etc/passwd", false}, {"C:/x", false},
                 {"a\\..\\..\\b", false}, {"./a", false},     {"", false},           {"/", false}};
    // Accepted: plain names, a trailing slash for a folder, and ".." inside a longer name;
    // refused: a ".." or "." component, a leading slash, a drive letter, backslash separators, and
    // an empty or bare "/" name.
    for (const auto &c : cases)
        EXPECT_EQ(IsSafeZipEntryName(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST(ExtractZip, NothingLandsOutsideTheTargetFolder)
{
    TestState t;
    const QString target = t.folders().temp + QStringLiteral("out/");
    const QString zip = t.folders().temp + QStringLiteral("evil.zip");
    writeArchive(zip, {{"../escaped.txt", "x"},
                       {"/abs.txt", "x"},
                       {"ok/inner.txt", "fine"},
                       {"up", "..", true},
                       {"up/through-link.txt", "x"},
                       {"far", "/tmp", true},
                       {"far/through-absolute-link.txt", "x"},
                       {"plain.txt", "plain"}});
    // Four entries are written: ok/inner.txt, plain.txt and the links up and far; the names
    // starting with "../" or "/" and the two files whose path runs through a link are skipped.
    EXPECT_EQ(ExtractZip(zip, target), 4);
    // Five paths, because the folder ok is created for its file; up and far stay links and nothing
    // is written through them.
    EXPECT_EQ(everythingBelow(target),
              (QStringList{QStringLiteral("far"), QStringLiteral("ok"), QStringLiteral("ok/inner.txt"),
                           QStringLiteral("plain.txt"), QStringLiteral("up")}));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("up")).isSymLink());
    // Searches the whole temporary folder, one level above the target, where "../escaped.txt"
    // would have landed.
    EXPECT_EQ(everythingBelow(t.folders().temp).filter(QStringLiteral("escaped")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(t.folders().temp + QStringLiteral("through-link.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/through-absolute-link.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs.txt")));
    EXPECT_EQ(ReadWholeFile(target + QStringLiteral("ok/inner.txt")), "fine");
}

TEST(ExtractZip, FirstEntryOnlyWhenItIsAPlainName)
{
    TestState t;
    const QString zip = t.folders().temp + QStringLiteral("a.zip");
    writeArchive(zip, {{"../image1.jpg", "x"}});
    // A first entry with a refused name yields an empty path and no file.
    EXPECT_EQ(ExtractFirstZipEntry(zip, t.folders().unzip), QString());
    writeArchive(zip, {{"image1.jpg", "jpeg"}});
    EXPECT_EQ(ExtractFirstZipEntry(zip, t.folders().unzip), t.folders().unzip + QStringLiteral("image1.jpg"));
    // 4 is the length of "jpeg", the entry's data.
    EXPECT_EQ(FirstZipEntry(zip).size, 4);
    EXPECT_THROW(FirstZipEntry(t.folders().temp + QStringLiteral("missing.zip")), IoError);
}

TEST(FolderZip, RoundTripKeepsFilesAndLinks)
{
    TestState t;
    const QString tree = t.folders().temp + QStringLiteral("tree/");
    t.writeFile(tree + QStringLiteral("a.txt"), "a");
    t.writeFile(tree + QStringLiteral("sub/b.txt"), "b");
    ASSERT_EQ(::symlink("sub/b.txt", QFile::encodeName(tree + QStringLiteral("link")).constData()), 0);
    const QString zip = t.folders().temp + QStringLiteral("tree-Folder.zip");
    ZipFolderContents(tree, zip);
    const QString out = t.folders().temp + QStringLiteral("out/");
    // Three entries: a.txt, sub/b.txt and the link; sub is created for its file, so both listings
    // hold a.txt, link, sub and sub/b.txt.
    EXPECT_EQ(ExtractZip(zip, out), 3);
    EXPECT_EQ(everythingBelow(out), everythingBelow(tree));
    // The link keeps its relative target "sub/b.txt", which QFileInfo resolves against the
    // extracted folder.
    EXPECT_EQ(QFileInfo(out + QStringLiteral("link")).symLinkTarget(), out + QStringLiteral("sub/b.txt"));
}

TEST(ZipExtract, ShortWriteFailsAndLeavesNoCutOffFile)
{
    // Large entries and small ones (a small write goes through a buffer, where a short write once passed).
    for (const qsizetype size : {300 * 1024, 10 * 1024}) {
        TestState t;
        const QString zip = t.folders().temp + QStringLiteral("big.zip");
        // Entries of 300 KiB and 10 KiB; the limit of a third, 102400 or 3413 bytes, is below the
        // entry size in both cases.
        writeArchive(zip, {{"big.bin", QByteArray(size, 'x')}});
        const QString into = t.folders().unzip;
        // An older file of the same name must survive every failed extraction.
        t.writeFile(into + QStringLiteral("big.bin"), "older");
        for (bool firstOnly : {true, false}) {
            // The limit lives only in this iteration's scope, so it is lifted before the checks
            // below run.
            const FileSizeLimit full(size / 3);
            EXPECT_THROW(firstOnly ? (void)ExtractFirstZipEntry(zip, into) : (void)ExtractZip(zip, into), IoError)
                << size << " " << firstOnly;
        }
        EXPECT_EQ(ReadWholeFile(into + QStringLiteral("big.bin")), "older") << size;
        // big.bin is the only file left: no temporary or partial file remains beside it.
        EXPECT_EQ(QDir(into).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.bin")});
    }
}
