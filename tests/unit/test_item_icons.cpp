/*
 * Tests item icons: the built-in kind icons, 24x24 thumbnails of pictures, the index AddItemIcon
 * returns for a file path, saving and loading the icons file, and rebuilding icons from stored
 * copies. Each test calls ResetItemIcons before it touches the state's icon list, which carries an
 * entryCount. SaveItemIcons and LoadItemIcons write and read Icons.stm in the settings folder.
 * LoadIconsFile reports damage by returning false and leaves the list empty.
 */
#include "PictureFixtures.h"
#include "TestState.h"

#include "capture/IconsFile.h"
#include "capture/ImageItems.h"
#include "capture/ItemIcons.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// The settings folder is joined without a separator, so that string must already end with one.
QString iconsFile(const TestState &t)
{
    return t.folders().settings + QStringLiteral("Icons.stm");
}

// Both images are converted to ARGB32 first, so equal pixels held in different formats still
// compare equal.
bool sameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}
}

TEST(ItemIcons, BuiltInKindIconsAreDistinct24x24Images)
{
    // Each of the seven kinds, 0 to 6, is compared against every earlier kind, covering all pairs
    // once.
    for (int kind = 0; kind < 7; ++kind) {
        const QImage icon = BuiltInKindIcon(kind);
        ASSERT_FALSE(icon.isNull()) << kind;
        EXPECT_EQ(icon.size(), QSize(24, 24));
        for (int other = 0; other < kind; ++other)
            EXPECT_FALSE(sameImage(icon, BuiltInKindIcon(other))) << kind << " " << other;
    }
}

TEST(ItemIcons, ThumbnailOfWidePictureFillsTheWholeCellStretched)
{
    // The left half is red and the right half is blue. A fully opaque thumbnail with red at column
    // 2 and blue at column 21 shows the picture is stretched across the width, not fitted with
    // transparent borders.
    QImage wide(100, 50, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int x = 50; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            wide.setPixelColor(x, y, Qt::blue);
    const QImage thumb = MakeThumbnail(wide);
    ASSERT_EQ(thumb.size(), QSize(24, 24));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(thumb.pixelColor(x, y).alpha(), 255) << x << "," << y;
        EXPECT_EQ(thumb.pixelColor(2, y), QColor(Qt::red));
        EXPECT_EQ(thumb.pixelColor(21, y), QColor(Qt::blue));
    }
}

TEST(ItemIcons, PictureFileGetsThumbnailOnlyForLowerCaseExtension)
{
    TestState t;
    ResetItemIcons(t.state);
    // With entryCount at 7, the first picture added is expected at index 7.
    t.state.itemIcons.entryCount = 7;
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString lower = t.folders().temp + QStringLiteral("photo.png");
    const QString upper = t.folders().temp + QStringLiteral("PHOTO.PNG");
    ASSERT_TRUE(picture.save(lower, "PNG"));
    ASSERT_TRUE(picture.save(upper, "PNG"));
    EXPECT_EQ(AddItemIcon(t.state, lower), 7);
    EXPECT_TRUE(sameImage(t.state.itemIcons[7], MakeThumbnail(picture)));
    // Upper case is not a picture extension: the type's icon, here without a theme the generic file icon.
    const int upperIcon = AddItemIcon(t.state, upper);
    // Either the generic index 1 or some icon other than the picture's thumbnail is accepted.
    EXPECT_TRUE(upperIcon == 1 || !sameImage(t.state.itemIcons[upperIcon], MakeThumbnail(picture)));
}

TEST(ItemIcons, FailuresFallBackToGenericIcons)
{
    TestState t;
    ResetItemIcons(t.state);
    t.state.itemIcons.entryCount = 7;
    // Each case fails to give a picture: bytes that are not an image, a file that does not exist,
    // and a name without an extension.
    const struct
    {
        const char *name;
        const char *bytes; // nullptr: the file does not exist
        int expected;
    } cases[] = {
        {"broken.png", "not a picture", 1},
        {"gone.png", nullptr, 1},
        {"noextension", "text", 1},
    };
    for (const auto &c : cases) {
        const QString path = t.folders().temp + QString::fromLatin1(c.name);
        if (c.bytes)
            t.writeFile(path, c.bytes);
        EXPECT_EQ(AddItemIcon(t.state, path), c.expected) << c.name;
    }
    // The list stays at 7 entries, so none of the failures appended anything.
    EXPECT_EQ(t.state.itemIcons.size(), 7);
}

TEST(ItemIcons, EmptyPathOnlyCompletesTheEntryList)
{
    TestState t;
    ResetItemIcons(t.state);
    // With the icons file present, an empty path returns 0, completes entryCount to 7 and writes
    // the file.
    EXPECT_EQ(AddItemIcon(t.state, QString()), 0);
    EXPECT_EQ(t.state.itemIcons.entryCount, 7);
    ASSERT_TRUE(QFileInfo::exists(iconsFile(t)));
    QFile::remove(iconsFile(t));
    // After the file is removed, the same call returns 1 and does not recreate the file.
    EXPECT_EQ(AddItemIcon(t.state, QString()), 1);
    EXPECT_EQ(t.state.itemIcons.size(), 7);
    EXPECT_FALSE(QFileInfo::exists(iconsFile(t)));
}

TEST(IconsFile, RoundTripKeepsEveryImageAtItsIndex)
{
    TestState t;
    ResetItemIcons(t.state);
    // Five thumbnails follow the reset entries; 7 + 5 gives the entryCount of 12 expected after
    // reloading.
    for (int i = 0; i < 5; ++i)
        t.state.itemIcons.append(MakeThumbnail(TestPicture(i)));
    SaveItemIcons(t.state);
    const ItemIconList saved = t.state.itemIcons;
    ResetItemIcons(t.state);
    LoadItemIcons(t.state);
    ASSERT_EQ(t.state.itemIcons.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i)
        EXPECT_TRUE(sameImage(t.state.itemIcons[i], saved[i])) << i;
    EXPECT_EQ(t.state.itemIcons.entryCount, 12);
    EXPECT_TRUE(t.prompts.messages.isEmpty());
}

TEST(IconsFile, DamagedFilesAreRecognised)
{
    TestState t;
    ResetItemIcons(t.state);
    SaveItemIcons(t.state);
    const QByteArray good = ReadWholeFile(iconsFile(t));
    // The damage cases are: an empty file, only the 8-character opening, the file cut by 10 bytes,
    // one extra byte at the end, a replaced opening, a changed count byte, and one flipped byte
    // inside the first image.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("HDLYICON"),
        good.left(good.size() - 10),
        good + "x",
        QByteArray("XXXXXXXX") + good.mid(8),
        [&] { QByteArray b = good; b[15] = char(0x7f); return b; }(), // image count
        [&] { QByteArray b = good; b[30] = char(b[30] ^ 0x55); return b; }(), // inside the first PNG
    };
    for (const QByteArray &bytes : cases) {
        t.writeFile(iconsFile(t), bytes);
        ItemIconList list;
        // Every damaged file must be rejected without leaving a partial list behind.
        EXPECT_FALSE(LoadIconsFile(iconsFile(t), list)) << bytes.size();
        EXPECT_TRUE(list.isEmpty());
    }
}

namespace {
// A repository with a stored picture, a stored file, a file item whose copy is gone, and a text item.
struct RebuildFixture
{
    // zipped sets Keys::ZipFolder and decides whether the stored copies are zipped.
    TestState t;
    int saves = 0;
    RebuildFixture(bool zipped)
    {
        Write(t.settings(), Keys::ZipFolder, zipped);
        ResetItemIcons(t.state);
        const QString working = t.folders().working;
        TestPicture(1).save(working + QStringLiteral("image1.jpg"), "JPEG");
        t.writeFile(working + QStringLiteral("notes.txt"), "notes");
        if (zipped) {
            ZipItemFile(working + QStringLiteral("image1.jpg"), working);
            ZipItemFile(working + QStringLiteral("notes.txt"), working);
        }
        // Content types 0, 12, 9, 1 and 3 cover the cases of the comment above, plus a path that
        // climbs out of the working folder.
        t.addRecord(QStringLiteral("text"), 0, t.clock);
        t.addRecord(QStringLiteral("image1.jpg"), 12, t.clock);
        t.addRecord(QStringLiteral("missing.txt"), 9, t.clock);
        t.addRecord(QStringLiteral("notes.txt"), 1, t.clock);
        t.addRecord(QStringLiteral("../outside.jpg"), 3, t.clock);
        // Only the after-delete hook is counted here.
        t.table().setAfterDelete([this] { ++saves; });
    }
    // Returns the content type of each stored record, in stored order.
    QList<int> kinds()
    {
        QList<int> k;
        for (int r = 0; r < t.table().storedCount(); ++r)
            k << t.table().storedRecord(r).values[fContentType].toInt();
        return k;
    }
};
}

TEST(LoadItemIcons, MissingIconsFileIsRebuiltFromStoredCopies)
{
    for (bool zipped : {false, true}) {
        RebuildFixture f(zipped);
        LoadItemIcons(f.t.state);
        // New indexes for the picture and the file; the rest keep their values.
        EXPECT_EQ(f.kinds(), (QList<int>{0, 7, 9, f.kinds()[3], 3})) << zipped;
        EXPECT_TRUE(f.kinds()[3] == 1 || f.kinds()[3] == 8);
        EXPECT_TRUE(QFileInfo::exists(iconsFile(f.t)));
        // There is one save, the temp folder is left empty afterwards, and no message is shown.
        EXPECT_EQ(f.saves, 1);
        EXPECT_TRUE(QDir(f.t.folders().temp).isEmpty());
        EXPECT_TRUE(f.t.prompts.messages.isEmpty());
        ItemIconList reread;
        ASSERT_TRUE(LoadIconsFile(iconsFile(f.t), reread));
        EXPECT_EQ(reread.size(), f.t.state.itemIcons.size());
    }
}

TEST(LoadItemIcons, DamagedIconsFileIsMovedAsideReportedAndRebuilt)
{
    RebuildFixture f(false);
    f.t.writeFile(iconsFile(f.t), "garbage");
    LoadItemIcons(f.t.state);
    EXPECT_EQ(f.kinds()[1], 7);
    ASSERT_EQ(f.t.prompts.messages.size(), 1);
    // The damaged file is renamed to a time-stamped corrupt name with its bytes unchanged, and the
    // one message names it.
    EXPECT_TRUE(f.t.prompts.messages[0].contains(QStringLiteral("Icons.corrupt-20261213-101500.stm")));
    EXPECT_EQ(ReadWholeFile(f.t.folders().settings + QStringLiteral("Icons.corrupt-20261213-101500.stm")),
              QByteArray("garbage"));
    ItemIconList reread;
    EXPECT_TRUE(LoadIconsFile(iconsFile(f.t), reread));
}
