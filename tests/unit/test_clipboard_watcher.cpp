/*
 * Exercises ClipboardWatcher against a fake clipboard, a fake sound player and a TestState that
 * supplies the item table, settings, prompts, clock and the window said to own the clipboard. Each
 * test fills the fake clipboard with MIME formats and calls handleClipboardChange, then checks the
 * stored records, the "last copied" caption, the sounds played and the prompts raised. The fixture
 * swaps the watcher's wait and isActive hooks so that retries log their delays instead of sleeping
 * and activity can be switched off; some tests also swap storeFileOrFolder or storePicture to
 * watch or fail those steps. Tests that need other settings per case build their own state and
 * watcher.
 */
#include "FakeClipboard.h"
#include "FakeSound.h"
#include "TestState.h"

#include "capture/ClipboardWatcher.h"
#include "capture/TextItems.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/HtmlClipboardBlock.h"
#include "core/text/TextLines.h"
#include "quickaccess/QuickAccessListsWatch.h"

#include <QBuffer>
#include <QImageWriter>

#include <QThread>
#include <gtest/gtest.h>

namespace {
const QString kText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");
const QString kRtf = QStringLiteral("text/rtf");
// The final error message; tests expect it followed by a CRLF and the error's own text.
const QString kFailure = QStringLiteral("Hoardly failed to store the last item");

// Raw UTF-16 bytes in host order, two per code unit, the form the text/x-moz-url-priv format
// carries; on a little-endian host this matches the name.
QByteArray utf16le(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}
}

class WatcherTest : public ::testing::Test
{
protected:
    TestState t;
    FakeClipboard clip;
    FakeSound sound;
    // Declared after t, clip and sound because members are initialised in declaration order and
    // the watcher needs t.state and the sound at construction.
    ClipboardWatcher watcher{t.state, &sound};
    // Each delay in milliseconds the watcher asked for between store attempts, in order.
    QList<int> waits;
    // Read by the isActive hook; a test sets it false to make the watcher act as inactive.
    bool active = true;

    void SetUp() override
    {
        // The clipboard must be attached before any change is handled, since the watcher reads
        // through t.state.
        t.state.clipboard = &clip;
        watcher.wait = [this](int ms) { waits << ms; };
        watcher.isActive = [this] { return active; };
        t.source.title = QStringLiteral("Editor - notes");
        // The owner pid 7 maps to the process named xclip, which the first test expects as the
        // application name of the item.
        t.source.ownerPid = 7;
        t.source.processes = {{QStringLiteral("xclip"), 7}};
        // A sound file must exist in the settings folder for the sound to play; tests then count
        // entries in sound.played.
        t.writeFile(t.folders().settings + QStringLiteral("ding.wav"), "RIFF");
        Write(t.settings(), Keys::SoundFile, QStringLiteral("ding.wav"));
        Write(t.settings(), Keys::PlaySound, true);
    }
    // Replaces every format on the fake clipboard, then runs one pass synchronously unless the
    // clipboard holds its reads.
    void copy(const QList<QPair<QString, QByteArray>> &formats)
    {
        clip.set(formats);
        watcher.handleClipboardChange();
    }
    int count() { return t.table().storedCount(); }
    QVariant field(int row, ItemField f) { return t.table().storedRecord(row).values[f]; }
    // The content type of each stored row, in table order.
    QList<int> kinds()
    {
        QList<int> k;
        for (int i = 0; i < count(); ++i)
            k << field(i, fContentType).toInt();
        return k;
    }
};

TEST_F(WatcherTest, SameTextTwiceIsStoredOnceAndUsedTwice)
{
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    MarkOwnClipboardWrite(t.state); // text copy-back is caught by the duplicate test, not by this flag
    // The blanks at both ends and the final line end stay in the content; the caption is the first
    // line with its blanks trimmed.
    copy({{kText, QByteArrayLiteral("  hello\nworld \n")}});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTheContent).toString(), QStringLiteral("  hello\nworld \n"));
    EXPECT_EQ(field(0, fCaption).toString(), QStringLiteral("hello"));
    EXPECT_EQ(field(0, fApplicationName).toString(), QStringLiteral("xclip"));
    EXPECT_EQ(field(0, fCopiedFrom).toString(), QStringLiteral("Editor - notes"));
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 1);
    EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("hello"));
    // The own-write flag is cleared by the pass even though a text copy is not dropped because of
    // it.
    EXPECT_FALSE(t.state.ownClipboardWrite.pending());
    // A new item makes the quick-access lists stale once they have been built.
    EXPECT_TRUE(lists.stale());
    EXPECT_EQ(sound.played, QStringList{t.folders().settings + QStringLiteral("ding.wav")});

    // An hour later the same text is not a new item: its use count goes from 1 to 2 and its last
    // use becomes the new clock time.
    t.clock = t.clock.addSecs(3600);
    copy({{kText, QByteArrayLiteral("  hello\nworld \n")}});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 2);
    EXPECT_DOUBLE_EQ(field(0, fLastUsed).toDouble(), DayTime::fromDateTime(t.clock));
}

// A new item and its first use are one save: a journal record and a flush to the disk cost the same for
// a small change as for a large one, and a capture used to cost two.
TEST_F(WatcherTest, EachCaptureSavesOnceAndOnlyTheItemLeftCurrentCountsAsUsed)
{
    int saves = 0;
    // Counts each post and writes the repository to disk, so the file can be read back and
    // compared with memory.
    t.table().setAfterPost([this, &saves] {
        ++saves;
        SaveRepository(t.state);
    });
    Write(t.settings(), Keys::HTMLStore, 2);

    copy({{kText, QByteArrayLiteral("first note")}});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 1);

    saves = 0;
    copy({{kHtml, QByteArrayLiteral("<b>Bold</b> words")}, {kText, QByteArrayLiteral("Bold words")}});
    // With HTMLStore 2 an HTML and a text copy both yield an item, HTML first, after the earlier
    // text item.
    ASSERT_EQ(kinds(), (QList<int>{ContentKind::Text, ContentKind::Html, ContentKind::Text}));
    EXPECT_EQ(saves, 2) << "one per new item";
    EXPECT_EQ(field(1, fTimesUsed).toLongLong(), 0) << "the HTML item is not the one left current";
    EXPECT_EQ(field(2, fTimesUsed).toLongLong(), 1);
    // The file on disk must show the same use counts as the table, proving the use was part of the
    // single save.
    const StoredPacket onDisk = ReadRepositoryFile(RepositoryFilePath(t.folders().settings));
    ASSERT_EQ(onDisk.records.size(), 3u);
    EXPECT_EQ(onDisk.records[1].values[fTimesUsed].toLongLong(), 0) << "the HTML item is saved as unused";
    EXPECT_EQ(onDisk.records[2].values[fTimesUsed].toLongLong(), 1);

    saves = 0;
    copy({{kText, QByteArrayLiteral("first note")}});
    EXPECT_EQ(saves, 1) << "a copy of a stored text only marks it used";
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 2);
    EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("first note"));
}

TEST_F(WatcherTest, TextKindsFollowTheirSettings)
{
    const struct
    {
        const char *text;
        SettingKey<bool> setting;
        bool on;
        int kind; // -1: nothing stored, pass ignored
    } cases[] = {
        {"http://example.org/a\nmore", Keys::CopyURLs, true, ContentKind::Url},
        {"http://example.org/a", Keys::CopyURLs, false, -1},
        {"www.example.org", Keys::CopyURLs, true, ContentKind::Url},
        {"Ann <ann@example.org>", Keys::CopyEmails, true, ContentKind::Url},
        {"ann@example.org", Keys::CopyEmails, false, -1},
        {"plain words", Keys::CopyText, true, ContentKind::Text},
        {"plain words", Keys::CopyText, false, -1},
    };
    for (const auto &c : cases) {
        // A fresh state per case keeps an earlier case's item from being a duplicate and its
        // settings from carrying over.
        TestState fresh;
        FakeClipboard cb;
        FakeSound snd;
        fresh.state.clipboard = &cb;
        fresh.writeFile(fresh.folders().settings + QStringLiteral("ding.wav"), "RIFF");
        Write(fresh.settings(), Keys::SoundFile, QStringLiteral("ding.wav"));
        Write(fresh.settings(), Keys::PlaySound, true);
        Write(fresh.settings(), c.setting, c.on);
        // A caption is seeded so that the box being emptied on an ignored pass can be seen.
        fresh.table().setLastCopied(QStringLiteral("previous"), 0);
        ClipboardWatcher w(fresh.state, &snd);
        cb.setText(c.text);
        w.handleClipboardChange();
        SCOPED_TRACE(c.text);
        // Ignored kinds store nothing, empty the box and play no sound.
        if (c.kind < 0) {
            EXPECT_EQ(fresh.table().storedCount(), 0);
            EXPECT_FALSE(fresh.lastCopiedShown()) << "the box is emptied";
            EXPECT_TRUE(snd.played.isEmpty());
        } else {
            ASSERT_EQ(fresh.table().storedCount(), 1);
            EXPECT_EQ(fresh.table().storedRecord(0).values[fContentType].toInt(), c.kind);
            EXPECT_EQ(snd.played.size(), 1);
        }
    }
}

TEST_F(WatcherTest, HtmlStoreDecidesBetweenHtmlAndText)
{
    const struct
    {
        bool copyHtml;
        int htmlStore;
        QList<int> kinds;
        int sounds;
        bool boxShown;
    } cases[] = {
        {true, 0, {ContentKind::Html}, 1, true},
        {true, 1, {ContentKind::Text}, 0, false},
        {true, 2, {ContentKind::Html, ContentKind::Text}, 1, true},
        {false, 0, {}, 0, false},
    };
    for (const auto &c : cases) {
        TestState fresh;
        FakeClipboard cb;
        FakeSound snd;
        fresh.state.clipboard = &cb;
        fresh.source.title = QStringLiteral("Browser");
        fresh.writeFile(fresh.folders().settings + QStringLiteral("ding.wav"), "RIFF");
        Write(fresh.settings(), Keys::SoundFile, QStringLiteral("ding.wav"));
        Write(fresh.settings(), Keys::PlaySound, true);
        Write(fresh.settings(), Keys::CopyHTML, c.copyHtml);
        Write(fresh.settings(), Keys::HTMLStore, c.htmlStore);
        ClipboardWatcher w(fresh.state, &snd);
        cb.set({{kHtml, QByteArrayLiteral("<b>Bold</b> words")}, {kText, QByteArrayLiteral("Bold words")}});
        w.handleClipboardChange();
        SCOPED_TRACE(c.htmlStore);
        QList<int> got;
        for (int i = 0; i < fresh.table().storedCount(); ++i)
            got << fresh.table().storedRecord(i).values[fContentType].toInt();
        EXPECT_EQ(got, c.kinds);
        EXPECT_EQ(snd.played.size(), c.sounds);
        EXPECT_EQ(fresh.lastCopiedShown(), c.boxShown);
        // An HTML item's caption is its plain text, its source is the window title when no page
        // address was copied, and its content is a clipboard block with normalised line ends.
        if (!got.isEmpty() && got[0] == ContentKind::Html) {
            const ItemRecord &html = fresh.table().storedRecord(0);
            EXPECT_EQ(html.values[fCaption].toString(), QStringLiteral("Bold words"));
            EXPECT_EQ(html.values[fCopiedFrom].toString(), QStringLiteral("Browser")) << "no source page";
            const QString content = html.values[fTheContent].toString();
            EXPECT_EQ(NormalLines(content), content);
            EXPECT_TRUE(content.startsWith(QStringLiteral("Version:0.9\r\nStartHTML:0000000105\r\n")));
        }
    }
}

TEST_F(WatcherTest, HtmlItemTakesTheSourcePageFromFirefox)
{
    // The page address arrives as UTF-16 under a second format and becomes the item's source; the
    // caption is the markup's text.
    copy({{kHtml, QByteArrayLiteral("<p>Grüße</p>")},
          {QStringLiteral("text/x-moz-url-priv"), utf16le(QStringLiteral("https://example.org/ü"))}});
    ASSERT_EQ(kinds(), QList<int>{ContentKind::Html});
    EXPECT_EQ(field(0, fCopiedFrom).toString(), QStringLiteral("https://example.org/ü"));
    EXPECT_EQ(field(0, fCaption).toString(), QStringLiteral("Grüße"));
}

TEST_F(WatcherTest, OwnHtmlCopyIsNotStoredAgain)
{
    // The own-write flag makes the watcher skip HTML it wrote itself, and the pass clears the
    // flag.
    MarkOwnClipboardWrite(t.state);
    copy({{kHtml, QByteArrayLiteral("<b>x</b>")}});
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(t.state.ownClipboardWrite.pending());
}

TEST_F(WatcherTest, RichTextWithTextMakesOneRichTextItem)
{
    const QByteArray rtf = QByteArrayLiteral("{\\rtf1\\ansi Line one\\par\nLine two}");
    // Text with RTF gives a single rich-text item whose content is the RTF with normalised line
    // ends and whose caption comes from the trimmed text.
    copy({{kText, QByteArrayLiteral("  Line one\nLine two")}, {kRtf, rtf}});
    ASSERT_EQ(kinds(), QList<int>{ContentKind::RichText});
    EXPECT_EQ(field(0, fCaption).toString(), QStringLiteral("Line one"));
    EXPECT_EQ(field(0, fTheContent).toString(), NormalLines(QString::fromLatin1(rtf)));
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 1);

    // The application/rtf format is taken as rich text too.
    copy({{kText, QByteArrayLiteral("Single line")}, {QStringLiteral("application/rtf"), QByteArrayLiteral("{\\rtf1 Single line}")}});
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(field(1, fCaption).toString(), QStringLiteral("Single line"));
}

TEST_F(WatcherTest, RichTextOffStoresNothingButTouchesTheCurrentItem)
{
    // With rich text off the copy is not stored, yet the item of the previous capture (id 1) is
    // counted as used once more.
    Write(t.settings(), Keys::CopyRTF, false);
    t.addRecord(QStringLiteral("older"), ContentKind::Text, t.clock);
    t.state.capture.itemId = 1; // the item an earlier capture left
    copy({{kText, QByteArrayLiteral("styled")}, {kRtf, QByteArrayLiteral("{\\rtf1 styled}")}});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 1);
    EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("older"));
}

TEST_F(WatcherTest, TwoFailedAttemptsThenSuccessStoreOnceWithoutMessage)
{
    int failures = 2;
    // Throws an I/O error on the first two calls and stores on the third.
    watcher.storeFileOrFolder = [&](const QString &path) {
        if (failures-- > 0)
            throw IoError(QStringLiteral("Device busy"));
        return AppendItem(t.state, path + QStringLiteral("\r\n"), ContentKind::File);
    };
    const QString file = t.writeFile(t.folders().program + QStringLiteral("in/a.txt"), "abc");
    copy({{QStringLiteral("text/uri-list"), QUrl::fromLocalFile(file).toEncoded() + "\r\n"}});
    EXPECT_EQ(count(), 1);
    // Two waits of 500 ms, one before each retry, and no error message because the third attempt
    // succeeds.
    EXPECT_EQ(waits, (QList<int>{500, 500}));
    EXPECT_TRUE(t.prompts.messages.isEmpty());
    EXPECT_EQ(t.prompts.busyDepth, 0);
    EXPECT_EQ(t.prompts.alerts.size(), 3) << "one wait message per attempt";
}

TEST_F(WatcherTest, ThreeFailuresAreReportedAndTheEndingStepsStillRun)
{
    // Every attempt throws, so all three attempts fail.
    watcher.storeFileOrFolder = [](const QString &) -> bool { throw IoError(QStringLiteral("No space left on device")); };
    MarkOwnClipboardWrite(t.state);
    copy({{QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/x\r\n")}});
    EXPECT_EQ(waits.size(), 3);
    // One message with the failure text and the error, and an alert built from the same text.
    EXPECT_EQ(t.prompts.messages, QStringList{kFailure + QStringLiteral("\r\nNo space left on device")});
    EXPECT_TRUE(t.prompts.alerts.contains(QStringLiteral("Hoardly|") + kFailure + QStringLiteral("|10000")));
    // The busy state is left again and the own-write flag cleared even after the failure.
    EXPECT_EQ(t.prompts.busyDepth, 0);
    EXPECT_FALSE(t.state.ownClipboardWrite.pending());
}

TEST_F(WatcherTest, FailingSaveIsReportedOnceAndTheItemIsKeptInMemory)
{
    // Each save after a post fails; the posted item remains in the table in memory.
    t.table().setAfterPost([] { throw IoError(QStringLiteral("Read-only file system")); });
    copy({{kText, QByteArrayLiteral("keep me")}});
    EXPECT_EQ(count(), 1) << "the retry finds the item the failed attempt left";
    EXPECT_EQ(t.prompts.messages, QStringList{kFailure + QStringLiteral("\r\nRead-only file system")});
}

TEST_F(WatcherTest, FileListCountsOnlyByItsLastName)
{
    QStringList calls;
    // Records each path and reports failure only for the path ending in big.iso.
    watcher.storeFileOrFolder = [&](const QString &path) {
        calls << path;
        return !path.endsWith(QStringLiteral("big.iso"));
    };
    t.table().setLastCopied(QStringLiteral("previous"), 0);
    // The comment line is skipped, %20 is decoded to a blank and the trailing slash of the folder
    // is dropped.
    copy({{QStringLiteral("text/uri-list"),
           QByteArrayLiteral("# comment\r\nfile:///home/u/a%20b.txt\r\nfile:///home/u/dir/\r\nfile:///home/u/big.iso\r\n")}});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("/home/u/a b.txt"), QStringLiteral("/home/u/dir"),
                                  QStringLiteral("/home/u/big.iso")}));
    // The last name failed, so the box is emptied although two earlier names were stored.
    EXPECT_FALSE(t.lastCopiedShown());
    EXPECT_EQ(t.prompts.alertsClosed, 1);
    EXPECT_EQ(sound.played.size(), 1);
    EXPECT_EQ(t.prompts.alerts.value(0),
              QStringLiteral("Hoardly|Wait while copying file/folder (According to your settings)...|999999999"));

    calls.clear();
    // A file list with a plain-text copy of the same path stores only the file; no text item is
    // made.
    copy({{QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///home/u/a.txt\r\n")},
          {kText, QByteArrayLiteral("/home/u/a.txt")}});
    EXPECT_EQ(calls, QStringList{QStringLiteral("/home/u/a.txt")});
    EXPECT_EQ(count(), 0) << "a file manager's text of the list is not a text item";

    calls.clear();
    // Addresses that are not local files are not passed to storeFileOrFolder.
    copy({{QStringLiteral("text/uri-list"), QByteArrayLiteral("https://example.org/\r\n")}});
    EXPECT_TRUE(calls.isEmpty()) << "web addresses are not a file list";
}

TEST_F(WatcherTest, PictureIsHandedOverUnlessItIsOurOwn)
{
    QList<QImage> pictures;
    watcher.storePicture = [&](const QImage &image) { pictures << image; };
    // A transparent 3 × 2 picture with alpha, encoded as PNG.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    copy({{QStringLiteral("image/png"), png}});
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].size(), QSize(3, 2));
    // The picture is handed over at its size but without an alpha channel.
    EXPECT_FALSE(pictures[0].hasAlphaChannel());
    EXPECT_EQ(sound.played.size(), 1);

    // With the own-write flag set the picture is not handed over again, yet the sound still plays.
    MarkOwnClipboardWrite(t.state);
    copy({{QStringLiteral("image/png"), png}});
    EXPECT_EQ(pictures.size(), 1);
    EXPECT_EQ(sound.played.size(), 2) << "the sound plays for our own picture too";

    // With pictures off nothing is handed over and the box is emptied.
    Write(t.settings(), Keys::CopyGraphics, false);
    t.table().setLastCopied(QStringLiteral("previous"), 0);
    copy({{QStringLiteral("image/png"), png}});
    EXPECT_EQ(pictures.size(), 1);
    EXPECT_FALSE(t.lastCopiedShown());
}

TEST_F(WatcherTest, InactiveOrNotAClipboardSourceDoesNothing)
{
    QuickAccessListsWatch lists(t.table());
    lists.markBuilt();
    // Round 0: inactive but the clipboard is a source; round 1: active but it is not. Either way
    // nothing is read, the own-write flag stays pending and the lists stay fresh.
    for (int round = 0; round < 2; ++round) {
        active = round != 0;
        Write(t.settings(), Keys::ClipboardAsSource, round == 0);
        MarkOwnClipboardWrite(t.state);
        clip.reads.clear();
        copy({{kText, QByteArrayLiteral("ignored")}});
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(clip.reads.isEmpty());
        EXPECT_TRUE(t.state.ownClipboardWrite.pending());
        EXPECT_FALSE(lists.stale());
    }
}

TEST_F(WatcherTest, SecretContentIsNeitherReadNorStoredNorShown)
{
    t.addRecord(QStringLiteral("older"), ContentKind::Text, t.clock);
    t.table().setLastCopied(QStringLiteral("older"), 0);
    MarkOwnClipboardWrite(t.state);
    // A password-manager hint of "secret" stops the pass after reading only that format: nothing
    // stored, used, shown or played, and the flag cleared.
    copy({{kText, QByteArrayLiteral("hunter2")}, {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 0) << "nothing is touched";
    EXPECT_EQ(clip.reads, QStringList{QStringLiteral("x-kde-passwordManagerHint")});
    EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("older"));
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_FALSE(t.state.ownClipboardWrite.pending());

    // A hint with another value does not hide the text, so it is stored.
    copy({{kText, QByteArrayLiteral("public")}, {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("other")}});
    EXPECT_EQ(count(), 2);
}

TEST_F(WatcherTest, UnsupportedOrUnreadableContentIsSkipped)
{
    t.table().setLastCopied(QStringLiteral("previous"), 0);
    // An unsupported format alone empties the box.
    copy({{QStringLiteral("application/x-private"), QByteArrayLiteral("x")}});
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(t.lastCopiedShown());

    Write(t.settings(), Keys::HTMLStore, 2);
    clip.set({{kHtml, QByteArrayLiteral("<b>x</b>")}, {kText, QByteArrayLiteral("x")}});
    // With the HTML unreadable only the text item is made, although HTMLStore 2 would keep both.
    clip.unreadable << kHtml;
    watcher.handleClipboardChange();
    EXPECT_EQ(kinds(), QList<int>{ContentKind::Text});
}

TEST_F(WatcherTest, ChangeDuringTheSoundIsHandledAfterThePass)
{
    int nested = 0;
    // On the first sound only, the clipboard changes and the watcher is called again from inside
    // the running pass.
    sound.onPlay = [&] {
        if (nested++ == 0) {
            clip.setText("second");
            watcher.handleClipboardChange();
            EXPECT_EQ(count(), 1) << "not handled inside the running pass";
        }
    };
    copy({{kText, QByteArrayLiteral("first")}});
    // The nested change is handled after the first pass ends, giving a second item.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(field(1, fTheContent).toString(), QStringLiteral("second"));
}

TEST_F(WatcherTest, SoundFileStaysInTheSettingsFolder)
{
    // A name that climbs out of the settings folder still plays the file of that name inside the
    // settings folder, not the one placed in the program folder.
    Write(t.settings(), Keys::SoundFile, QStringLiteral("../../ding.wav"));
    t.writeFile(t.folders().program + QStringLiteral("ding.wav"), "RIFF");
    copy({{kText, QByteArrayLiteral("a")}});
    EXPECT_EQ(sound.played, QStringList{t.folders().settings + QStringLiteral("ding.wav")});
    // A missing sound file plays nothing.
    Write(t.settings(), Keys::SoundFile, QStringLiteral("missing.wav"));
    copy({{kText, QByteArrayLiteral("b")}});
    EXPECT_EQ(sound.played.size(), 1);
}

namespace {
// Builds one PNG chunk: the body length as four big-endian bytes, the kind, the body, then the
// chunk checksum over kind and body, computed bit by bit from all ones and inverted at the end.
QByteArray pngChunk(const QByteArray &kind, const QByteArray &body)
{
    const QByteArray chunk = kind + body;
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : chunk) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray out;
    for (quint32 v : {quint32(body.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xFF));
    out += chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((crc >> shift) & 0xFF));
    return out;
}

// A PNG whose header announces width × height; its pixel data is a stub, so it never decodes.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr;
    // Width then height, each as four big-endian bytes.
    for (quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xFF));
    ihdr.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(16, '\0'))
           + pngChunk("IEND", QByteArray());
}
}

TEST_F(WatcherTest, PassWithNothingReadableTouchesNothing)
{
    // Any picture handed over fails the test, since none of these cases decodes.
    watcher.storePicture = [](const QImage &) { ADD_FAILURE() << "nothing decodable arrived"; };
    const struct
    {
        const char *why;
        QList<QPair<QString, QByteArray>> formats;
        QStringList unreadable;
    } cases[] = {
        {"a picture that does not decode", {{QStringLiteral("image/png"), QByteArrayLiteral("not a picture")}}, {}},
        {"an owner that does not answer", {{kText, QByteArrayLiteral("late")}}, {kText}},
        {"html and text that never arrive", {{kHtml, "<b>x</b>"}, {kText, "x"}}, {kHtml, kText}},
        {"the owner exited: an empty clipboard", {}, {}},
    };
    // The older item has no uses and is shown as last copied; every case must leave both as they
    // are.
    t.addRecord(QStringLiteral("older"), ContentKind::Text, t.clock);
    t.table().setLastCopied(QStringLiteral("older"), 0);
    for (const auto &c : cases) {
        clip.set(c.formats);
        // Formats marked unreadable never return data; the set grows across cases and is not
        // cleared.
        for (const QString &mime : c.unreadable)
            clip.unreadable << mime;
        watcher.handleClipboardChange();
        EXPECT_EQ(count(), 1) << c.why;
        EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 0) << c.why;
        EXPECT_EQ(t.lastCopiedCaption(), QStringLiteral("older")) << c.why << ": \"Last copied\" stays";
    }
}

TEST_F(WatcherTest, ContentSkippedForItsSizeIsReported)
{
    watcher.storePicture = [](const QImage &) { ADD_FAILURE() << "too large to decode"; };
    t.addRecord(QStringLiteral("older"), ContentKind::Text, t.clock);
    clip.set({{kText, QByteArrayLiteral("(100 MB of text)")}});
    // The fake reports the text as over the size limit, so it is not read and a status text says
    // why.
    clip.tooLarge << kText;
    watcher.handleClipboardChange();
    ASSERT_EQ(t.prompts.statusTexts.size(), 1);
    EXPECT_EQ(t.prompts.statusTexts.last(), QStringLiteral("The copied text is too large and was not stored (more than 64 MB)"));

    // Only the header is read here: its announced size is reported without decoding.
    copy({{QStringLiteral("image/png"), pngHeaderOnly(20000, 20000)}});
    ASSERT_EQ(t.prompts.statusTexts.size(), 2);
    EXPECT_EQ(t.prompts.statusTexts.last(), QStringLiteral("The copied picture is too large and was not stored (20000 × 20000)"));
    clip.set({{QStringLiteral("image/png"), QByteArrayLiteral("(100 MB of picture)")}});
    clip.tooLarge << QStringLiteral("image/png");
    watcher.handleClipboardChange();
    ASSERT_EQ(t.prompts.statusTexts.size(), 3);
    EXPECT_EQ(t.prompts.statusTexts.last(), QStringLiteral("The copied picture is too large and was not stored (more than 64 MB)"));
    // None of the skipped copies counts as a use of the older item.
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(WatcherTest, LongFileListShowsProgressAndCanBeCancelled)
{
    QStringList calls;
    watcher.storeFileOrFolder = [&](const QString &path) {
        calls << path;
        return true;
    };
    QByteArray list;
    // 500 file entries, each stored successfully, report progress as "i of n" from the first to
    // the last.
    for (int i = 1; i <= 500; ++i)
        list += "file:///home/u/f" + QByteArray::number(i) + "\r\n";
    copy({{QStringLiteral("text/uri-list"), list}});
    EXPECT_EQ(calls.size(), 500);
    ASSERT_FALSE(t.prompts.progress.isEmpty());
    EXPECT_EQ(t.prompts.progress.first(), QStringLiteral("1 of 500"));
    EXPECT_EQ(t.prompts.progress.last(), QStringLiteral("500 of 500"));

    calls.clear();
    t.prompts.progress.clear();
    // The fake prompt answers Cancel after its third progress update; only two paths are stored by
    // then.
    t.prompts.cancelAfterProgress = 3;
    copy({{QStringLiteral("text/uri-list"), list + "file:///home/u/last\r\n"}});
    EXPECT_EQ(calls.size(), 2) << "nothing more is stored after Cancel";
    EXPECT_EQ(waits.size(), 0) << "a cancelled list is not an error to retry";
    EXPECT_EQ(t.prompts.busyDepth, 0);
    // The wait alert is closed in both passes, including the cancelled one.
    EXPECT_GE(t.prompts.alertsClosed, 2);
}

// A text is kept exactly as it was copied: its blanks at either end, its tabs, its own line ends (or none)
// and its characters. Only the caption is made from the trimmed text, and only the exact text is a duplicate.
TEST_F(WatcherTest, TextIsStoredExactlyAsCopied)
{
    const struct
    {
        const char *utf8;
        const char *caption;
        int kind;
    } cases[] = {
        {"  indented\tline ", "indented\tline", ContentKind::Text},
        {"\tTabbed first\r\nsecond\r\n", "Tabbed first", ContentKind::Text},
        {"no final line end\nlast", "no final line end", ContentKind::Text},
        {"\r\n\r\n  after blank lines  \r\n", "after blank lines", ContentKind::Text},
        {"ls -la \n", "ls -la", ContentKind::Text},
        {"old\rmac\r", "old", ContentKind::Text},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93\n", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93", ContentKind::Text},
        {" https://example.org/a \n", "https://example.org/a", ContentKind::Url},
    };
    for (const auto &c : cases) {
        // Cases cover blanks at both ends, tabs, CRLF, lone LF and lone CR line ends, leading
        // blank lines, non-ASCII text and a URL.
        const QByteArray bytes(c.utf8);
        copy({{kText, bytes}});
        const int row = count() - 1;
        EXPECT_EQ(field(row, fTheContent).toString().toUtf8(), bytes) << c.utf8;
        EXPECT_EQ(field(row, fCaption).toString(), QString::fromUtf8(c.caption)) << c.utf8;
        EXPECT_EQ(field(row, fContentType).toInt(), c.kind) << c.utf8;
        // The size is the count of UTF-16 units over 1024; for "ls -la \n" that is 8 / 1024 =
        // 0.0078125.
        EXPECT_DOUBLE_EQ(field(row, fItemSize).toDouble(), QString::fromUtf8(bytes).size() / 1024.0) << c.utf8;
    }
    const int stored = count();
    // Every case differs byte for byte, so each made its own item.
    ASSERT_EQ(stored, int(std::size(cases)));
    // The same bytes again are a duplicate; the same words with other blanks are another text.
    for (const auto &c : cases)
        copy({{kText, QByteArray(c.utf8)}});
    // Copying all cases again adds nothing; the first item's use count goes from 1 to 2.
    EXPECT_EQ(count(), stored);
    EXPECT_EQ(field(0, fTimesUsed).toLongLong(), 2);
    // The trimmed form of the first case differs from its bytes, so it is a new item.
    copy({{kText, QByteArrayLiteral("indented\tline")}});
    EXPECT_EQ(count(), stored + 1);
}

// A read that has not ended leaves the program free; changes meanwhile lead to one more read of the
// newest content when it ends, never to a second read at the same time.
TEST_F(WatcherTest, ChangesDuringASlowReadAreReadAfterIt)
{
    // Reads wait until deliver is called, so the pass returns before any content arrives.
    clip.holdReads = true;
    copy({{kText, QByteArrayLiteral("first")}});
    EXPECT_EQ(clip.readsStarted, 1);
    EXPECT_EQ(count(), 0) << "nothing waits for the owner";
    copy({{kText, QByteArrayLiteral("second")}});
    copy({{kText, QByteArrayLiteral("third")}});
    // The later changes do not start a second read while the first one is open.
    EXPECT_EQ(clip.readsStarted, 1);
    // The first read delivers the newest content, then one more read starts for the changes made
    // meanwhile.
    clip.deliver();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTheContent).toString(), QStringLiteral("third"));
    EXPECT_EQ(clip.readsStarted, 2) << "the changes during the read are read after it";
    // The follow-up read sees the same text, a duplicate, so the count stays 1.
    clip.deliver();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(clip.heldReads(), 0u);
}

// A read that has waited a second is for an owner that answers slowly: a change then gives it up and reads
// the new content at once, so that the slow owner taking the clipboard back cannot hide a copy. Its late
// answer is dropped.
TEST_F(WatcherTest, AChangeGivesUpAReadThatHasWaitedASecond)
{
    clip.holdReads = true;
    copy({{kText, QByteArrayLiteral("slow owner")}});
    ASSERT_EQ(clip.readsStarted, 1);
    // Waiting past one second makes the open read count as slow.
    QThread::msleep(1100);
    copy({{kText, QByteArrayLiteral("copied meanwhile")}});
    EXPECT_EQ(clip.readsStarted, 2) << "the new content is read at once";
    clip.deliver(); // the late answer of the read given up
    EXPECT_EQ(count(), 0);
    // The read for the new content delivers and is stored.
    clip.deliver();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(field(0, fTheContent).toString(), QStringLiteral("copied meanwhile"));
    EXPECT_EQ(clip.readsStarted, 2);
}

// An owner that does not answer costs one time-out per change until it has missed twice; then its copies
// are not asked for at all for a while, the status bar says so, and other owners are read as before.
TEST_F(WatcherTest, OwnerThatDoesNotAnswerIsIgnoredForAWhile)
{
    const QString ignoredText = QStringLiteral("The program that holds the clipboard does not answer: its copies are ignored for 2 minutes");
    // Owner 9 never answers; its first time-out gives no status text, its second starts the ignore
    // period.
    clip.owner = 9;
    clip.ownerSilent = true;
    copy({{kText, QByteArrayLiteral("a")}});
    EXPECT_TRUE(t.prompts.statusTexts.isEmpty()) << "one time-out is not yet a pattern";
    copy({{kText, QByteArrayLiteral("b")}});
    EXPECT_EQ(t.prompts.statusTexts, QStringList{ignoredText});
    EXPECT_EQ(count(), 0);

    clip.ownerSilent = false;
    copy({{kText, QByteArrayLiteral("c")}});
    EXPECT_EQ(count(), 0) << "ignored even though it would answer now";
    // The read request lists owner 9 among the owners to skip.
    EXPECT_TRUE(clip.requests.last().skipOwners.contains(9));

    clip.owner = 10;
    copy({{kText, QByteArrayLiteral("from another program")}});
    EXPECT_EQ(count(), 1);

    clip.owner = 9;
    // Past the ignore period owner 9 is asked again and its copy is stored.
    t.clock = t.clock.addSecs(UnresponsiveOwners::kIgnoreSeconds + 1);
    copy({{kText, QByteArrayLiteral("d")}});
    EXPECT_EQ(count(), 2) << "asked again once the while is over";

    // Time-outs that an answer interrupts do not add up.
    clip.owner = 11;
    // Owner 11 alternates silence and answers; each answer resets its count, so it never misses
    // twice in a row and no second status text appears.
    for (bool silent : {true, false, true, false}) {
        clip.ownerSilent = silent;
        // The current count makes each text unique, so the two answered copies are new items,
        // bringing the count to 4.
        copy({{kText, QByteArray("e") + QByteArray::number(count())}});
    }
    EXPECT_EQ(t.prompts.statusTexts.size(), 1);
    EXPECT_EQ(count(), 4);
}
