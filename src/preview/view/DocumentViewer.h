#pragma once
#include <QWidget>

class QPdfDocument;
class QPdfView;

// Shows a PDF (an office document after its conversion), page after page, fitted to the viewer's width.
class DocumentViewer final : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentViewer(QWidget *parent = nullptr);

    // False when the file is not a readable PDF.
    bool loadPdf(const QString &path);
    void clear();
    int pageCount() const;

private:
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
};
