/*
 * Stacks every preview viewer in one widget and shows the one that fits each PreviewContent. The
 * text, image and link views exist from the start, while the web view, the document viewer, the
 * media player and the office converter are made on first use and then kept. The e-mail composer
 * is made anew for each item and freed only by resetViewers, which also clears every viewer,
 * cancels a running conversion and closes a pending wait alert. One flag tracks the wait alert
 * opened for a page load or a conversion, so closing it happens once.
 */
#include "PreviewPane.h"

#include "DocumentViewer.h"
#include "ImageViewer.h"
#include "LinkPreview.h"
#include "MediaPlayerView.h"
#include "OfficeConverter.h"
#include "PreviewTextViewer.h"
#include "WebPagePreview.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/RtfReader.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewContent.h"
#include "preview/PreviewLinks.h"
#include "sharing/mail/CurlMailSender.h"
#include "sharing/mail/SendMail.h"
#include "sharing/view/EmailComposer.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
const QString kHoardly = QStringLiteral("Hoardly");
// The wait alerts stay until what they wait for ends.
constexpr int kUntilClosedMs = 999999999;

// Names the widget and hands it back, so creating, naming and storing fit in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

PreviewPane::PreviewPane(SharedState &state, QWidget *parent) : QStackedWidget(parent), m_state(state)
{
    // Defaults; the setters replace them, and the factory may return null.
    m_pageFactory = [](QWidget *parentWidget) -> PagePreview * { return WebPagePreview::create(parentWidget); };
    m_linkOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_mailSender = std::make_shared<CurlMailSender>();
    m_empty = named(new QWidget(this), "m_emptyPage");
    m_textViewer = named(new PreviewTextViewer(this), "m_textViewer");
    m_imageViewer = named(new ImageViewer(this), "m_imageViewer");
    m_link = named(new LinkPreview(this), "m_linkPreview");
    addWidget(m_empty);
    addWidget(m_textViewer);
    addWidget(m_imageViewer);
    addWidget(m_link);
    setCurrentWidget(m_empty);
    connect(m_link, &LinkPreview::openPageRequested, this, &PreviewPane::openPage);
    connect(m_link, &LinkPreview::openExternallyRequested, this, &PreviewPane::openExternally);
}

PreviewPane::~PreviewPane()
{
    // cancel emits nothing, so neither converted nor failed can reach the pane while it is being
    // destroyed.
    if (m_converter)
        m_converter->cancel();
}

void PreviewPane::setTextSize(int points)
{
    QFont font = m_textViewer->font();
    // A zero or negative setting becomes 1 point.
    font.setPointSize(qMax(1, points));
    m_textViewer->setFont(font);
    // Set on the document too, so text without a font of its own takes the size.
    m_textViewer->document()->setDefaultFont(font);
}

OfficeConverter *PreviewPane::officeConverter()
{
    if (!m_converter) {
        m_converter = new OfficeConverter(this);
        connect(m_converter, &OfficeConverter::converted, this, &PreviewPane::documentConverted);
        // A failed conversion closes its wait alert and shows the cannot-preview text.
        connect(m_converter, &OfficeConverter::failed, this, [this] {
            closeWaitAlert();
            showCannotPreview();
        });
    }
    return m_converter;
}

PagePreview *PreviewPane::page()
{
    if (!m_page) {
        // A null result leaves m_page null, so the next call asks the factory again.
        m_page = m_pageFactory(this);
        if (!m_page)
            return nullptr;
        m_page->setObjectName(QStringLiteral("m_pagePreview"));
        addWidget(m_page);
        // The site alert stays until the page has loaded.
        connect(m_page, &PagePreview::loaded, this, &PreviewPane::closeWaitAlert);
        connect(m_page, &PagePreview::externalLinkRequested, this, &PreviewPane::openExternally);
    }
    return m_page;
}

void PreviewPane::resetViewers()
{
    // The empty page shows first, so no half-cleared viewer is seen.
    setCurrentWidget(m_empty);
    m_imageViewer->clear();
    m_link->clear();
    // cancel emits no signal, so the previous item's conversion can never replace the new preview.
    if (m_converter && m_converter->running())
        m_converter->cancel();
    if (m_document)
        m_document->clear();
    if (m_media)
        m_media->clear();
    // The text stays until the next text is set, but its format goes; the page goes at once (it may be
    // playing or loading).
    m_textViewer->resetFormat();
    if (m_page)
        m_page->clear();
    // Closed here because a cancelled conversion or an abandoned page load never reports its end.
    closeWaitAlert();
    // Later, not now: the reset may come from inside the composer (its settings link).
    if (m_composer) {
        removeWidget(m_composer);
        m_composer->hide();
        m_composer->deleteLater();
        // The QPointer would also turn null if the composer were deleted elsewhere.
        m_composer = nullptr;
    }
}

void PreviewPane::showPreview(const PreviewContent &content)
{
    // None shows nothing new: the current page stays.
    switch (content.viewer) {
    case PreviewViewer::None:
        break;
    case PreviewViewer::Text:
        showText(content);
        break;
    case PreviewViewer::RichText:
        showRichText(content);
        break;
    case PreviewViewer::Html:
        m_textViewer->showHtml(content.text);
        setCurrentWidget(m_textViewer);
        break;
    case PreviewViewer::Link:
        m_link->setLink(content.url, content.text);
        setCurrentWidget(m_link);
        break;
    case PreviewViewer::Email:
        showEmail(content);
        break;
    case PreviewViewer::Image:
        if (m_imageViewer->loadFile(content.path))
            setCurrentWidget(m_imageViewer);
        else
            showCannotPreview();
        break;
    case PreviewViewer::Document:
        showDocument(content.path);
        break;
    case PreviewViewer::Media:
        // Made once and reused for every later media item.
        if (!m_media) {
            m_media = named(new MediaPlayerView(this), "m_mediaPlayer");
            addWidget(m_media);
        }
        m_media->setFile(content.path);
        setCurrentWidget(m_media);
        break;
    }
}

void PreviewPane::appendLines(const QStringList &lines)
{
    // An empty list adds nothing, not even a line break.
    if (lines.isEmpty())
        return;
    QTextCursor cursor(m_textViewer->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const QString &line : lines) {
        // Each line gets its own block, except when the cursor is in the document's first, empty
        // block: ["a","b"] on an empty document puts "a" in block 0 and "b" in block 1, while
        // after "x" both go in new blocks.
        if (!cursor.block().text().isEmpty() || cursor.blockNumber() > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // An empty character format, so appended lines never inherit the format of the text before
        // them.
        cursor.insertText(line, QTextCharFormat());
    }
    cursor.endEditBlock();
}

void PreviewPane::showText(const PreviewContent &content)
{
    m_textViewer->showPlainText(content.text);
    setCurrentWidget(m_textViewer);
}

void PreviewPane::showRichText(const PreviewContent &content)
{
    // Read within the preview's limit: the rest of a huge RTF is left out, and said so.
    RtfReadLimits limits;
    limits.maxOutputUnits = kPreviewTextLimit;
    // Cleared before reading so the RTF starts from the viewer's default format.
    m_textViewer->resetFormat();
    // When truncated, the cut notice is appended as the last line.
    if (RtfReader(limits).read(content.rtf, *m_textViewer->document()).truncated)
        appendLines({PreviewCutText(m_state)});
    setCurrentWidget(m_textViewer);
}

// A composer addressed to the item's address. Mails it sends belong to the pane, so that they are
// reported even after the preview has moved on.
void PreviewPane::showEmail(const PreviewContent &content)
{
    m_composer = named(new EmailComposer(m_state, content.text, EmailSettingsPresent(m_state), m_mailSender, this, this),
                       "m_emailComposer");
    m_composer->openEmailSettings = m_emailSettingsOpener;
    addWidget(m_composer);
    setCurrentWidget(m_composer);
}

void PreviewPane::openPage(const QUrl &url)
{
    // Addresses that are not viewable pages are dropped silently and the current view stays.
    if (!IsViewablePage(url))
        return;
    PagePreview *view = page();
    // Without the browser module a page cannot be shown.
    if (!view) {
        showCannotPreview();
        return;
    }
    // Closed by the page's loaded signal, connected in page(), or by the next reset.
    m_state.prompts->showAlert(kHoardly, Translate(m_state, QStringLiteral("Loading site")) + QStringLiteral("..."),
                               kUntilClosedMs);
    m_waitAlertOpen = true;
    view->load(url);
    setCurrentWidget(view);
}

void PreviewPane::openExternally(const QUrl &url)
{
    // ExternalLink returns an empty URL for links that may not leave the program; those do
    // nothing.
    const QUrl safe = ExternalLink(url);
    if (!safe.isEmpty())
        m_linkOpener(safe);
}

// The conversion runs in the background; capture and the window go on meanwhile.
void PreviewPane::showDocument(const QString &path)
{
    if (!m_document) {
        m_document = named(new DocumentViewer(this), "m_documentViewer");
        addWidget(m_document);
    }
    m_state.prompts->showAlert(kHoardly, LoadingFileText(m_state), kUntilClosedMs);
    m_waitAlertOpen = true;
    // The PDF goes under the temporary folder's "converted/", the profile under the settings
    // folder's "LibreOffice/".
    const bool started = officeConverter()->start(path, m_state.folders.temp + QStringLiteral("converted/"),
                                                  m_state.folders.settings + QStringLiteral("LibreOffice/"));
    // A start that fails emits no signal, so the alert is closed and the notice shown here.
    if (!started) {
        closeWaitAlert();
        showCannotPreview();
    }
}

void PreviewPane::documentConverted(const QString &pdfPath)
{
    closeWaitAlert();
    // m_document is made in showDocument before the conversion it starts.
    if (m_document->loadPdf(pdfPath))
        setCurrentWidget(m_document);
    else
        showCannotPreview();
}

void PreviewPane::closeWaitAlert()
{
    // closeAlerts runs at most once per wait alert the pane opened, and not at all when none is
    // pending.
    if (!m_waitAlertOpen)
        return;
    m_waitAlertOpen = false;
    m_state.prompts->closeAlerts();
}

void PreviewPane::showCannotPreview()
{
    m_textViewer->showPlainText(CannotPreviewText(m_state));
    setCurrentWidget(m_textViewer);
}
