/*
 * Tests how pictures taken from the clipboard become image items. StoreImage picks a free
 * imageN.jpg name in the working folder, stores the JPEG plain or zipped as the "ZipFolder"
 * setting decides, adds a record with content type 7, and draws an icon. It returns false when the
 * picture equals a stored one; the existing item then becomes current instead. Equality is checked
 * against remembered digests or by comparing whole files. The digest cache is reset through
 * ForgetStoredImageDigests, so tests clear it before they start. The ImageItems suite runs each of
 * its tests twice, once plain and once zipped.
 */
#include "PictureFixtures.h"
#include "TestState.h"

#include "capture/ImageItems.h"
#include "capture/ItemIcons.h"
#include "core/storedcopies/ZipExtract.h"
#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
class ImageItems : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Neither the digest cache nor its reset takes t.state, so it is cleared here to keep
        // digests from an earlier test from making a picture look like a duplicate.
        ForgetStoredImageDigests();
        ResetItemIcons(t.state);
        t.source.title = QStringLiteral("Image Viewer");
        Write(t.settings(), Keys::ZipFolder, zipped());
    }
    // The parameter: true stores copies zipped, false stores them plain.
    bool zipped() const { return GetParam(); }
    QString storedPath(const QString &name) const
    {
        // For example, "image1.jpg" maps to working + "image1.jpg-File.zip" when zipped, and to
        // working + "image1.jpg" when plain.
        return t.folders().working + name + (zipped() ? QStringLiteral("-File.zip") : QString());
    }
    QStringList captions()
    {
        QStringList list;
        // Captions in stored-record order, used to check that a duplicate added no record.
        for (int r = 0; r < t.table().storedCount(); ++r)
            list << t.table().storedRecord(r).values[fCaption].toString();
        return list;
    }
    TestState t;
};
}

TEST_P(ImageItems, NewPictureBecomesImageItemWithThumbnail)
{
    ASSERT_TRUE(StoreImage(t.state, TestPicture(1)));
    ASSERT_EQ(t.table().storedCount(), 1);
    const RecordFields table = t.captured();
    EXPECT_EQ(table.text(fCaption), QStringLiteral("image1.jpg"));
    EXPECT_EQ(table.text(fTheContent), QStringLiteral("image1.jpg"));
    EXPECT_EQ(table.text(fCopiedFrom), QStringLiteral("Image Viewer"));
    EXPECT_EQ(table.integer(fContentType), 7);
    // After ResetItemIcons, the new picture's icon makes eight, and index 7 is read below, the
    // same number as the content type.
    EXPECT_EQ(t.state.itemIcons.size(), 8);
    // The item size is the JPEG encoding's size passed through BytesToKB, not the size of the
    // pixel data.
    EXPECT_EQ(table.number(fItemSize), double(BytesToKB(EncodeJpeg(TestPicture(1)).size())));
    EXPECT_TRUE(QFileInfo(storedPath(QStringLiteral("image1.jpg"))).isFile());
    EXPECT_EQ(QFileInfo::exists(t.folders().working + QStringLiteral("image1.jpg")), !zipped());
    if (zipped()) {
        EXPECT_EQ(ZipEntryNames(storedPath(QStringLiteral("image1.jpg"))), QStringList{QStringLiteral("image1.jpg")});
    }
    // The icon is the picture itself, shrunk: its colour at the top-right, away from the stripes.
    const QColor expected = TestPicture(1).pixelColor(60, 40);
    // Pixel (22,20) of the icon corresponds to (60,40) of the picture. The 24-per-channel
    // tolerance allows for the losses of JPEG and shrinking.
    const QColor icon = t.state.itemIcons[7].pixelColor(22, 20);
    EXPECT_NEAR(icon.red(), expected.red(), 24);
    EXPECT_NEAR(icon.green(), expected.green(), 24);
    EXPECT_NEAR(icon.blue(), expected.blue(), 24);
    EXPECT_TRUE(QFileInfo::exists(t.folders().settings + QStringLiteral("Icons.stm")));
}

TEST_P(ImageItems, SamePictureTwiceIsStoredOnceAndItsItemBecomesCurrent)
{
    ASSERT_TRUE(StoreImage(t.state, TestPicture(1)));
    ASSERT_TRUE(StoreImage(t.state, TestPicture(2)));
    // From a cold cache as after a restart, and again with the cache built.
    for (bool cold : {true, false}) {
        if (cold)
            ForgetStoredImageDigests();
        // A duplicate returns false and makes image1's item current, both from a cold cache and
        // from a warm one.
        EXPECT_FALSE(StoreImage(t.state, TestPicture(1)));
        EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("image1.jpg"));
    }
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("image1.jpg"), QStringLiteral("image2.jpg")}));
}

TEST_P(ImageItems, NextPictureTakesTheFirstFreeNumber)
{
    t.writeFile(storedPath(QStringLiteral("image1.jpg")), "x");
    t.writeFile(storedPath(QStringLiteral("image3.jpg")), "y");
    // A copy in the other form (stored before "ZipFolder" was switched) is an older item's: never overwritten.
    const QString otherForm = t.folders().working + QStringLiteral("image2.jpg") + (zipped() ? QString() : QStringLiteral("-File.zip"));
    t.writeFile(otherForm, "z");
    // An item whose copy is gone still owns its name (in any letter case), or deleting one would delete both.
    t.addRecord(QStringLiteral("IMAGE4.jpg"), 7, t.clock);
    // Number 1 and number 3 are taken by files, 2 by the other form, and 4 by a record whose copy
    // is missing, matched in any case. So 5 is the first free number.
    EXPECT_EQ(FreeImageName(t.state), QStringLiteral("image5.jpg"));
    ASSERT_TRUE(StoreImage(t.state, TestPicture(5)));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("image5.jpg"));
    EXPECT_EQ(ReadWholeFile(otherForm), "z");
}

TEST_P(ImageItems, StoredFileWhoseContentChangedIsComparedAnew)
{
    ASSERT_TRUE(StoreImage(t.state, TestPicture(1)));
    EXPECT_FALSE(StoreImage(t.state, TestPicture(1))); // the digest of image1 is now remembered
    // Another program replaces the stored copy with a different picture.
    const QByteArray other = EncodeJpeg(TestPicture(9));
    if (zipped()) {
        // When zipped, the new content is zipped from the temp folder into the working folder,
        // replacing the archive's image1.jpg.
        t.writeFile(t.folders().temp + QStringLiteral("image1.jpg"), other);
        ZipItemFile(t.folders().temp + QStringLiteral("image1.jpg"), t.folders().working);
    } else {
        t.writeFile(storedPath(QStringLiteral("image1.jpg")), other);
    }
    // Picture 9 is now found in image1's copy even though the remembered digest was picture 1's,
    // so a changed file is compared again. Picture 1 no longer matches and is stored as
    // image2.jpg.
    EXPECT_FALSE(StoreImage(t.state, TestPicture(9)));
    EXPECT_TRUE(StoreImage(t.state, TestPicture(1)));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("image1.jpg"), QStringLiteral("image2.jpg")}));
}

// The test names get a "Plain" or "Zipped" suffix, according to the parameter.
INSTANTIATE_TEST_SUITE_P(PlainAndZipped, ImageItems, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Zipped" : "Plain"; });

TEST(ImageDuplicates, ClipboardPictureEqualToStoredJpegFileItemTouchesThatItem)
{
    TestState t;
    ResetItemIcons(t.state);
    ForgetStoredImageDigests();
    t.writeFile(t.folders().working + QStringLiteral("photo.jpg"), EncodeJpeg(TestPicture(4)));
    // This record's extra arguments make it refer to a file at another path. Its working copy
    // holds the same JPEG bytes that StoreImage encodes from picture 4.
    t.addRecord(QStringLiteral("photo.jpg"), 7, t.clock, false, QStringLiteral("/home/u/photo.jpg"));
    t.addRecord(QStringLiteral("note"), 0, t.clock);
    EXPECT_FALSE(StoreImage(t.state, TestPicture(4)));
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("photo.jpg"));
    // No record was added: the equal file's item was touched instead.
    EXPECT_EQ(t.table().storedCount(), 2);
}

TEST(ImageDuplicates, EqualFileWithoutItemEndsTheSearchAndTheNewPictureIsStored)
{
    TestState t;
    ResetItemIcons(t.state);
    ForgetStoredImageDigests();
    const QByteArray jpeg = EncodeJpeg(TestPicture(4));
    t.writeFile(t.folders().working + QStringLiteral("a.jpg"), jpeg);
    // An equal file later in the listing has an item, but the first equal file decides.
    t.writeFile(t.folders().working + QStringLiteral("b.jpg"), jpeg);
    t.addRecord(QStringLiteral("b.jpg"), 7, t.clock);
    // a.jpg is the first equal file and has no item, so the search stops there, and b.jpg's item
    // is never consulted.
    EXPECT_FALSE(IsDuplicateImage(t.state, jpeg));
    // The caption is compared case-sensitively.
    t.addRecord(QStringLiteral("A.jpg"), 7, t.clock);
    EXPECT_FALSE(IsDuplicateImage(t.state, jpeg));
    t.addRecord(QStringLiteral("a.jpg"), 7, t.clock);
    EXPECT_TRUE(IsDuplicateImage(t.state, jpeg));
}

TEST(ImageDuplicates, DamagedArchiveInWorkingFolderIsPassedOver)
{
    TestState t;
    ResetItemIcons(t.state);
    ForgetStoredImageDigests();
    Write(t.settings(), Keys::ZipFolder, true);
    t.writeFile(t.folders().working + QStringLiteral("image1.jpg-File.zip"), "not a zip archive");
    ASSERT_TRUE(StoreImage(t.state, TestPicture(3)));
    // The damaged archive is skipped when comparing, yet still holds its name, so the new picture
    // becomes image2.jpg. Storing it again is then found as a duplicate.
    EXPECT_EQ(t.captured().text(fCaption), QStringLiteral("image2.jpg"));
    EXPECT_FALSE(StoreImage(t.state, TestPicture(3)));
}

TEST(ImageDuplicates, EncodingIsTheSameForEqualPixelsInAnyFormat)
{
    const QImage rgb = TestPicture(7);
    EXPECT_EQ(EncodeJpeg(rgb), EncodeJpeg(rgb));
    // Equal pixels must encode to identical bytes whatever the QImage format, because duplicates
    // are found by comparing encoded bytes.
    EXPECT_EQ(EncodeJpeg(rgb), EncodeJpeg(rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    EXPECT_NE(EncodeJpeg(rgb), EncodeJpeg(TestPicture(8)));
}

TEST(ImageDuplicates, FilesEqualComparesWholeContent)
{
    TestState t;
    const QString a = t.writeFile(t.folders().temp + QStringLiteral("a"), QByteArray(3 << 20, 'x'));
    const QString b = t.writeFile(t.folders().temp + QStringLiteral("b"), QByteArray(3 << 20, 'x'));
    QByteArray changed(3 << 20, 'x');
    // Only the last of 3 MiB bytes differs, so the comparison must read to the end. A missing file
    // counts as not equal.
    changed[(3 << 20) - 1] = 'y';
    const QString c = t.writeFile(t.folders().temp + QStringLiteral("c"), changed);
    EXPECT_TRUE(FilesEqual(a, b));
    EXPECT_FALSE(FilesEqual(a, c));
    EXPECT_FALSE(FilesEqual(a, t.folders().temp + QStringLiteral("missing")));
}

TEST(ImageExtension, ExactListCaseSensitive)
{
    // Only these lower-case extensions, each with its dot, count as images.
    for (const char *ext : {".jpg", ".bmp", ".gif", ".jpeg", ".png", ".ico", ".wmf", ".emf"})
        EXPECT_TRUE(IsImageExtension(QString::fromLatin1(ext))) << ext;
    for (const char *ext : {".JPG", ".Png", "jpg", ".tif", ".webp", ""})
        EXPECT_FALSE(IsImageExtension(QString::fromLatin1(ext))) << ext;
}

TEST(StoreImageFailure, NothingIsLeftWhenTheZippedCopyCannotBeMade)
{
    TestState t;
    ResetItemIcons(t.state);
    ForgetStoredImageDigests();
    Write(t.settings(), Keys::ZipFolder, true);
    QDir(t.folders().temp).removeRecursively(); // the size copy cannot be written
    // StoreImage throws IoError, and neither a record nor a file in the working folder is left
    // behind.
    EXPECT_THROW(StoreImage(t.state, TestPicture(1)), IoError);
    EXPECT_EQ(t.table().storedCount(), 0);
    EXPECT_TRUE(QDir(t.folders().working).entryList(QDir::Files).isEmpty());
}
