/*
 * Tests of XdgStartupEntry, which writes, reads and removes hoardly.desktop in the autostart
 * folder of a config folder. execValue quotes a program path for the Exec key and programOfExec
 * reads such a value back; the tests check both directions over awkward characters.
 * startsExecutable looks only at the Exec key of the [Desktop Entry] group and ignores entries the
 * desktop has hidden. enable and disable return an empty string on success and a text starting
 * with "Failed." otherwise.
 */
#include "platform/XdgStartupEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as an empty string, so a missing entry looks like no text.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeAll(const QString &path, const QString &text)
{
    // Parent folders are made first, because the autostart folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion in this void helper leaves only the helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // Records whether the variable was set and its value; the destructor puts the value back or
    // unsets it, so a variable that was absent stays absent. m_name points at the caller's string,
    // which must outlive the guard.
    explicit EnvGuard(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

TEST(XdgStartupEntryTest, ExecQuotesEveryPathSoThatItReadsBackExactly)
{
    struct Case { const char *path; const char *exec; };
    // Each expected value wraps the path in double quotes. In the strings themselves a quote,
    // dollar or backtick gets two backslashes before it, a backslash becomes four, a percent sign
    // is doubled, a newline becomes backslash and n, and shell separators stay as they are.
    const Case cases[] = {
        {"/opt/hoardly/hoardly", "\"/opt/hoardly/hoardly\""},
        {"/home/a b/Hoardly Portable/hoardly", "\"/home/a b/Hoardly Portable/hoardly\""},
        {"/x/\"quoted\"/hoardly", "\"/x/\\\\\"quoted\\\\\"/hoardly\""},
        {"/x/back\\slash/hoardly", "\"/x/back\\\\\\\\slash/hoardly\""},
        {"/x/$HOME/`id`/hoardly", "\"/x/\\\\$HOME/\\\\`id\\\\`/hoardly\""},
        {"/x/100%/hoardly", "\"/x/100%%/hoardly\""},
        {"/x/semi;amp&pipe|/hoardly", "\"/x/semi;amp&pipe|/hoardly\""},
        {"/x/new\nline/hoardly", "\"/x/new\\nline/hoardly\""},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XdgStartupEntry::execValue(path), QString::fromUtf8(c.exec));
        // Round trip: reading back what execValue wrote must give exactly the original path.
        EXPECT_EQ(XdgStartupEntry::programOfExec(XdgStartupEntry::execValue(path)), path);
    }
    // Values written by others: a bare path, arguments, field codes.
    EXPECT_EQ(XdgStartupEntry::programOfExec("/usr/bin/hoardly"), "/usr/bin/hoardly");
    // Anything after the program, an argument or a field code, makes the value unrecognised; the
    // empty result means such an entry never counts as starting the program.
    EXPECT_EQ(XdgStartupEntry::programOfExec("/usr/bin/hoardly --minimized"), "");
    EXPECT_EQ(XdgStartupEntry::programOfExec("/usr/bin/hoardly %U"), "");
    EXPECT_EQ(XdgStartupEntry::programOfExec("\"/usr/bin/hoardly"), "") << "unclosed quote";
}

TEST(XdgStartupEntryTest, EnableQueryAndDisableTheEntryFile)
{
    QTemporaryDir config;
    XdgStartupEntry entry(config.path());
    const QString exe = QStringLiteral("/home/user/My Apps/\"Hoardly\"/hoardly");
    // The path is built from the config folder handed to the constructor.
    EXPECT_EQ(entry.entryPath(), config.path() + "/autostart/hoardly.desktop");
    EXPECT_FALSE(entry.startsExecutable(exe));
    // Disabling when there is no file counts as success.
    EXPECT_EQ(entry.disable(), "") << "nothing to remove is fine";

    EXPECT_EQ(entry.enable(exe), "");
    const QString text = readAll(entry.entryPath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=" + XdgStartupEntry::execValue(exe) + "\n"));
    EXPECT_TRUE(entry.startsExecutable(exe));
    // The two paths differ only in the letter case of one folder, so the comparison is
    // case-sensitive.
    EXPECT_FALSE(entry.startsExecutable("/home/user/My Apps/\"hoardly\"/hoardly")) << "letter case counts";
    EXPECT_FALSE(entry.startsExecutable("/other/hoardly"));
    // enable overwrites an entry that is already there and still reports success.
    EXPECT_EQ(entry.enable(exe), "") << "written again when present";

    EXPECT_EQ(entry.disable(), "");
    EXPECT_FALSE(QFile::exists(entry.entryPath()));
    EXPECT_FALSE(entry.startsExecutable(exe));
}

TEST(XdgStartupEntryTest, HiddenOrForeignEntriesDoNotCount)
{
    QTemporaryDir config;
    XdgStartupEntry entry(config.path());
    // Hidden=true means the desktop has switched the entry off, so its Exec is not counted.
    writeAll(entry.entryPath(), "[Desktop Entry]\nExec=/opt/hoardly\nHidden=true\n");
    EXPECT_FALSE(entry.startsExecutable("/opt/hoardly")) << "switched off by the desktop";
    // Here the Exec key sits in another group and the [Desktop Entry] group has none.
    writeAll(entry.entryPath(), "[Other Group]\nExec=/opt/hoardly\n[Desktop Entry]\nName=x\n");
    EXPECT_FALSE(entry.startsExecutable("/opt/hoardly")) << "Exec of another group";
    // Comment lines and blanks around the key, the equals sign and the value are all tolerated.
    writeAll(entry.entryPath(), "# made by hand\n[Desktop Entry]\n  Exec = /opt/hoardly  \n");
    EXPECT_TRUE(entry.startsExecutable("/opt/hoardly"));
}

TEST(XdgStartupEntryTest, FollowsXdgConfigHomeAndReportsFailures)
{
    // The guard is made before the variable is changed, so the environment is restored even when
    // an assertion ends the test early.
    EnvGuard guard("XDG_CONFIG_HOME");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The same object gives a new path once the variable changes, so XDG_CONFIG_HOME is read each
    // time entryPath is called.
    XdgStartupEntry entry;
    EXPECT_EQ(entry.entryPath(), config.path() + "/autostart/hoardly.desktop");
    // A relative value is passed over and .config under the home folder is used instead.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(entry.entryPath(), QDir::homePath() + "/.config/autostart/hoardly.desktop") << "a relative path is ignored";

    // A file where the autostart folder should be: the entry cannot be written (also as root).
    writeAll(config.path() + "/blocked/autostart", "not a folder");
    // A file at the autostart folder's place makes creating that folder fail whatever the rights,
    // so this also holds when the tests run as root.
    XdgStartupEntry blocked(config.path() + "/blocked");
    const QString error = blocked.enable("/opt/hoardly");
    EXPECT_TRUE(error.startsWith("Failed.")) << error.toStdString();
    // The message names the folder that could not be made.
    EXPECT_TRUE(error.contains(config.path() + "/blocked/autostart")) << error.toStdString();

    // A folder in the entry's place cannot be removed as a file.
    XdgStartupEntry occupied(config.path() + "/occupied");
    // The inner folder makes the entry path a folder that is not empty, which a file removal
    // cannot delete.
    QDir().mkpath(occupied.entryPath() + "/inner");
    EXPECT_TRUE(occupied.disable().startsWith("Failed.")) << "reported";
}
