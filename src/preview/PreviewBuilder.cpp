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

// At most kPreviewTextLimit characters of text, never ending in half a surrogate pair.
QString boundedText(const QString &text, bool *cut)
{
    *cut = text.size() > kPreviewTextLimit;
    if (!*cut)
        return text;
    QString shown = text.left(kPreviewTextLimit);
    if (shown.back().isHighSurrogate())
        shown.chop(1);
    return shown;
}

// The same of an item's content, copying no more of a content of many megabytes than is shown.
QString boundedContent(const ItemRecord &item, bool *cut)
{
    return boundedText(item.values.contentLeft(kPreviewTextLimit + 1), cut);
}

QString headerLine(const SharedState &state, const char *english)
{
    return Translate(state, QString::fromLatin1(english)) + QLatin1Char(':');
}

// The folder's entries follow once they have been walked.
PreviewContent folderContent(SharedState &state, const QString &folder)
{
    PreviewContent content = textContent({headerLine(state, "Folder Content")});
    content.listFolder = folder;
    return content;
}

// An HTML document for the rich-text engine, with the cut noted as its last paragraph.
PreviewContent htmlContent(const SharedState &state, const QString &html, bool cut)
{
    PreviewContent content;
    content.viewer = PreviewViewer::Html;
    content.text = html;
    if (cut)
        content.text += QStringLiteral("<p>") + PreviewCutText(state).toHtmlEscaped() + QStringLiteral("</p>");
    return content;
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
        // Listed like a folder: as many names, then how many more.
        const ListingLimits limits;
        FolderListingResult listed;
        listed.more = qMax<qsizetype>(0, entries.size() - limits.maxEntries);
        listed.entries = entries.mid(0, limits.maxEntries);
        const QString end = ListingEndText(state, listed);
        return textContent(QStringList{headerLine(state, "File Content")} + listed.entries
                           + (end.isEmpty() ? QStringList() : QStringList{end}));
    }
    if (!IsTextFile(path))
        return cannotPreview(state);
    AlertScope alert(state, QStringLiteral("Loading file's content"));
    bool cut = false;
    QString text = headerLine(state, "File Content") + QLatin1Char('\n') + ReadTextFile(path, kPreviewTextLimit, &cut);
    if (cut)
        text += QLatin1Char('\n') + PreviewCutText(state);
    PreviewContent content;
    content.viewer = PreviewViewer::Text;
    content.text = text;
    return content;
}

// A page file is drawn by the rich-text engine like an HTML item; an XML file is shown as its text.
PreviewContent pageContent(SharedState &state, const QString &path)
{
    if (FileExtension(path).compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0 || !IsTextFile(path))
        return fileAsText(state, path);
    AlertScope alert(state, QStringLiteral("Loading file's content"));
    bool cut = false;
    const QString html = ReadTextFile(path, kPreviewTextLimit, &cut);
    return htmlContent(state, html, cut);
}

PreviewContent fileContent(SharedState &state, const QString &path)
{
    const QString ext = FileExtension(path);
    PreviewContent content;
    if (IsPageFileExtension(ext)) {
        content = pageContent(state, path);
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

// A text item whose caption names a folder: the folder's listing follows under the text's lines.
void listBelow(PreviewContent &content, const QString &caption, int textLines)
{
    if (!QDir::isAbsolutePath(caption) || !QFileInfo(caption).isDir())
        return;
    content.listFolder = caption;
    content.listBelowTextLines = textLines;
}

PreviewContent byKind(SharedState &state, const ItemRecord &item, const QString &caption, int kind)
{
    bool cut = false;
    const QString theContent = boundedContent(item, &cut);
    PreviewContent content;
    switch (kind) {
    case ContentKind::Html:
        content = htmlContent(state, HtmlPreviewPage(theContent), cut);
        break;
    case ContentKind::Text: {
        QStringList lines = SplitLines(theContent);
        if (cut)
            lines << PreviewCutText(state);
        content = textContent(lines);
        listBelow(content, caption, int(lines.size()));
        break;
    }
    case ContentKind::RichText:
        // The RTF is read within the same limit when it is shown (it is not cut here: a cut RTF loses its
        // closing braces, and its text is usually far smaller than its codes).
        content.viewer = PreviewViewer::RichText;
        content.rtf = item.values[fTheContent].toString().toUtf8();
        if (QDir::isAbsolutePath(caption) && QFileInfo(caption).isDir())
            listBelow(content, caption, int(SplitLines(RtfToPlainText(content.rtf)).size()));
        break;
    default:
        break;
    }
    return content;
}
}

QString PreviewCutText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Showing the first %1 KB")).arg(kPreviewTextLimit / 1024);
}

QString ScanningFolderText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Scanning folder")) + QStringLiteral("...");
}

QString ListingEndText(const SharedState &state, const FolderListingResult &result)
{
    return ListingEndLine(result, Translate(state, QStringLiteral("... and %1 more")),
                          Translate(state, QStringLiteral("... and at least %1 more")));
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
        // The address is shown, never fetched: a copied link may be a one-time sign-in link.
        content.viewer = PreviewViewer::Link;
        content.url = QUrl::fromUserInput(caption);
        bool cut = false;
        content.text = boundedContent(item, &cut);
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
