#include "PreviewTextViewer.h"

#include "preview/PreviewLinks.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>

namespace {
// Pictures, style sheets and anything else a document names stay where they are: a copied page must not
// tell its server that it was looked at, nor read a local file (a device file would never end). Pictures
// written into the document itself (data: addresses) still show.
class ContainedDocument final : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return QTextDocument::loadResource(type, name);
        return {};
    }
};

const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?://|ftp://|www\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
}

PreviewTextViewer::PreviewTextViewer(QWidget *parent) : QTextBrowser(parent)
{
    setDocument(new ContainedDocument(this));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Links are never followed inside the viewer: a link to a local file would load that file here.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, &PreviewTextViewer::openLink);
}

bool PreviewTextViewer::isOpenable(const QUrl &url)
{
    return IsOpenableLink(url);
}

void PreviewTextViewer::resetFormat()
{
    // A cursor left inside the previous document's formatted text would lend its format to the next text.
    QTextCursor start(document());
    setTextCursor(start);
    setCurrentCharFormat(QTextCharFormat());
}

void PreviewTextViewer::showPlainText(const QString &text)
{
    resetFormat();
    setPlainText(text);
}

void PreviewTextViewer::showHtml(const QString &html)
{
    // Links to style sheets are of no use when nothing is fetched, and the rich-text engine would hide
    // everything after one that stands in the body.
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    resetFormat();
    setHtml(QString(html).remove(linkTag));
}

QUrl PreviewTextViewer::plainLinkAt(const QPoint &viewportPos) const
{
    const QTextCursor cursor = cursorForPosition(viewportPos);
    const QTextBlock block = cursor.block();
    const int column = cursor.position() - block.position();
    QRegularExpressionMatchIterator matches = addressPattern().globalMatch(block.text());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (column >= match.capturedStart() && column < match.capturedEnd())
            return QUrl::fromUserInput(match.captured());
    }
    return {};
}

void PreviewTextViewer::mouseReleaseEvent(QMouseEvent *event)
{
    QTextBrowser::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || textCursor().hasSelection()
        || !anchorAt(event->position().toPoint()).isEmpty())
        return;
    const QUrl url = plainLinkAt(event->position().toPoint());
    if (!url.isEmpty())
        openLink(url);
}

void PreviewTextViewer::mouseMoveEvent(QMouseEvent *event)
{
    QTextBrowser::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton && anchorAt(event->position().toPoint()).isEmpty())
        viewport()->setCursor(plainLinkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                                 : Qt::PointingHandCursor);
}

void PreviewTextViewer::openLink(const QUrl &url)
{
    const QUrl safe = ExternalLink(url);
    if (safe.isEmpty())
        return;
    QDesktopServices::openUrl(safe);
    emit linkOpened(safe);
}
