/*
 * Checks how items are opened outside the program: an Exec line becomes an argument list, a text
 * editor command is picked, each item is sent to its default application, to the editor or to
 * nothing, zipped copies are unpacked first, and stored versions are listed and opened. Each test
 * writes its files through a TestState and fills a FakeDesktopLauncher with defaults, desktop
 * entries, installed programs and environment. It then compares the command, target or opened
 * paths the code under test produced.
 */
#include "FakeDesktopLauncher.h"
#include "TestState.h"

#include "commands/ItemVersions.h"
#include "commands/OpenItem.h"
#include "commands/TextEditorCommand.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Caption and content get the same text, so a file-like kind resolves it as a name under the
// working folder and a link kind reads it as an address, as the cases below expect.
ItemRecord item(int kind, const QString &caption)
{
    ItemRecord r;
    r.values[fContentType] = kind;
    r.values[fCaption] = caption;
    r.values[fTheContent] = caption;
    return r;
}
}

TEST(DesktopEntryArguments, ExpandsFieldCodesIntoOneArgument)
{
    // The space, the semicolon and the $(...) sequence must all stay inside one argument in every
    // expected list; none of them may split the path.
    const QString path = QStringLiteral("/tmp/a b;$(rm -rf x).txt");
    struct Case
    {
        const char *exec;
        QStringList expected;
    };
    // Traced rules: %U, %u, %F and %f become the path; a code glued to text (--file=%f) makes one
    // joined argument; %i, %c and %k drop out; %% is a literal percent; a quoted program keeps its
    // space; escaped quotes inside quotes survive; a line with no code still gets the path
    // appended; an empty line or an unterminated quote gives an empty list.
    const Case cases[] = {
        {"gedit %U", {"gedit", path}},
        {"kate -b %u", {"kate", "-b", path}},
        {"mousepad", {"mousepad", path}},
        {"\"/opt/my editor/bin/ed\" --new %F", {"/opt/my editor/bin/ed", "--new", path}},
        {"ed --file=%f", {"ed", "--file=" + path}},
        {"ed %i %c %k %f", {"ed", path}},
        {"ed \"100%%\" %f", {"ed", "100%", path}},
        {"ed \"say \\\"hi\\\"\" %f", {"ed", "say \"hi\"", path}},
        {"", {}},
        {"\"unterminated %f", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntryArguments(QString::fromUtf8(c.exec), path), c.expected) << c.exec;
    // Only the [Desktop Entry] group's Exec counts, not an action group's, and its \s escape turns
    // into a space; text without that group yields an empty string.
    EXPECT_EQ(DesktopEntryExec("[Desktop Entry]\nName=Ed\nExec=ed\\s%f\n[Desktop Action new]\nExec=ed --new\n"), "ed %f");
    EXPECT_EQ(DesktopEntryExec("[Other]\nExec=x\n"), "");
}

TEST(TextEditorCommand, PrefersTheDefaultThenTheEnvironmentThenAnyEditor)
{
    TestState t;
    // One desktop entry serves every case; it is used only when the program its Exec names is
    // installed.
    const QString entry = t.writeFile(t.folders().temp + "org.example.Ed.desktop",
                                      "[Desktop Entry]\nType=Application\nExec=exampled --new-window %U\n");
    const QString file = QStringLiteral("/data/notes.log");
    struct Case
    {
        QString textDefault;
        QStringList installed;
        QHash<QString, QString> env;
        QStringList expected;
    };
    // The order these cases trace: the text/plain default if its program is installed; else
    // $VISUAL or $EDITOR run through an installed terminal with -e; else an installed window
    // editor; else a console editor in a terminal. A console editor with no terminal, or nothing
    // installed, gives an empty command. "vim -p" is split into program and argument, and programs
    // resolve to /usr/bin paths.
    const Case cases[] = {
        {"org.example.Ed.desktop", {"exampled", "gedit"}, {}, {"/usr/bin/exampled", "--new-window", file}},
        // the default's program is missing: on to $VISUAL in a terminal
        {"org.example.Ed.desktop", {"xterm", "vim"}, {{"VISUAL", "vim -p"}}, {"/usr/bin/xterm", "-e", "/usr/bin/vim", "-p", file}},
        {"", {"x-terminal-emulator", "xterm", "nano"}, {{"EDITOR", "nano"}}, {"/usr/bin/x-terminal-emulator", "-e", "/usr/bin/nano", file}},
        // $EDITOR names nothing installed: any installed window editor
        {"", {"mousepad", "xterm"}, {{"EDITOR", "nosuch"}}, {"/usr/bin/mousepad", file}},
        {"", {"xterm", "vi"}, {}, {"/usr/bin/xterm", "-e", "/usr/bin/vi", file}},
        {"", {"vi"}, {}, {}},
        {"", {}, {}, {}},
    };
    // A fresh launcher per case keeps one case's defaults and environment out of the next.
    for (const Case &c : cases) {
        FakeDesktopLauncher launcher;
        if (!c.textDefault.isEmpty())
            launcher.defaults.insert("text/plain", c.textDefault);
        launcher.entries.insert("org.example.Ed.desktop", entry);
        launcher.installed = c.installed;
        launcher.env = c.env;
        EXPECT_EQ(TextEditorCommand(launcher, file), c.expected) << c.installed.join(',').toStdString();
    }
}

TEST(ChooseOpenWay, TextFilesWithoutAnApplicationGoToTheEditor)
{
    TestState t;
    const QString w = t.folders().working;
    t.writeFile(w + "notes.zzunknown", "plain text\n");
    t.writeFile(w + "report.txt", "plain text\n");
    // Same unknown extension as notes.zzunknown but with non-text bytes, so only the content
    // separates the two outcomes.
    t.writeFile(w + "binary.zzunknown", QByteArray("MZ\x01\x02", 4));
    QDir().mkpath(w + "Photos");
    FakeDesktopLauncher launcher;
    launcher.installed = {"gedit"};
    // Empty defaults mean no application is registered for these types, which is what lets a text
    // file reach the editor.
    launcher.defaults.insert("text/plain", "");
    launcher.defaults.insert("application/octet-stream", "");

    using Way = OpenChoice::Way;
    struct Case
    {
        int kind;
        QString caption;
        Way way;
        QString target;
    };
    const Case cases[] = {
        {7, "notes.zzunknown", Way::TextEditor, w + "notes.zzunknown"},
        {7, "binary.zzunknown", Way::Default, w + "binary.zzunknown"},
        {2, "Photos", Way::Default, w + "Photos"},
        {4, "https://example.com/a?b=c", Way::Default, "https://example.com/a?b=c"},
        {4, "WWW.Example.com", Way::Default, "http://WWW.Example.com"},
        {4, "john@example.com", Way::Default, "mailto:john@example.com"},
        {7, "missing.pdf", Way::Nothing, ""},
        {7, "..", Way::Nothing, ""},
        {7, "../../etc/passwd", Way::Nothing, ""},
    };
    for (const Case &c : cases) {
        const OpenChoice choice = ChooseOpenWay(launcher, item(c.kind, c.caption), w);
        EXPECT_EQ(choice.way, c.way) << c.caption.toStdString();
        EXPECT_EQ(choice.target, c.target) << c.caption.toStdString();
    }
    // The editor way also carries the command: the one installed window editor followed by the
    // file.
    EXPECT_EQ(ChooseOpenWay(launcher, item(7, "notes.zzunknown"), w).command, (QStringList{"/usr/bin/gedit", w + "notes.zzunknown"}));

    // A text file whose type has an application opens with it.
    launcher.defaults.insert("text/plain", "org.gnome.gedit.desktop");
    // Once text/plain has an application, the same kind of file goes to the default way instead.
    EXPECT_EQ(ChooseOpenWay(launcher, item(7, "report.txt"), w).way, Way::Default);
}

TEST(OpenItemOutside, UnpacksAZippedCopyIntoTheTempFolderFirst)
{
    TestState t;
    const QString w = t.folders().working;
    // With ZipFolder on, the item's copy is the zip made next line; opening must unpack it into
    // temp and hand that path to the launcher.
    Write(t.settings(), Keys::ZipFolder, true);
    t.writeFile(w + "paper.pdf", "%PDF-1.4 fake");
    ZipItemFile(w + "paper.pdf", w);
    FakeDesktopLauncher launcher;
    launcher.defaults.insert("application/pdf", "viewer.desktop");
    OpenItemOutside(t.state, launcher, item(7, "paper.pdf"));
    // The launcher gets the temp path, not the working folder one, and the unpacked file is really
    // there.
    EXPECT_EQ(launcher.opened, QStringList{t.folders().temp + "paper.pdf"});
    EXPECT_TRUE(QFileInfo(t.folders().temp + "paper.pdf").isFile());
}

TEST(ItemVersions, ListsPlainAndZippedVersionsAndOpensThem)
{
    TestState t;
    const QString v = t.folders().versions;
    // Versions live in the versions folder as number;caption. other.txt belongs to another item
    // and x;a.txt has no number, so neither may be listed.
    t.writeFile(v + "0;a.txt", "v0");
    t.writeFile(v + "1;a.txt", "v1");
    t.writeFile(t.folders().working + "a.txt", "now");
    // ZipItemFile writes a.txt-File.zip beside its source in temp; the rename turns it into zipped
    // version 2.
    ZipItemFile(t.writeFile(t.folders().temp + "a.txt", "v2 zipped"), t.folders().temp);
    QFile::rename(t.folders().temp + "a.txt-File.zip", v + "2;a.txt-File.zip");
    t.writeFile(v + "0;other.txt", "x");
    t.writeFile(v + "x;a.txt", "not a version");

    const QList<ItemVersion> versions = ItemVersionsOf(t.state, item(7, "a.txt"));
    QStringList names;
    for (const ItemVersion &version : versions)
        names << version.name;
    EXPECT_EQ(names, (QStringList{"0;a.txt", "1;a.txt", "2;a.txt-File.zip"}));
    // Only file items keep versions, so the same caption under the other kinds lists nothing.
    EXPECT_TRUE(ItemVersionsOf(t.state, item(2, "a.txt")).isEmpty()) << "folders keep no versions";
    EXPECT_TRUE(ItemVersionsOf(t.state, item(0, "a.txt")).isEmpty());

    FakeDesktopLauncher launcher;
    // A plain version opens in place; a zipped one is unpacked into a folder named after the
    // version, so its path ends /2;a.txt/a.txt, and the read-back content proves the unpack.
    OpenItemVersion(t.state, launcher, versions[1]);
    OpenItemVersion(t.state, launcher, versions[2]);
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened[0], v + "1;a.txt");
    EXPECT_TRUE(launcher.opened[1].endsWith("/2;a.txt/a.txt"));
    QFile unpacked(launcher.opened[1]);
    ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
    EXPECT_EQ(unpacked.readAll(), "v2 zipped");
}
