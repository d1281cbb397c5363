#include "TestState.h"

#include "capture/FileItems.h"
#include "capture/ItemIcons.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QImage>

#include <gtest/gtest.h>

// With a GUI application the file type's icon comes from the icon theme.
TEST(ItemIconsTheme, FileTypesGetTheirThemeIconAndUnknownOnesTheGenericIcon)
{
    TestState t;
    ResetItemIcons(t.state);
    t.state.itemIcons.entryCount = 7;
    const QString text = t.writeFile(t.folders().temp + QStringLiteral("notes.txt"), "notes");
    const QString upperPicture = t.writeFile(t.folders().temp + QStringLiteral("PHOTO.PNG"), "not read as a picture");
    const int textIcon = AddItemIcon(t.state, text);
    if (textIcon == 1)
        GTEST_SKIP() << "no icon theme with MIME type icons on this machine";
    ASSERT_GE(textIcon, 7);
    const QImage icon = t.state.itemIcons[textIcon];
    EXPECT_EQ(icon.size(), QSize(24, 24));
    EXPECT_GT(icon.pixelColor(12, 12).alpha(), 0);
    // A name that is not a picture extension (case matters) gets its type's icon, not a thumbnail.
    EXPECT_GE(AddItemIcon(t.state, upperPicture), 8);
    // An unknown extension still gets the theme's icon for unknown data; no extension at all gets the
    // generic file icon and nothing is appended.
    EXPECT_GE(AddShellIconForExtension(t.state, QStringLiteral("/nowhere/x.zzqqunknown")), 9);
    const qsizetype before = t.state.itemIcons.size();
    EXPECT_EQ(AddShellIconForExtension(t.state, QStringLiteral("/nowhere/noextension")), 1);
    EXPECT_EQ(t.state.itemIcons.size(), before);
}

// The views draw every item's kind icon: one QIcon per image content, made again only when the image
// itself is replaced.
TEST(ItemIconsTheme, EachImageBecomesOneIconForEveryView)
{
    ItemIconList list;
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    list = {red, QImage()};
    const qint64 first = list.icon(0).cacheKey();
    EXPECT_FALSE(list.icon(0).isNull());
    EXPECT_EQ(list.icon(0).cacheKey(), first);
    EXPECT_TRUE(list.icon(1).isNull()) << "an empty image";
    EXPECT_TRUE(list.icon(2).isNull()) << "outside the list";
    EXPECT_TRUE(list.icon(-1).isNull());

    QImage blue(24, 24, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    list[0] = blue;
    EXPECT_NE(list.icon(0).cacheKey(), first);
    EXPECT_EQ(list.icon(0).pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::blue));
}
