#pragma once
#include "preview/PreviewViewers.h"

#include <QStackedWidget>

#include <functional>

class DocumentViewer;
class ImageViewer;
class MediaPlayerView;
class OfficeConverter;
class PagePreview;
class PreviewTextViewer;
struct SharedState;

// The lower pane of the main window: the rich-text viewer, the image viewer, the web view, the document
// viewer and the media player stacked, exactly one of them visible (an empty page when none is). The web
// view, the document viewer and the player are created the first time they are needed.
class PreviewPane final : public QStackedWidget, public IPreviewViewers
{
    Q_OBJECT
public:
    using PagePreviewFactory = std::function<PagePreview *(QWidget *parent)>;

    explicit PreviewPane(SharedState &state, QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Replaces the factory of the web view (the default loads the real browser; null when it cannot);
    // only before it is made.
    void setPagePreviewFactory(PagePreviewFactory factory) { m_pageFactory = std::move(factory); }
    // The rich-text viewer's font size in points ("ClippedTextSize").
    void setTextSize(int points);
    // Clipboard capture is paused while an office document is converted: these read and set the switch.
    std::function<bool()> captureActive;
    std::function<void(bool)> setCaptureActive;

    void resetViewers() override;
    void showPreview(const PreviewContent &content) override;

    PreviewTextViewer *textViewer() const { return m_textViewer; }
    ImageViewer *imageViewer() const { return m_imageViewer; }
    // Null until first needed (the web view also when its module cannot be loaded).
    PagePreview *pagePreview() const { return m_page; }
    DocumentViewer *documentViewer() const { return m_document; }
    MediaPlayerView *mediaPlayer() const { return m_media; }
    OfficeConverter *officeConverter();

private:
    void showText(const PreviewContent &content);
    void showRichText(const PreviewContent &content);
    void showEmail(const PreviewContent &content);
    void showPage(const PreviewContent &content);
    void showDocument(const QString &path);
    void showCannotPreview();
    void documentConverted(const QString &pdfPath);
    void conversionEnded();
    PagePreview *page();

    SharedState &m_state;
    QWidget *m_empty = nullptr;
    PreviewTextViewer *m_textViewer = nullptr;
    ImageViewer *m_imageViewer = nullptr;
    PagePreview *m_page = nullptr;
    DocumentViewer *m_document = nullptr;
    MediaPlayerView *m_media = nullptr;
    OfficeConverter *m_converter = nullptr;
    PagePreviewFactory m_pageFactory;
    bool m_converting = false;
    bool m_captureWasActive = false;
    bool m_siteAlertOpen = false;
};
