/*
 * Tests of ChooseDataFolder, which puts the data folder either beside the program or per user
 * under the XDG data home, and of RunHoardlyCtl, which must reach the same folder. Each test
 * builds a program folder in a temporary tree and passes a DataFolderEnvironment whose canWrite is
 * faked, so the choice is tested without real permissions; one test uses the real process
 * environment instead. The result's folder, perUser flag and problem text are compared with each
 * case. A link or a file in the data folder's place must be refused, and the refusal must give its
 * path.
 */
#include "CtlCommands.h"

#include "core/files/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The six layouts combine three traits: whether the program folder is writable, whether it already
// holds data/, and whether a desktop entry marks it as installed.
enum class Program { Writable, ReadOnly, ReadOnlyWithData, WritableWithData, Installed, InstalledWithData };

// A temporary tree: "prefix/bin/" is the program folder, "home/" the user's home.
class DataFolderTest : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path(); }
    QString program() const { return root() + QStringLiteral("/prefix/bin/"); }
    QString home() const { return root() + QStringLiteral("/home"); }

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(program())); }

    void makeProgram(Program kind)
    {
        if (kind == Program::ReadOnlyWithData || kind == Program::WritableWithData || kind == Program::InstalledWithData) {
            ASSERT_TRUE(QDir().mkpath(program() + QStringLiteral("data")));
        }
        // Read-only is only faked: canWrite refuses this one folder.
        if (kind == Program::ReadOnly || kind == Program::ReadOnlyWithData)
            m_readOnly = program();
        // A desktop entry under prefix/share/applications marks the copy as installed.
        if (kind == Program::Installed || kind == Program::InstalledWithData)
            writeFile(root() + QStringLiteral("/prefix/share/applications/hoardly.desktop"));
    }

    static void writeFile(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // The user may write everywhere but in the read-only program folder (a fake: tests may run as root).
    DataFolderEnvironment environment(const QString &xdgDataHome) const
    {
        DataFolderEnvironment e;
        e.xdgDataHome = xdgDataHome;
        e.home = home();
        // The path is copied into the lambda, so a later change to m_readOnly does not reach an
        // environment already made.
        const QString readOnly = m_readOnly;
        e.canWrite = [readOnly](const QString &folder) {
            // cleanPath on both sides means a trailing slash makes no difference; any other
            // folder, even one below the read-only folder, counts as writable.
            return readOnly.isEmpty() || QDir::cleanPath(folder) != QDir::cleanPath(readOnly);
        };
        return e;
    }

    // Removed, with everything below it, when the fixture ends.
    QTemporaryDir m_dir;
    QString m_readOnly;
};

TEST_F(DataFolderTest, PortableBesideTheProgramOrPerUserInTheDataHome)
{
    const QString beside = QStringLiteral("<program>data/");
    const QString perUser = QStringLiteral("<home>/.local/share/hoardly/data/");
    // An existing data/ beside the program wins even when the folder is read-only or installed;
    // without it, the program folder is used only when it is writable and not installed.
    const struct Case
    {
        const char *name;
        Program program;
        QString expected;
    } cases[] = {
        {"a folder the user can write", Program::Writable, beside},
        {"a folder the user cannot write", Program::ReadOnly, perUser},
        {"a read-only folder holding data/", Program::ReadOnlyWithData, beside},
        {"a writable folder holding data/", Program::WritableWithData, beside},
        {"an installed copy in a folder the user can write", Program::Installed, perUser},
        {"an installed copy whose folder holds data/", Program::InstalledWithData, beside},
    };
    // Each case starts from an empty tree with no read-only folder, so nothing left by the case
    // before decides the choice.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        QDir().mkpath(program());
        m_readOnly.clear();
        makeProgram(c.program);
        const DataFolderChoice choice = ChooseDataFolder(program(), environment(QString()));
        QString expected = c.expected;
        expected.replace(QStringLiteral("<program>"), program()).replace(QStringLiteral("<home>"), home());
        // The table's placeholders are filled with this run's temporary paths.
        EXPECT_EQ(choice.folder, expected);
        // A folder beside the program is never per user.
        EXPECT_EQ(choice.perUser, c.expected == perUser);
        EXPECT_EQ(choice.problem, QString());
    }
}

TEST_F(DataFolderTest, DataHomeFollowsTheXdgRules)
{
    // A read-only program folder without data/ forces the per-user folder, so every case goes
    // through the data home.
    makeProgram(Program::ReadOnly);
    // Only an absolute XDG_DATA_HOME counts; an unset, empty or relative one falls back to
    // .local/share in the home folder, and no double slash appears, not even from the root folder.
    const struct Case
    {
        const char *name;
        QString xdgDataHome;
        QString expected;
    } cases[] = {
        {"unset or empty: ~/.local/share", QString(), home() + QStringLiteral("/.local/share/hoardly/data/")},
        {"absolute: used", root() + QStringLiteral("/xdg"), root() + QStringLiteral("/xdg/hoardly/data/")},
        {"absolute with a trailing slash", root() + QStringLiteral("/xdg/"), root() + QStringLiteral("/xdg/hoardly/data/")},
        {"relative: ignored", QStringLiteral("xdg"), home() + QStringLiteral("/.local/share/hoardly/data/")},
        {"relative with dots: ignored", QStringLiteral("../../tmp"), home() + QStringLiteral("/.local/share/hoardly/data/")},
        {"the root folder", QStringLiteral("/"), QStringLiteral("/hoardly/data/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DataFolderChoice choice = ChooseDataFolder(program(), environment(c.xdgDataHome));
        EXPECT_EQ(choice.folder, c.expected);
        EXPECT_TRUE(choice.perUser);
        EXPECT_EQ(choice.problem, QString());
    }
}

TEST_F(DataFolderTest, NoHomeAndNoDataHomeIsAClearProblem)
{
    makeProgram(Program::ReadOnly);
    // Both the data home and the home folder are relative, so neither can give a per-user folder:
    // the folder comes back empty and the problem names the home folder.
    DataFolderEnvironment e = environment(QStringLiteral("relative"));
    e.home = QStringLiteral("also/relative");
    const DataFolderChoice choice = ChooseDataFolder(program(), e);
    EXPECT_EQ(choice.folder, QString());
    EXPECT_TRUE(choice.problem.contains(QStringLiteral("home folder"))) << choice.problem.toStdString();
}

TEST_F(DataFolderTest, ALinkOrAFileInPlaceOfTheDataFolderIsRefusedWithItsPath)
{
    const QString elsewhere = root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString perUserData = home() + QStringLiteral("/.local/share/hoardly/data");
    // The path is made a link or a plain file; the choice still names it, with a slash, and the
    // problem gives both the reason and the path.
    const struct Case
    {
        const char *name;
        Program program;
        QString dataPath; // made a link or a file
        bool link;
        const char *says;
    } cases[] = {
        {"a link beside the program", Program::Writable, program() + QStringLiteral("data"), true, "symbolic link"},
        {"a file beside the program", Program::Writable, program() + QStringLiteral("data"), false, "not a folder"},
        {"a link in the data home", Program::ReadOnly, perUserData, true, "symbolic link"},
        {"a file in the data home", Program::ReadOnly, perUserData, false, "not a folder"},
        {"a dangling link beside the program", Program::Writable, program() + QStringLiteral("data"), true, "symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left at the same path.
        QFile::remove(c.dataPath);
        m_readOnly.clear();
        makeProgram(c.program);
        QDir().mkpath(QFileInfo(c.dataPath).absolutePath());
        // The dangling case is recognised by its name and links to a path that does not exist.
        const bool dangling = QByteArray(c.name).contains("dangling");
        if (c.link) {
            ASSERT_TRUE(QFile::link(dangling ? root() + QStringLiteral("/missing") : elsewhere, c.dataPath));
        } else {
            writeFile(c.dataPath);
        }
        const DataFolderChoice choice = ChooseDataFolder(program(), environment(QString()));
        EXPECT_EQ(choice.folder, c.dataPath + QLatin1Char('/'));
        EXPECT_TRUE(choice.problem.contains(QLatin1String(c.says))) << choice.problem.toStdString();
        EXPECT_TRUE(choice.problem.contains(c.dataPath)) << choice.problem.toStdString();
        // Removes the link or the file only; a link's target folder stays.
        QFile::remove(c.dataPath);
    }
}

// The real check of the running user: a folder without write permission is not writable, except for
// root, whom the permission bits do not stop (root's installed copy is told by its desktop entry instead).
TEST_F(DataFolderTest, AReadOnlyFolderOfTheProcessIsWritableOnlyForRoot)
{
    const DataFolderEnvironment e = DataFolderEnvironment::fromProcess();
    // A path not yet made counts as writable when it would be made below a folder the user can
    // write.
    EXPECT_TRUE(e.canWrite(program()));
    EXPECT_TRUE(e.canWrite(program() + QStringLiteral("not/yet/made"))) << "made below a folder the user can write";
    // Mode 0500 leaves the owner the rights to read and enter the folder but not to write.
    ASSERT_EQ(::chmod(QFile::encodeName(program()).constData(), 0500), 0);
    EXPECT_EQ(e.canWrite(program()), ::geteuid() == 0);
    EXPECT_EQ(e.canWrite(program() + QStringLiteral("not/yet/made")), ::geteuid() == 0);
    const DataFolderChoice choice = ChooseDataFolder(program(), e);
    // Only a non-root user is sent to the per-user folder; afterwards the mode goes back to 0700
    // so the temporary tree can be deleted.
    EXPECT_EQ(choice.perUser, ::geteuid() != 0);
    ::chmod(QFile::encodeName(program()).constData(), 0700);
}

// hoardlyctl finds the folder the program finds, from the same environment.
TEST_F(DataFolderTest, HoardlyctlWorksOnTheSameFolderAsTheProgram)
{
    // An installed copy without data/ makes both the program and the command choose the per-user
    // folder under the XDG data home set next.
    makeProgram(Program::Installed);
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(root() + QStringLiteral("/xdg")));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = RunHoardlyCtl({QStringLiteral("folder")}, program(), outStream, errStream);
    // QTextStream buffers its output; flushing puts it into out before out is read.
    outStream.flush();
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), root() + QStringLiteral("/xdg/hoardly/data/"));
    // The one-argument ChooseDataFolder reads the process environment, the same XDG_DATA_HOME the
    // command saw.
    EXPECT_EQ(out.trimmed(), ChooseDataFolder(program()).folder);

    // A writing command makes the per-user folders the user's alone.
    const int setCode = RunHoardlyCtl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("General Settings"),
                                       QStringLiteral("HotKey"), QStringLiteral("CTRL+ALT+V")},
                                      program(), outStream, errStream);
    EXPECT_EQ(setCode, 0) << err.toStdString();
    // Both the data folder and its settings folder must carry mode 0700, so only the owner can use
    // them.
    for (const QString &folder : {QStringLiteral("/xdg/hoardly/data"), QStringLiteral("/xdg/hoardly/data/HoardlySettings")}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(root() + folder).constData(), &st), 0) << folder.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
    // Nothing was written beside the program.
    EXPECT_FALSE(QFileInfo::exists(program() + QStringLiteral("data")));

    // A link there is refused, and nothing is written through it.
    QDir(root() + QStringLiteral("/xdg/hoardly/data")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/victim")));
    // A link to another folder takes the data folder's place, and that folder must stay empty.
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/victim"), root() + QStringLiteral("/xdg/hoardly/data")));
    err.clear();
    // The refusal ends the command with code 2.
    EXPECT_EQ(RunHoardlyCtl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("General Settings"),
                             QStringLiteral("HotKey"), QStringLiteral("CTRL+ALT+V")},
                            program(), outStream, errStream),
              2);
    errStream.flush();
    EXPECT_TRUE(err.contains(QStringLiteral("symbolic link"))) << err.toStdString();
    EXPECT_TRUE(QDir(root() + QStringLiteral("/victim")).isEmpty());

    // XDG_DATA_HOME is restored, so the tests that follow see the environment they started with.
    if (oldXdg.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldXdg);
}
} // namespace
