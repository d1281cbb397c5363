#include "ItemIcons.h"

#include "IconsFile.h"
#include "ImageItems.h"
#include "TextItems.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopies.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>

// The built-in icons are compiled into this (static) library; the initialiser must be referenced by name.
static void initItemIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(itemicons);
        return true;
    }();
    (void)done;
}

namespace {
constexpr int kSide = ItemIconList::Side;
constexpr int kBuiltInCount = 7;

QString iconsFilePath(const SharedState &state)
{
    return state.folders.settings + QStringLiteral("Icons.stm");
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot) : QString();
}

QImage fitToCell(const QImage &image)
{
    if (image.isNull())
        return {};
    if (image.width() == kSide && image.height() == kSide)
        return image.convertToFormat(QImage::Format_ARGB32);
    return MakeThumbnail(image);
}

// Without a desktop environment Qt knows no icon theme and no place to look for one: look in the XDG data
// folders and use the desktop's common theme, so file items still get their type's icon.
void ensureIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) {
        const bool adwaita = std::any_of(paths.cbegin(), paths.cend(), [](const QString &dir) {
            return QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"));
        });
        QIcon::setThemeName(adwaita ? QStringLiteral("Adwaita") : QStringLiteral("hicolor"));
    }
}

// The theme's icon for a MIME type; null without a GUI application (no platform to draw with) or theme.
QImage themeIcon(const QMimeType &mime)
{
    if (!mime.isValid() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    ensureIconTheme();
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        return {};
    return fitToCell(icon.pixmap(QSize(kSide, kSide)).toImage());
}

// Loads a picture by the format its extension names and stretches it over the cell.
QImage thumbnailOf(const QString &path, const QString &ext)
{
    QImageReader reader(path, ext.mid(1).toLower().toLatin1());
    reader.setDecideFormatFromContent(false);
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(QSize(kSide, kSide));
    const QImage picture = reader.read();
    if (picture.isNull())
        throw IoError(QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, reader.errorString()));
    return MakeThumbnail(picture);
}

int appendIcon(SharedState &state, const QImage &image)
{
    if (image.isNull())
        return -1;
    state.itemIcons.append(image);
    return int(state.itemIcons.size()) - 1;
}

// The icon for path without saving "Icons.stm"; the rebuild saves once at its end.
int addItemIcon(SharedState &state, const QString &path, bool save)
{
    ItemIconList &list = state.itemIcons;
    int result = 1;
    try {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isFile()) {
            const QString ext = extensionOf(path);
            if (IsImageExtension(ext)) {
                const int index = appendIcon(state, thumbnailOf(path, ext));
                result = index >= 0 ? index : ContentKind::Image;
            } else {
                const int index = appendIcon(state, themeIcon(QMimeDatabase().mimeTypeForFile(info)));
                result = index >= 0 ? index : AddShellIconForExtension(state, path);
            }
        } else if (!path.isEmpty()) {
            result = AddShellIconForExtension(state, path);
        } else {
            result = 0;
        }
    } catch (const IoError &) {
        // An unreadable picture keeps the generic icon it has by now.
    }
    if (result < 1 && list.entryCount > 0)
        return 1;
    if (list.entryCount != list.size()) {
        list.entryCount = int(list.size());
        if (save)
            SaveItemIcons(state);
    }
    return result;
}

void rebuildItemIcons(SharedState &state)
{
    ResetItemIcons(state);
    addItemIcon(state, QString(), false);
    const bool zipped = Read(state.store(), Keys::ZipFolder);
    const Folders &folders = state.folders;
    ItemTable &table = state.items;
    bool changed = false;
    {
        const ItemUpdateGuard viewsSuspended(table);
        const ItemTableHooksSuspended hooksOff(table);
        for (int row = 0; row < table.storedCount(); ++row) {
            const ItemRecord &record = table.storedRecord(row);
            if (!ContentKind::isFileLike(int(record.values.number(fContentType))))
                continue;
            const QString caption = record.values.text(fCaption); // a copy: the update below replaces the record
            // A caption is a bare name in the working folder; anything else could reach outside it.
            if (!IsStoredCopyName(caption))
                continue;
            const QString folder = UnpackStoredCopy(folders, caption, ContentKind::File, zipped, folders.temp);
            if (QFileInfo(folder + caption).isFile()) {
                const int icon = addItemIcon(state, folder + caption, false);
                table.updateItem(record.values[fID].toInt(), {{fContentType, icon}});
                changed = true;
            }
            QFile::remove(folders.temp + caption);
        }
        ClearFolder(folders.temp, false);
    }
    SaveItemIcons(state);
    // The new indexes must reach the repository file together with the new icon list.
    if (changed)
        table.afterBulkChange();
}
}

QImage BuiltInKindIcon(int kind)
{
    initItemIconResources();
    // Drawn from the SVG at the list's size: sharp at 24 x 24.
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/itemicons/%1.svg").arg(kind));
    if (svg.isValid()) {
        QPainter painter(&image);
        svg.render(&painter);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

void ResetItemIcons(SharedState &state)
{
    ItemIconList &list = state.itemIcons;
    list.clear();
    list.forgetEncoded();
    list.entryCount = 0;
    for (int kind = 0; kind < kBuiltInCount; ++kind)
        list.append(BuiltInKindIcon(kind));
}

QImage MakeThumbnail(const QImage &picture)
{
    QImage cell(kSide, kSide, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, kSide, kSide), picture);
    return cell;
}

int AddItemIcon(SharedState &state, const QString &path)
{
    return addItemIcon(state, path, true);
}

int AddShellIconForExtension(SharedState &state, const QString &path)
{
    const QString ext = extensionOf(path);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
    const int index = appendIcon(state, ext.isEmpty() ? QImage() : themeIcon(mime));
    return index >= 0 ? index : ContentKind::File;
}

void LoadItemIcons(SharedState &state)
{
    const QString path = iconsFilePath(state);
    if (QFileInfo::exists(path)) {
        // A list without the built-in kind icons cannot be the one the items were made with.
        ItemIconList loaded;
        if (LoadIconsFile(path, loaded) && loaded.size() >= kBuiltInCount) {
            ItemIconList &list = state.itemIcons;
            const int entries = std::max(list.entryCount, int(loaded.size()));
            list = std::move(loaded);
            list.entryCount = entries;
            return;
        }
        const QString aside = state.folders.settings + QStringLiteral("Icons.corrupt-%1.stm")
                                  .arg(state.now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            DeleteFileOrThrow(path);
        state.prompts->showMessage(Translate(state, QStringLiteral("The item icon list \"Icons.stm\" was damaged; the icons are made "
                                                       "again from the stored copies. The damaged file was kept as"))
                              + QLatin1Char(' ') + QFileInfo(aside).fileName());
    }
    rebuildItemIcons(state);
}

void SaveItemIcons(const SharedState &state)
{
    SaveIconsFile(iconsFilePath(state), state.itemIcons);
}
