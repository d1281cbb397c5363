/*
 * Tests the file helpers on real files in a temporary folder: sizes in KB rounded half to even,
 * folder sizes summed over all depths with an optional early stop, zipping one file into a working
 * folder, deleting files whose names match a pattern, clearing a folder and removing empty
 * subfolders. In the fixture, path builds names below the temporary folder, make writes a file of
 * a given size after creating its parent folders, and exists checks a relative name.
 */
#include "core/Errors.h"
#include "core/files/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {
class FileHelpersTest : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void; the file is closed when f leaves scope.
    QString make(const QString &relative, qint64 bytes = 3)
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return full;
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    QTemporaryDir m_dir;
};
}

TEST_F(FileHelpersTest, SizesRoundToNearestKBHalvesToEven)
{
    const struct
    {
        qint64 bytes;
        qint64 kb;
    } cases[] = {{0, 0}, {512, 0}, {513, 1}, {1535, 1}, {1536, 2}, {2560, 2}, {3584, 4}, {1024, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeKB(make(QStringLiteral("f%1").arg(c.bytes), c.bytes)), c.kb) << c.bytes;
    // 5 GiB is 5 × 1024 × 1024 = 5242880 KB; the LL suffix keeps the product in 64 bits.
    EXPECT_EQ(BytesToKB(5LL * 1024 * 1024 * 1024), 5242880);
    EXPECT_EQ(FileSizeKB(path(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FileSizeKB(m_dir.path()), -1); // a folder has no file size
}

TEST_F(FileHelpersTest, FolderSizeSumsAllDepthsAndStopsEarly)
{
    EXPECT_EQ(FolderSizeKB(path(QString())), 0);
    for (int i = 0; i < 5; ++i)
        make(QStringLiteral("d%1/sub/f%1").arg(i), 4 * 1024);
    make(QStringLiteral(".hidden"), 2 * 1024);
    // Five files of 4 KB plus the hidden 2 KB file give 20 + 2 = 22, so hidden files count.
    EXPECT_EQ(FolderSizeKB(path(QString())), 22);
    // The first running sum above the limit, not the whole size.
    const qint64 stopped = FolderSizeKB(path(QString()), 10);
    // The running sum passes 10 at 12 (4+4+4) or at 14 (4+4+2+4 or 2+4+4+4), depending on the
    // order of visits.
    EXPECT_GT(stopped, 10);
    EXPECT_LE(stopped, 14);
}

TEST_F(FileHelpersTest, ZipItemFileLeavesOneDeflateEntryReadableElsewhere)
{
    const QByteArray content = QByteArray("some text that compresses well ").repeated(200);
    // Created empty so that make builds the src folder; the space must pass unchanged into the
    // archive name and the entry name.
    const QString file = make(QStringLiteral("src/a b.txt"), 0);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString working = path(QStringLiteral("work/"));
    QDir().mkpath(working);
    ZipItemFile(file, working);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The archive is the file name plus -File.zip, placed directly in the working folder, whose
    // path ends in a slash.
    const QString zipPath = working + QStringLiteral("a b.txt-File.zip");
    ASSERT_TRUE(QFileInfo::exists(zipPath));

    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &st), 0);
    EXPECT_STREQ(st.name, "a b.txt");
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(st.size, zip_uint64_t(content.size()));
    zip_close(archive);

    // unzip -p prints the entry, so the archive is checked by a reader other than libzip.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath, QStringLiteral("a b.txt")});
    if (!unzip.waitForStarted())
        GTEST_SKIP() << "unzip is not installed";
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(unzip.exitCode(), 0);
    EXPECT_EQ(unzip.readAllStandardOutput(), content);
}

TEST_F(FileHelpersTest, ZipOfMissingFileRaises)
{
    EXPECT_THROW(ZipItemFile(path(QStringLiteral("nothing.txt")), path(QString())), IoError);
}

TEST_F(FileHelpersTest, MatchingFilesAreDeletedAtAllDepths)
{
    // Against *;a.txt, the numbered copies at every depth and the hidden .4;a.txt match; a.txt
    // lacks the semicolon, 1;A.TXT differs in case, and 1;a1.txt and 1;a[1].txt have more after
    // it.
    for (const char *name : {"1;a.txt", "sub/2;a.txt", "sub/deep/3;a.txt", "a.txt", "1;b.txt", "1;A.TXT", "1;a1.txt",
                             "1;a[1].txt", "sub/.4;a.txt"})
        make(QString::fromLatin1(name));
    DeleteMatchingFiles(path(QString()), QStringLiteral("*;a.txt"));
    for (const char *gone : {"1;a.txt", "sub/2;a.txt", "sub/deep/3;a.txt", "sub/.4;a.txt"})
        EXPECT_FALSE(exists(QString::fromLatin1(gone))) << gone;
    for (const char *kept : {"a.txt", "1;b.txt", "1;A.TXT", "1;a1.txt", "1;a[1].txt"})
        EXPECT_TRUE(exists(QString::fromLatin1(kept))) << kept;

    // Brackets in a stored name are plain characters, never a set that matches another file.
    DeleteMatchingFiles(path(QString()), QStringLiteral("*;a[1].txt"));
    EXPECT_FALSE(exists(QStringLiteral("1;a[1].txt")));
    EXPECT_TRUE(exists(QStringLiteral("1;a1.txt")));
    // Each ? stands for one character, so 1;b.txt matches, but 1;a1.txt has two characters before
    // .txt.
    DeleteMatchingFiles(path(QString()), QStringLiteral("?;?.txt"));
    EXPECT_FALSE(exists(QStringLiteral("1;b.txt")));
    EXPECT_TRUE(exists(QStringLiteral("1;a1.txt")));
}

TEST_F(FileHelpersTest, ClearFolderKeepsOrRemovesTheFolder)
{
    for (bool remove : {false, true}) {
        const QString top = QStringLiteral("top%1/").arg(remove);
        make(top + QStringLiteral("f"));
        make(top + QStringLiteral("a/b/c/f"));
        make(top + QStringLiteral("a/.h/f"));
        QDir().mkpath(path(top + QStringLiteral("empty/inner")));
        ClearFolder(path(top), remove);
        EXPECT_EQ(exists(top), !remove);
        if (!remove) {
            EXPECT_TRUE(QDir(path(top)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        }
    }
    EXPECT_NO_THROW(ClearFolder(path(QStringLiteral("never-existed/")), true));
}

TEST_F(FileHelpersTest, DeleteSubfoldersNeedsThemEmpty)
{
    make(QStringLiteral("x/y/f"));
    // x/y still holds a file, so the call throws.
    EXPECT_THROW(DeleteSubfolders(path(QString())), IoError);
    QDir().mkpath(path(QStringLiteral("p/q/r")));
    QFile::remove(path(QStringLiteral("x/y/f")));
    // The nested empty folders p/q/r and x/y all go.
    DeleteSubfolders(path(QString()));
    EXPECT_TRUE(QDir(path(QString())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}
