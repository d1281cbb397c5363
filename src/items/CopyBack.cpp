#include "CopyBack.h"

#include "CopyBackFormats.h"

#include "capture/ImageItems.h"
#include "capture/TextItems.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/storedcopies/ZipExtract.h"
#include "core/CopyFromWithinGuard.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/OwnerOnly.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/RtfPlainText.h"
#include "core/text/TextLines.h"
#include "platform/Clipboard.h"
#include "core/text/HtmlClipboardBlock.h"
#include "platform/SourceInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTextDocumentFragment>

#include <optional>

namespace {
std::optional<StoredCopy> storedCopy(const SharedState &state, const QString &caption, bool folder)
{
    return FindStoredCopy(state.folders, caption, folder, Read(*state.settings, Keys::ZipFolder));
}

// Unpacks a zipped copy into the unzip folder (emptied first, as it only ever holds the last such copy) under
// the item's caption, which is the name the watcher recognises the program's own file list by.
QString unpackToUnzipFolder(SharedState &state, const StoredCopy &copy, const QString &caption, bool folder)
{
    const QString unzip = state.folders.unzip;
    MakeOwnerFolders(unzip);
    ClearFolder(unzip, false);
    return UnpackStoredCopyAs(copy, caption, folder, unzip);
}

QImage loadPicture(const SharedState &state, const QString &caption)
{
    const std::optional<StoredCopy> copy = storedCopy(state, caption, false);
    QImage picture;
    if (copy && copy->zipped)
        picture.loadFromData(ReadFirstZipEntry(copy->path));
    else if (copy)
        picture.load(copy->path);
    if (picture.isNull())
        throw IoError(QStringLiteral("Cannot load the picture \"%1\"").arg(state.folders.working + caption));
    return picture;
}

// The program's own write: the watcher leaves it alone (see CopyFromWithinGuard).
void writeOwnContent(SharedState &state, std::unique_ptr<QMimeData> data)
{
    CopyFromWithinGuard guard(state.ownClipboardWrite);
    state.clipboard->setMimeData(data.release());
    guard.written();
}

// Text, URL and e-mail items go back exactly as stored: every blank, tab and line end of the copied text,
// nothing added (a line end added after a command pasted into a terminal would run it). Only an item that
// is one address and nothing else gives the bare address, without the line end an older store added.
QString textToCopy(const ItemRecord &item)
{
    const QString content = item.values[fTheContent].toString();
    if (item.values[fContentType].toInt() != ContentKind::Url)
        return content;
    QString address = content;
    if (address.endsWith(QLatin1Char('\n')))
        address.chop(address.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    const bool oneLine = !address.contains(QLatin1Char('\n')) && !address.contains(QLatin1Char('\r'));
    return oneLine && (IsURL(address.toLower()) || IsEmailAddress(address)) ? address : content;
}

void copyText(SharedState &state, const ItemRecord &item)
{
    state.clipboard->setMimeData(TextMimeData(textToCopy(item)).release());
}

void copyHtml(SharedState &state, const ItemRecord &item)
{
    const HtmlFormatBlock block = ReadHtmlFormatBlock(item.values[fTheContent].toString().toUtf8());
    const QByteArray page = block.fragment.isEmpty() ? block.html : block.fragment;
    const QByteArray html = TrimBlanks(QString::fromUtf8(page)).toUtf8();
    PutHtmlOnClipboard(state, HtmlPlainText(html), html);
}

enum class PictureChoice { Image, File, Cancel };

PictureChoice choosePictureForm(SharedState &state, bool quickAccess)
{
    if (quickAccess) {
        // Pasting into a file manager wants the file; any other program, the picture.
        const QString inFront = ForegroundProcessName(state);
        return inFront.isEmpty() || IsFileManagerProcess(inFront) ? PictureChoice::File : PictureChoice::Image;
    }
    switch (Read(state.store(), Keys::GraphicsStore)) {
    case 1:
        return PictureChoice::Image;
    case 2:
        return PictureChoice::File;
    default:
        break;
    }
    using B = IPrompts::Button;
    const QString question = Translate(state, QStringLiteral("Click \"Yes\" to copy the image, \"No\" to copy the file or "
                                                             "\"Cancel\" to cancel the operation"));
    switch (state.prompts->ask(question, {B::Yes, B::No, B::Cancel})) {
    case B::Yes:
        return PictureChoice::Image;
    case B::No:
        return PictureChoice::File;
    default:
        return PictureChoice::Cancel;
    }
}

CopyBackResult copyFileOrPicture(SharedState &state, const ItemRecord &item, bool quickAccess)
{
    const QString caption = item.values[fCaption].toString();
    const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? caption.mid(dot).toLower() : QString();
    if (!IsImageExtension(ext))
        return CopyItemAsFileDrop(state, item) ? CopyBackResult::Copied : CopyBackResult::NothingToCopy;

    const QImage picture = loadPicture(state, caption);
    switch (choosePictureForm(state, quickAccess)) {
    case PictureChoice::Image:
        writeOwnContent(state, ImageMimeData(picture));
        return CopyBackResult::Copied;
    case PictureChoice::File:
        return CopyItemAsFileDrop(state, item) ? CopyBackResult::Copied : CopyBackResult::NothingToCopy;
    case PictureChoice::Cancel:
        break;
    }
    return CopyBackResult::Cancelled;
}
}

CopyBackResult CopyItemToClipboard(SharedState &state, int itemId, bool quickAccess)
{
    const ItemRecord *found = state.items.record(itemId);
    if (!state.clipboard || !found)
        return CopyBackResult::NothingToCopy;
    const ItemRecord item = *found;
    // The watcher's pass over this write marks this item used.
    state.capture.itemId = item.values[fID].toInt();

    switch (item.values[fContentType].toInt()) {
    case ContentKind::Text:
    case ContentKind::Url:
        copyText(state, item);
        return CopyBackResult::Copied;
    case ContentKind::Folder:
        return CopyItemAsFileDrop(state, item) ? CopyBackResult::Copied : CopyBackResult::NothingToCopy;
    case ContentKind::Html:
        copyHtml(state, item);
        return CopyBackResult::Copied;
    case ContentKind::RichText:
        writeOwnContent(state, RichTextMimeData(item.values[fTheContent].toString().toUtf8(), RichTextPlainText(item)));
        return CopyBackResult::Copied;
    default:
        return copyFileOrPicture(state, item, quickAccess);
    }
}

bool CopyItemAsFileDrop(SharedState &state, const ItemRecord &item)
{
    const QString caption = item.values[fCaption].toString();
    const bool folder = item.values[fContentType].toInt() == ContentKind::Folder;
    const std::optional<StoredCopy> copy = storedCopy(state, caption, folder);
    if (!copy)
        return false;
    const QString path = copy->zipped ? unpackToUnzipFolder(state, *copy, caption, folder) : copy->path;
    writeOwnContent(state, FileDropMimeData(path));
    return true;
}

void PutHtmlOnClipboard(SharedState &state, const QString &plainText, const QByteArray &htmlUtf8)
{
    writeOwnContent(state, HtmlMimeData(plainText, htmlUtf8));
}

QString RichTextPlainText(const ItemRecord &item)
{
    // The document's own text; the caption only when the stored bytes are no readable RTF.
    QString text = RtfToPlainText(item.values[fTheContent].toString().toUtf8());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? item.values[fCaption].toString() : text;
}

QString HtmlPlainText(const QByteArray &htmlUtf8)
{
    if (htmlUtf8.isEmpty())
        return QString();
    // The stored form ends lines with CR LF; the HTML parser would keep the CR as a blank.
    QString html = QString::fromUtf8(htmlUtf8);
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

QString ForegroundProcessName(SharedState &state)
{
    if (!state.sourceInfo)
        return QString();
    const std::optional<qint64> pid = state.sourceInfo->foregroundWindowPid();
    if (!pid)
        return QString();
    return QFileInfo(state.sourceInfo->processImageName(*pid, false)).fileName().toLower();
}

bool IsFileManagerProcess(const QString &name)
{
    static const QStringList fileManagers = {
        QStringLiteral("nautilus"), QStringLiteral("nemo"),       QStringLiteral("caja"),
        QStringLiteral("thunar"),   QStringLiteral("pcmanfm"),    QStringLiteral("pcmanfm-qt"),
        QStringLiteral("dolphin"),  QStringLiteral("konqueror"),  QStringLiteral("spacefm"),
        QStringLiteral("doublecmd"),
    };
    return fileManagers.contains(name);
}
