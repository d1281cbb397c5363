/*
 * Shows a PDF through a QPdfDocument owned by the widget. A QPdfView displays its pages one after
 * another at the view's width.
 */
#include "DocumentViewer.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

DocumentViewer::DocumentViewer(QWidget *parent) : QWidget(parent)
{
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("m_pdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

bool DocumentViewer::loadPdf(const QString &path)
{
    // A file that loads but has no pages counts as a failure.
    return m_document->load(path) == QPdfDocument::Error::None && m_document->pageCount() > 0;
}

void DocumentViewer::clear()
{
    m_document->close();
}

int DocumentViewer::pageCount() const
{
    return m_document->pageCount();
}
