#include "core/files/AtomicFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/Translation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray utf16File(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

class TranslationTest : public ::testing::Test
{
protected:
    TranslationTest() { Write(store, Keys::Language, QStringLiteral("Deutsch")); }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    void writeLanguage(const QString &name, const QByteArray &bytes) { WriteFileAtomically(folder() + name + QStringLiteral(".clf"), bytes); }
    QString tr(const QString &text) const { return Translate(store, folder(), text); }

    QTemporaryDir m_dir;
    SettingsStore store;
};
}

TEST_F(TranslationTest, LooksUpTheStringsSection)
{
    writeLanguage(QStringLiteral("Deutsch"),
                  utf16File(QStringLiteral("[Other]\r\nCancel=Nein\r\n[Strings]\r\n; comment\r\n  settings  =  R\u00e9glages  \r\n"
                                           "Open=\"  \u00d6ffnen \"\r\nQuoted='''x'''\r\nMixed=\"y'\r\nEmpty=\r\nSettings=second\r\n"
                                           "a=b=c\r\n[More]\r\nExit=Ende\r\n")));
    const struct
    {
        QString english;
        QString shown;
    } cases[] = {
        {QStringLiteral("Settings"), QStringLiteral("R\u00e9glages")},       // keys ignore case; first wins
        {QStringLiteral("SETTINGS"), QStringLiteral("R\u00e9glages")},
        {QStringLiteral("Open"), QStringLiteral("  \u00d6ffnen ")},          // one pair of quotes goes
        {QStringLiteral("Quoted"), QStringLiteral("''x''")},
        {QStringLiteral("Mixed"), QStringLiteral("\"y'")},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("a"), QStringLiteral("b=c")},                          // the first "=" ends the key
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancel")},                  // other sections are ignored
        {QStringLiteral("Exit"), QStringLiteral("Exit")},
        {QStringLiteral("Settings\r\nmore"), QStringLiteral("Settings\r\nmore")}, // a line break never matches
        {QStringLiteral("Unknown"), QStringLiteral("Unknown")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tr(c.english), c.shown) << c.english.toStdString();
}

TEST_F(TranslationTest, EnglishOpensNoFile)
{
    writeLanguage(QStringLiteral("English"), utf16File(QStringLiteral("[Strings]\r\nSettings=Wrong\r\n")));
    Write(store, Keys::Language, QStringLiteral("English"));
    EXPECT_EQ(tr(QStringLiteral("Settings")), QStringLiteral("Settings"));
    EXPECT_EQ(tr(QString(3000, QLatin1Char('x'))).size(), 3000); // no cap without a language
    EXPECT_FALSE(OpenChosenLanguage(store, folder()).has_value());
}

TEST_F(TranslationTest, ResultsAreCutTo2047Characters)
{
    writeLanguage(QStringLiteral("Deutsch"), utf16File(QStringLiteral("[Strings]\r\nLong=") + QString(3000, QLatin1Char('y'))));
    EXPECT_EQ(tr(QStringLiteral("Long")), QString(2047, QLatin1Char('y')));
    EXPECT_EQ(tr(QString(3000, QLatin1Char('x'))), QString(2047, QLatin1Char('x')));
    Write(store, Keys::Language, QStringLiteral("Missing"));
    EXPECT_EQ(tr(QString(3000, QLatin1Char('x'))).size(), 2047);
}

TEST_F(TranslationTest, FileWithoutMarkIsLatin1AndIsReadAtEveryCall)
{
    writeLanguage(QStringLiteral("Deutsch"), QByteArray("[Strings]\nSettings=Einstellungen f\xFCr\n"));
    EXPECT_EQ(tr(QStringLiteral("Settings")), QStringLiteral("Einstellungen f\u00fcr"));
    writeLanguage(QStringLiteral("Deutsch"), QByteArray("[Strings]\nSettings=Optionen\n"));
    EXPECT_EQ(tr(QStringLiteral("Settings")), QStringLiteral("Optionen"));
}

TEST_F(TranslationTest, FileWithoutMarkIsUtf8WhenItIsValidUtf8)
{
    // What Linux editors write: UTF-8, with or without its own mark. Only bytes that are not valid
    // UTF-8 are taken as Latin-1.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8", QByteArray("[Strings]\nItems=Eintr\xC3\xA4ge \xE2\x82\xAC\n"), QStringLiteral("Eintr\u00e4ge \u20ac")},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF[Strings]\nItems=Eintr\xC3\xA4ge\n"), QStringLiteral("Eintr\u00e4ge")},
        {"Latin-1", QByteArray("[Strings]\nItems=Eintr\xE4ge\n"), QStringLiteral("Eintr\u00e4ge")},
        {"Latin-1 that starts like UTF-8", QByteArray("[Strings]\nItems=\xC3\xA4 und \xE4\n"), QStringLiteral("\u00c3\u00a4 und \u00e4")},
        {"ASCII", QByteArray("[Strings]\nItems=Elemente\n"), QStringLiteral("Elemente")},
    };
    for (const auto &c : cases) {
        writeLanguage(QStringLiteral("Deutsch"), c.bytes);
        EXPECT_EQ(tr(QStringLiteral("Items")), c.shown) << c.what;
    }
}

TEST_F(TranslationTest, LanguageNameCannotLeaveTheSettingsFolder)
{
    QTemporaryDir outside;
    WriteFileAtomically(outside.path() + QStringLiteral("/evil.clf"), QByteArray("[Strings]\nSettings=Evil\n"));
    for (const QString &name : {outside.path() + QStringLiteral("/evil"), QStringLiteral("../evil"), QStringLiteral("..")}) {
        Write(store, Keys::Language, name);
        EXPECT_EQ(tr(QStringLiteral("Settings")), QStringLiteral("Settings")) << name.toStdString();
    }
}

// The name comes from the settings file: only a regular file is read. A FIFO in its place would block
// the start at the open until some writer came; a folder reads as nothing.
TEST_F(TranslationTest, OnlyARegularLanguageFileIsRead)
{
    const QString path = folder() + QStringLiteral("Deutsch.clf");
    const struct
    {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make();
        auto result = std::async(std::launch::async, [this] { return tr(QStringLiteral("Settings")); });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Lets the blocked open go on, so that the test ends.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            ADD_FAILURE() << "reading the language file blocked";
        }
        EXPECT_EQ(result.get(), QStringLiteral("Settings"));
    }
    // A link to a regular file is a regular file.
    QDir(path).removeRecursively();
    QFile::remove(path);
    writeLanguage(QStringLiteral("Real"), QByteArray("[Strings]\nSettings=Einstellungen\n"));
    ASSERT_TRUE(QFile::link(folder() + QStringLiteral("Real.clf"), path));
    EXPECT_EQ(tr(QStringLiteral("Settings")), QStringLiteral("Einstellungen"));
}
