/*
 * Checks how SettingsStore contents are saved to and loaded from the scrambled settings file.
 * SaveSettings writes a UTF-16 text with a little-endian byte order mark, and LoadSettings reads
 * it back into a store, replacing what the store held. Each test works in its own temporary
 * folder, and the fixture reads the plain bytes back through Unscrambled. The tests cover the
 * exact file layout, parsing of values and lines, recovery from damaged input, and keeping the old
 * file when a write fails.
 */
#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"

namespace {
// Encodes each UTF-16 unit as low byte then high byte, the little-endian order the mark announces;
// for example 'A' (0x41) becomes 0x41 0x00.
QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QByteArray plainFile() const { return Unscrambled(ReadWholeFile(SettingsFilePath(folder()))); }
    // Writes a hand-made settings file: the given UTF-16 lines behind the mark, scrambled.
    void writeLines(const QString &text)
    {
        WriteFileAtomically(SettingsFilePath(folder()), Scrambled(QByteArray("\xFF\xFE", 2) + utf16(text)));
    }
    // Seeds an entry before loading so tests can check that LoadSettings drops what the store held
    // before.
    SettingsStore loaded() const
    {
        SettingsStore store;
        store.writeString(QStringLiteral("Old"), QStringLiteral("Key"), QStringLiteral("gone after loading"));
        LoadSettings(store, folder());
        return store;
    }

    QTemporaryDir m_dir;
};
}

// An empty store still gets the two-byte mark, so a file of size 2 means no sections at all.
TEST_F(SettingsFileTest, EmptyStoreIsTheByteOrderMarkOnly)
{
    SaveSettings(folder(), SettingsStore());
    EXPECT_EQ(QFileInfo(SettingsFilePath(folder())).size(), 2);
    EXPECT_EQ(plainFile(), QByteArray("\xFF\xFE", 2));
}

// Lines end in CR LF, and each section ends with a blank line.
TEST_F(SettingsFileTest, SmallStoreHasExactUtf16Lines)
{
    SettingsStore store;
    Write(store, Keys::ZipFolder, true);
    SaveSettings(folder(), store);
    EXPECT_EQ(plainFile(), QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("[General Settings]\r\nZipFolder=1\r\n\r\n")));
}

// "b"/"K1" matches the existing "B"/"k1" without regard to case, so the value is replaced where it
// stands and the first spelling is kept. An empty value is written as "k3=", and each section
// keeps the order in which it was first written.
TEST_F(SettingsFileTest, RoundTripKeepsOrderAndReplacesInPlace)
{
    SettingsStore store;
    store.writeString(QStringLiteral("B"), QStringLiteral("k1"), QStringLiteral("v1"));
    store.writeString(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("\u00e9\u4e2d"));
    store.writeString(QStringLiteral("b"), QStringLiteral("K1"), QStringLiteral("v1b"));
    store.writeString(QStringLiteral("B"), QStringLiteral("k3"), QString());
    SaveSettings(folder(), store);
    EXPECT_EQ(loaded().toLines(), (QStringList{QStringLiteral("[B]"), QStringLiteral("k1=v1b"), QStringLiteral("k3="),
                                               QString(), QStringLiteral("[A]"), QStringLiteral("k2=\u00e9\u4e2d"), QString()}));
}

// Port and LimitItems are both stored as 0x1F, in the two hex spellings, and both read as 31.
// Values that are empty or do not parse fall back to each key's own default, which differs from
// key to key, as CopyText and PlaySound show.
TEST_F(SettingsFileTest, TypedReadsOfStoredValues)
{
    writeLines(QStringLiteral("[Email]\r\nPort=0x1F\r\n[General Settings]\r\nLimitItems=$1F\r\nLimitKB=abc\r\n"
                              "OlderThanDays=\r\nZipFolder=2\r\nCopyText=\r\nPlaySound=\r\nWarnLimit=-3\r\n"));
    const SettingsStore store = loaded();
    EXPECT_EQ(Read(store, Keys::Port), 31);
    EXPECT_EQ(Read(store, Keys::LimitItems), 31);
    EXPECT_EQ(Read(store, Keys::LimitKB), 0);        // does not parse: default
    EXPECT_EQ(Read(store, Keys::OlderThanDays), 0);  // empty: default
    EXPECT_EQ(Read(store, Keys::WarnLimit), -3);
    EXPECT_TRUE(Read(store, Keys::ZipFolder));       // any non-zero number is true
    EXPECT_TRUE(Read(store, Keys::CopyText));        // empty: default true
    EXPECT_FALSE(Read(store, Keys::PlaySound));      // empty: default false
    EXPECT_FALSE(store.hasKey(QStringLiteral("Old"), QStringLiteral("Key")));
}

// Hex prefixes are 0x, 0X or $. "0xFFFFFFFF" is taken as a 32-bit pattern, so it gives -1, while
// the decimal "2147483648" is one above the int range and is refused. A prefix with no digits,
// trailing junk or a decimal point also fails.
TEST_F(SettingsFileTest, IntegerParsingRejectsWhatIsNotANumber)
{
    const struct
    {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"0x1F", true, 31}, {"0X1f", true, 31}, {"$1F", true, 31}, {"42", true, 42}, {"-7", true, -7},
                 {"abc", false, 0}, {"", false, 0},   {"0x", false, 0},  {"$", false, 0},  {"12abc", false, 0},
                 {"0xFFFFFFFF", true, -1}, {"2147483648", false, 0}, {"1.5", false, 0}};
    for (const auto &c : cases) {
        int value = 0;
        EXPECT_EQ(SettingsStore::parseInteger(QString::fromLatin1(c.text), &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Keys before the first section are dropped, lines starting with ';' are skipped, and spaces
// around brackets, keys and values are trimmed. A line with no '=' still creates the key.
TEST_F(SettingsFileTest, LinesAreTrimmedAndKeysIgnoreCase)
{
    writeLines(QStringLiteral("ignored=before any section\r\n  [ general settings ]  \r\n; a comment\r\n"
                              "   ZipFolder   =   1   \r\nzipfolder=0\r\nlanguage=Deutsch\r\nNoValue\r\n"));
    const SettingsStore store = loaded();
    EXPECT_TRUE(Read(store, Keys::ZipFolder)); // the first of repeated keys wins
    EXPECT_EQ(Read(store, Keys::Language), QStringLiteral("Deutsch"));
    EXPECT_TRUE(store.hasKey(QStringLiteral("GENERAL SETTINGS"), QStringLiteral("novalue")));
    EXPECT_FALSE(store.hasKey(QStringLiteral("General Settings"), QStringLiteral("ignored")));
}

// Four bytes per iteration cover random bytes, scrambled random bytes, a single byte and an empty
// file; every case must come back with the keys' defaults.
TEST_F(SettingsFileTest, DamagedOrForeignFileGivesDefaults)
{
    QByteArray garbage;
    for (int i = 0; i < 4000; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    for (const QByteArray &bytes : {garbage, Scrambled(garbage), QByteArray("\xFF"), QByteArray()}) {
        WriteFileAtomically(SettingsFilePath(folder()), bytes);
        const SettingsStore store = loaded();
        EXPECT_EQ(Read(store, Keys::Port), 25);
        EXPECT_TRUE(Read(store, Keys::HoardlyActive));
        EXPECT_EQ(Read(store, Keys::Language), QStringLiteral("English"));
    }
}

// Without the mark the bytes are read as Latin-1, so the single byte 0xE7 becomes 'ç'.
TEST_F(SettingsFileTest, FileWithoutMarkIsReadAsLatin1)
{
    WriteFileAtomically(SettingsFilePath(folder()), Scrambled(QByteArray("[General Settings]\r\nLanguage=Fran\xE7" "ais\r\n")));
    EXPECT_EQ(Read(loaded(), Keys::Language), QStringLiteral("Fran\u00e7ais"));
}

TEST_F(SettingsFileTest, MissingFileEmptiesTheStore)
{
    // A missing file is not an error: loading simply leaves the store empty, including the seeded
    // entry.
    EXPECT_TRUE(loaded().isEmpty());
}

// The message of the raised IoError is checked for the system's error text, which on this path is
// either "Not a directory" or "No such file".
TEST_F(SettingsFileTest, WriteErrorRaisesTheSystemMessage)
{
    // A folder whose parent is a regular file cannot hold a file, whoever runs the test.
    QFile blocker(folder() + QStringLiteral("plainfile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store;
    Write(store, Keys::Port, 465);
    try {
        SaveSettings(folder() + QStringLiteral("plainfile/sub/"), store);
        FAIL() << "no error raised";
    } catch (const IoError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Not a directory")) || e.message().contains(QStringLiteral("No such file")))
            << e.message().toStdString();
    }
}

// Checks that a failed save leaves the earlier file untouched, leaves no temporary file behind and
// keeps the new value in memory. Once the size limit's scope ends, the same store saves normally.
TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile)
{
    SettingsStore store;
    Write(store, Keys::Port, 587);
    SaveSettings(folder(), store);
    const QByteArray before = ReadWholeFile(SettingsFilePath(folder()));

    // A file size limit makes the write fail the way a full disk does, also for root.
    Write(store, Keys::Server, QString(4000, QLatin1Char('s')));
    {
        // A 1024-byte limit is below the size of the new content, which holds a 4000-character
        // value, so the write fails part way.
        FileSizeLimit limit(1024);
        try {
            SaveSettings(folder(), store);
            ADD_FAILURE() << "no error raised";
        } catch (const IoError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("File too large"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(ReadWholeFile(SettingsFilePath(folder())), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
    EXPECT_EQ(Read(store, Keys::Server).size(), 4000); // the store in memory keeps the new value
    EXPECT_NO_THROW(SaveSettings(folder(), store));
}
