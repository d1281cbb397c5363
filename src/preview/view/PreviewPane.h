#pragma once
#include "preview/PreviewViewers.h"
#include "sharing/view/EmailComposer.h"

#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

#include <functional>
#include <memory>

class DocumentViewer;
class IMailSender;
class ImageViewer;
class LinkPreview;
class MediaPlayerView;
class OfficeConverter;
class PagePreview;
class PreviewTextViewer;
struct SharedState;

// The lower pane of the main window: the rich-text viewer, the image viewer, the link view, the web
// view, the document viewer and the media player stacked, exactly one of them visible (an empty page
// when none is). The web view, the document viewer and the player are created the first time they are
// needed; the web view only loads a page the user opened from the link view.
class PreviewPane final : public QStackedWidget, public IPreviewViewers
{
    Q_OBJECT
public:
    using PagePreviewFactory = std::function<PagePreview *(QWidget *parent)>;
    using LinkOpener = std::function<void(const QUrl &url)>;

    explicit PreviewPane(SharedState &state, QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Replaces the factory of the web view (the default loads the real browser; null when it cannot);
    // only before it is made.
    void setPagePreviewFactory(PagePreviewFactory factory) { m_pageFactory = std::move(factory); }
    // Replaces what hands a link to the desktop (default QDesktopServices); it only ever gets links
    // that passed ExternalLink.
    void setLinkOpener(LinkOpener opener) { m_linkOpener = std::move(opener); }
    // What the e-mail composer's "Email settings are missing" link runs: the settings dialog on its e-mail
    // page, returning when it closes.
    void setEmailSettingsOpener(std::function<void()> opener) { m_emailSettingsOpener = std::move(opener); }
    // Replaces what sends the composer's mails (default: SMTP through libcurl).
    void setMailSender(std::shared_ptr<IMailSender> sender) { m_mailSender = std::move(sender); }
    // The rich-text viewer's font size in points ("ClippedTextSize").
    void setTextSize(int points);

    void resetViewers() override;
    void showPreview(const PreviewContent &content) override;
    void appendLines(const QStringList &lines) override;

    // Loads the link view's page in the web view ("Open page").
    void openPage(const QUrl &url);
    // Hands a link to the desktop when it may leave the program (ExternalLink).
    void openExternally(const QUrl &url);

    PreviewTextViewer *textViewer() const { return m_textViewer; }
    ImageViewer *imageViewer() const { return m_imageViewer; }
    LinkPreview *linkPreview() const { return m_link; }
    // Null until first needed (the web view also when its module cannot be loaded).
    PagePreview *pagePreview() const { return m_page; }
    DocumentViewer *documentViewer() const { return m_document; }
    MediaPlayerView *mediaPlayer() const { return m_media; }
    // The composer of the e-mail address shown; null when none is.
    EmailComposer *emailComposer() const { return m_composer; }
    OfficeConverter *officeConverter();

private:
    void showText(const PreviewContent &content);
    void showRichText(const PreviewContent &content);
    void showEmail(const PreviewContent &content);
    void showDocument(const QString &path);
    void showCannotPreview();
    void documentConverted(const QString &pdfPath);
    void closeWaitAlert();
    PagePreview *page();

    SharedState &m_state;
    QWidget *m_empty = nullptr;
    PreviewTextViewer *m_textViewer = nullptr;
    ImageViewer *m_imageViewer = nullptr;
    LinkPreview *m_link = nullptr;
    PagePreview *m_page = nullptr;
    DocumentViewer *m_document = nullptr;
    MediaPlayerView *m_media = nullptr;
    OfficeConverter *m_converter = nullptr;
    // Made for each e-mail address shown and freed by the next reset.
    QPointer<EmailComposer> m_composer;
    std::shared_ptr<IMailSender> m_mailSender;
    std::function<void()> m_emailSettingsOpener;
    PagePreviewFactory m_pageFactory;
    LinkOpener m_linkOpener;
    // A wait alert of the pane is open: the site's until the page has loaded, the conversion's until it ends.
    bool m_waitAlertOpen = false;
};
