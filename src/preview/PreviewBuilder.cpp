#include "PreviewBuilder.h"

#include "HtmlPreviewPage.h"
#include "PreviewExtensions.h"
#include "PreviewListings.h"
#include "TextFileTest.h"

#include "capture/ImageItems.h"
#include "capture/TextItems.h"
#include "core/storedcopies/StoredCopies.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/OwnerOnly.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/RtfPlainText.h"
#include "core/text/TextLines.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {
const QString kHoardly = QStringLiteral("Hoardly");
// The wait alerts stay until the step that opened them closes them.
constexpr int kUntilClosedMs = 999999999;

// Closes the alert a slow step opened, also when the step fails.
class AlertScope
{
public:
    AlertScope(SharedState &state, const QString &english) : m_ui(*state.prompts)
    {
        m_ui.showAlert(kHoardly, Translate(state, english) + QStringLiteral("..."), kUntilClosedMs);
    }
    ~AlertScope() { m_ui.closeAlerts(); }
    AlertScope(const AlertScope &) = delete;
    AlertScope &operator=(const AlertScope &) = delete;

private:
    IPrompts &m_ui;
};

// The folder that holds the item's stored copy for this preview: the temp folder when a zipped copy was
// unpacked into it, else the working folder.
QString unpackStoredCopy(SharedState &state, const QString &caption, int kind)
{
    return UnpackStoredCopy(state.folders, caption, kind, Read(state.store(), Keys::ZipFolder), state.folders.temp);
}

PreviewContent textContent(QStringList lines)
{
    PreviewContent content;
    content.viewer = PreviewViewer::Text;
    content.text = lines.join(QLatin1Char('\n'));
    return content;
}

PreviewContent cannotPreview(const SharedState &state)
{
    return textContent({CannotPreviewText(state)});
}

PreviewContent folderContent(SharedState &state, const QString &folder)
{
    AlertScope alert(state, QStringLiteral("Scanning folder"));
    return textContent(QStringList{Translate(state, QStringLiteral("Folder Content")) + QLatin1Char(':')}
                       + FolderListing(folder));
}

// A stored file shown as text: its archive listing, its text, or the refusal.
PreviewContent fileAsText(SharedState &state, const QString &path)
{
    if (LooksLikeZipArchive(path)) {
        QStringList entries;
        try {
            AlertScope alert(state, QStringLiteral("Scanning folder"));
            entries = ArchiveListing(path);
        } catch (const IoError &) {
            return cannotPreview(state);
        }
        return textContent(QStringList{Translate(state, QStringLiteral("File Content")) + QLatin1Char(':')} + entries);
    }
    if (!IsTextFile(path))
        return cannotPreview(state);
    AlertScope alert(state, QStringLiteral("Loading file's content"));
    PreviewContent content;
    content.viewer = PreviewViewer::Text;
    content.text = Translate(state, QStringLiteral("File Content")) + QLatin1Char(':') + QLatin1Char('\n')
                   + ReadTextFile(path);
    return content;
}

PreviewContent fileContent(SharedState &state, const QString &path)
{
    const QString ext = FileExtension(path);
    PreviewContent content;
    if (IsPageFileExtension(ext)) {
        // The page is what the user sees; its text lies behind it in the rich-text viewer.
        content = fileAsText(state, path);
        content.viewer = PreviewViewer::Web;
        content.url = QUrl::fromLocalFile(path);
        content.textBehindPage = true;
    } else if (IsMediaFileExtension(ext)) {
        content.viewer = PreviewViewer::Media;
        content.path = path;
    } else if (IsImageExtension(ext.toLower())) {
        // A picture Qt cannot decode (a metafile, a damaged file) is refused like any other binary file.
        if (!QImageReader(path).canRead())
            return cannotPreview(state);
        content.viewer = PreviewViewer::Image;
        content.path = path;
    } else if (IsOfficeDocumentExtension(ext)) {
        content.viewer = PreviewViewer::Document;
        content.path = path;
    } else {
        content = fileAsText(state, path);
    }
    return content;
}

int lineCount(const QString &text)
{
    return int(SplitLines(text).size());
}

// A text item whose caption names a folder: the folder's listing under the text.
QStringList listingBelow(SharedState &state, const QString &caption, int textLines)
{
    if (!QDir::isAbsolutePath(caption) || !QFileInfo(caption).isDir())
        return {};
    AlertScope alert(state, QStringLiteral("Scanning folder"));
    return ListingBelowText(textLines, FolderListing(caption));
}

PreviewContent byKind(SharedState &state, const ItemRecord &item, const QString &caption, int kind)
{
    const QString theContent = item.values[fTheContent].toString();
    PreviewContent content;
    switch (kind) {
    case ContentKind::Html:
        content.viewer = PreviewViewer::Web;
        content.url = QUrl::fromLocalFile(WriteHtmlPreviewPage(state.folders.settings, theContent));
        break;
    case ContentKind::Text: {
        // A text of many megabytes would take the view minutes to lay out: its start is what the pane shows.
        constexpr qsizetype kPreviewChars = 256 * 1024;
        QStringList lines = SplitLines(theContent.size() > kPreviewChars ? theContent.left(kPreviewChars) : theContent);
        lines += listingBelow(state, caption, int(lines.size()));
        content = textContent(lines);
        break;
    }
    case ContentKind::RichText:
        content.viewer = PreviewViewer::RichText;
        content.rtf = theContent.toUtf8();
        content.extraLines = listingBelow(state, caption, lineCount(RtfToPlainText(content.rtf)));
        break;
    default:
        break;
    }
    return content;
}
}

QString CannotPreviewText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Cannot preview this file"));
}

QString LoadingFileText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Loading file's content")) + QStringLiteral("...");
}

PreviewContent BuildItemPreview(SharedState &state, const ItemRecord &item)
{
    const QString caption = item.values[fCaption].toString();
    const int kind = item.values[fContentType].toInt();

    MakeOwnerFolders(state.folders.temp);
    ClearFolder(state.folders.temp, false);

    PreviewContent content;
    bool decided = false;
    if (IsStoredCopyName(caption)) {
        const QFileInfo copy(unpackStoredCopy(state, caption, kind) + caption);
        if (copy.isDir()) {
            content = folderContent(state, copy.absoluteFilePath());
            decided = true;
        } else if (copy.isFile()) {
            content = fileContent(state, copy.absoluteFilePath());
            decided = true;
        }
    }
    if (!decided && IsURL(caption.toLower())) {
        state.prompts->showAlert(kHoardly, Translate(state, QStringLiteral("Loading site")) + QStringLiteral("..."), kUntilClosedMs);
        content.viewer = PreviewViewer::Web;
        content.url = QUrl::fromUserInput(caption);
        content.siteAlert = true;
    } else if (!decided && IsEmailAddress(caption)) {
        content.viewer = PreviewViewer::Email;
        content.text = caption;
        QString address = caption;
        if (address.endsWith(QLatin1Char('>')))
            address = address.chopped(1).mid(address.indexOf(QLatin1Char('<')) + 1);
        content.url.setScheme(QStringLiteral("mailto"));
        content.url.setPath(address);
    } else if (!decided) {
        content = byKind(state, item, caption, kind);
    }
    content.editOpenEnabled = kind != ContentKind::Html;
    return content;
}
