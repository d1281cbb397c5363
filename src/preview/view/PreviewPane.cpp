#include "PreviewPane.h"

#include "DocumentViewer.h"
#include "ImageViewer.h"
#include "MediaPlayerView.h"
#include "OfficeConverter.h"
#include "PreviewTextViewer.h"
#include "WebPagePreview.h"

#include "core/SharedState.h"
#include "core/text/RtfReader.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewContent.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {
// The wait alert stays until the conversion ends.
constexpr int kUntilClosedMs = 999999999;
// Time the window system takes to map the window again after the browser was made.
constexpr int kWindowRemapMs = 2000;

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

PreviewPane::PreviewPane(SharedState &state, QWidget *parent) : QStackedWidget(parent), m_state(state)
{
    m_pageFactory = [](QWidget *parentWidget) -> PagePreview * { return WebPagePreview::create(parentWidget); };
    m_empty = named(new QWidget(this), "m_emptyPage");
    m_textViewer = named(new PreviewTextViewer(this), "m_textViewer");
    m_imageViewer = named(new ImageViewer(this), "m_imageViewer");
    addWidget(m_empty);
    addWidget(m_textViewer);
    addWidget(m_imageViewer);
    setCurrentWidget(m_empty);
}

PreviewPane::~PreviewPane()
{
    if (m_converting)
        conversionEnded();
}

void PreviewPane::setTextSize(int points)
{
    QFont font = m_textViewer->font();
    font.setPointSize(qMax(1, points));
    m_textViewer->setFont(font);
    m_textViewer->document()->setDefaultFont(font);
}

OfficeConverter *PreviewPane::officeConverter()
{
    if (!m_converter) {
        m_converter = new OfficeConverter(this);
        connect(m_converter, &OfficeConverter::converted, this, &PreviewPane::documentConverted);
        connect(m_converter, &OfficeConverter::failed, this, [this] {
            conversionEnded();
            showCannotPreview();
        });
    }
    return m_converter;
}

PagePreview *PreviewPane::page()
{
    if (!m_page) {
        // The browser draws through OpenGL, so Qt makes the window's native window anew; mapped again,
        // it would take the focus from the program in front while the preview follows a capture.
        QWidget *top = window();
        const bool keepInBackground = !top->isActiveWindow() && !top->testAttribute(Qt::WA_ShowWithoutActivating);
        if (keepInBackground) {
            top->setAttribute(Qt::WA_ShowWithoutActivating, true);
            QTimer::singleShot(kWindowRemapMs, top, [top] { top->setAttribute(Qt::WA_ShowWithoutActivating, false); });
        }
        m_page = m_pageFactory(this);
        if (!m_page)
            return nullptr;
        m_page->setObjectName(QStringLiteral("m_pagePreview"));
        addWidget(m_page);
        // The site alert stays until the page has loaded.
        connect(m_page, &PagePreview::loaded, this, [this] {
            if (m_siteAlertOpen) {
                m_siteAlertOpen = false;
                m_state.prompts->closeAlerts();
            }
        });
    }
    return m_page;
}

void PreviewPane::resetViewers()
{
    setCurrentWidget(m_empty);
    m_imageViewer->clear();
    if (m_converting) {
        m_converter->cancel();
        conversionEnded();
    }
    if (m_document)
        m_document->clear();
    if (m_media)
        m_media->clear();
    // The text stays until the next text is set; the page goes at once (it may be playing or loading).
    if (m_page)
        m_page->clear();
    m_siteAlertOpen = false;
}

void PreviewPane::showPreview(const PreviewContent &content)
{
    switch (content.viewer) {
    case PreviewViewer::None:
        break;
    case PreviewViewer::Text:
        showText(content);
        break;
    case PreviewViewer::RichText:
        showRichText(content);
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
    case PreviewViewer::Web:
        if (content.textBehindPage)
            m_textViewer->setPlainText(content.text);
        showPage(content);
        break;
    case PreviewViewer::Document:
        showDocument(content.path);
        break;
    case PreviewViewer::Media:
        if (!m_media) {
            m_media = named(new MediaPlayerView(this), "m_mediaPlayer");
            addWidget(m_media);
        }
        m_media->setFile(content.path);
        setCurrentWidget(m_media);
        break;
    }
}

void PreviewPane::showText(const PreviewContent &content)
{
    m_textViewer->setPlainText(content.text);
    setCurrentWidget(m_textViewer);
}

void PreviewPane::showRichText(const PreviewContent &content)
{
    QTextDocument *document = m_textViewer->document();
    RtfReader().read(content.rtf, *document);
    if (!content.extraLines.isEmpty()) {
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        for (const QString &line : content.extraLines) {
            if (!cursor.block().text().isEmpty() || cursor.blockNumber() > 0)
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertText(line);
        }
        cursor.endEditBlock();
    }
    setCurrentWidget(m_textViewer);
}

void PreviewPane::showEmail(const PreviewContent &content)
{
    m_textViewer->setHtml(QStringLiteral("<a href=\"%1\">%2</a>")
                              .arg(content.url.toString(QUrl::FullyEncoded).toHtmlEscaped(), content.text.toHtmlEscaped()));
    setCurrentWidget(m_textViewer);
}

void PreviewPane::showPage(const PreviewContent &content)
{
    PagePreview *view = page();
    // Without the browser module a page cannot be shown.
    if (!view) {
        if (content.siteAlert)
            m_state.prompts->closeAlerts();
        showCannotPreview();
        return;
    }
    m_siteAlertOpen = content.siteAlert;
    view->load(content.url);
    setCurrentWidget(view);
}

void PreviewPane::showDocument(const QString &path)
{
    if (!m_document) {
        m_document = named(new DocumentViewer(this), "m_documentViewer");
        addWidget(m_document);
    }
    m_captureWasActive = captureActive ? captureActive() : false;
    if (setCaptureActive)
        setCaptureActive(false);
    m_converting = true;
    m_state.prompts->showAlert(QStringLiteral("Hoardly"), LoadingFileText(m_state), kUntilClosedMs);
    const bool started = officeConverter()->start(path, m_state.folders.temp + QStringLiteral("converted/"),
                                                  m_state.folders.settings + QStringLiteral("LibreOffice/"));
    if (!started) {
        conversionEnded();
        showCannotPreview();
    }
}

void PreviewPane::documentConverted(const QString &pdfPath)
{
    conversionEnded();
    if (m_document->loadPdf(pdfPath))
        setCurrentWidget(m_document);
    else
        showCannotPreview();
}

// The capture switch goes back as it was and the wait alert closes.
void PreviewPane::conversionEnded()
{
    if (!m_converting)
        return;
    m_converting = false;
    if (setCaptureActive)
        setCaptureActive(m_captureWasActive);
    m_state.prompts->closeAlerts();
}

void PreviewPane::showCannotPreview()
{
    m_textViewer->setPlainText(CannotPreviewText(m_state));
    setCurrentWidget(m_textViewer);
}
