#include "PreviewTextViewer.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>

namespace {
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?://|ftp://|www\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
}

PreviewTextViewer::PreviewTextViewer(QWidget *parent) : QTextBrowser(parent)
{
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
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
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
    if (!isOpenable(url))
        return;
    QDesktopServices::openUrl(url);
    emit linkOpened(url);
}
