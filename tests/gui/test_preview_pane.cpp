#include "TestState.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/DateTime.h"
#include "platform/PlatformServices.h"
#include "core/settings/SettingsKeys.h"
#include "preview/PreviewContent.h"
#include "preview/view/DocumentViewer.h"
#include "preview/view/ImageViewer.h"
#include "preview/view/OfficeConverter.h"
#include "preview/view/PagePreview.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {
// Stands in for the browser: records where it was sent.
class FakePagePreview final : public PagePreview
{
public:
    using PagePreview::PagePreview;
    QList<QUrl> loads;
    int clears = 0;
    void load(const QUrl &url) override { loads << url; }
    void clear() override { ++clears; }
};

class PreviewPaneTest : public ::testing::Test
{
protected:
    TestState t;
    PreviewPane pane{t.state};
    int pagesMade = 0;
    FakePagePreview *page = nullptr;
    bool captureOn = true;

    void SetUp() override
    {
        pane.setPagePreviewFactory([this](QWidget *parent) {
            ++pagesMade;
            page = new FakePagePreview(parent);
            return page;
        });
        pane.captureActive = [this] { return captureOn; };
        pane.setCaptureActive = [this](bool on) { captureOn = on; };
        pane.resize(400, 300);
        pane.show();
    }

    void show(const PreviewContent &content)
    {
        pane.resetViewers();
        pane.showPreview(content);
    }
    static PreviewContent content(PreviewViewer viewer, const QString &text = QString(), const QString &path = QString())
    {
        PreviewContent c;
        c.viewer = viewer;
        c.text = text;
        c.path = path;
        return c;
    }
};

TEST_F(PreviewPaneTest, PlainTextIsShownAsPlainText)
{
    pane.setTextSize(17);
    show(content(PreviewViewer::Text, QStringLiteral("<b>not bold</b>\nsecond")));
    EXPECT_EQ(pane.currentWidget(), pane.textViewer());
    EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("<b>not bold</b>\nsecond"));
    EXPECT_TRUE(pane.textViewer()->isReadOnly());
    EXPECT_EQ(pane.textViewer()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(pane.textViewer()->font().pointSize(), 17);
    // Nothing but text was ever needed: no browser was made.
    EXPECT_EQ(pagesMade, 0);
    EXPECT_EQ(pane.pagePreview(), nullptr);

    pane.resetViewers();
    EXPECT_NE(pane.currentWidget(), pane.textViewer());
}

TEST_F(PreviewPaneTest, RichTextKeepsItsFormattingAndListingFollows)
{
    PreviewContent c = content(PreviewViewer::RichText);
    c.rtf = QByteArrayLiteral("{\\rtf1\\ansi {\\b bold} plain\\par}");
    c.extraLines = {QStringLiteral("---"), QStringLiteral("/f/x.txt")};
    show(c);
    const QTextDocument *doc = pane.textViewer()->document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("bold plain\n---\n/f/x.txt"));
    const QTextBlock first = doc->firstBlock();
    EXPECT_EQ(first.begin().fragment().text(), QStringLiteral("bold"));
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The next plain text is plain again.
    show(content(PreviewViewer::Text, QStringLiteral("plain")));
    EXPECT_NE(pane.textViewer()->document()->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(PreviewPaneTest, PictureFitsAndIsNeverEnlarged)
{
    QImage wide(800, 200, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString widePath = t.folders().temp + QStringLiteral("wide.png");
    ASSERT_TRUE(wide.save(widePath));
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString smallPath = t.folders().temp + QStringLiteral("small.png");
    ASSERT_TRUE(small.save(smallPath));

    show(content(PreviewViewer::Image, QString(), widePath));
    ImageViewer *viewer = pane.imageViewer();
    EXPECT_EQ(pane.currentWidget(), viewer);
    const QRect fitted = viewer->pictureRect();
    EXPECT_EQ(fitted.width(), viewer->width());
    EXPECT_EQ(fitted.height(), viewer->width() / 4);

    show(content(PreviewViewer::Image, QString(), smallPath));
    EXPECT_EQ(viewer->pictureRect().size(), QSize(40, 20));
    EXPECT_EQ(viewer->pictureRect().center(), viewer->rect().center());

    // A picture that cannot be read is refused in words.
    show(content(PreviewViewer::Image, QString(), t.writeFile(t.folders().temp + QStringLiteral("bad.png"), "no")));
    EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("Cannot preview this file"));
}

TEST_F(PreviewPaneTest, BrowserIsMadeOnceWhenFirstNeeded)
{
    PreviewContent site = content(PreviewViewer::Web);
    site.url = QUrl(QStringLiteral("https://example.org/"));
    site.siteAlert = true;
    show(site);
    EXPECT_EQ(pagesMade, 1);
    EXPECT_EQ(pane.currentWidget(), page);
    EXPECT_EQ(page->loads, QList<QUrl>{site.url});
    // The site alert closes when the page has loaded.
    const int closedBefore = t.prompts.alertsClosed;
    emit page->loaded();
    EXPECT_EQ(t.prompts.alertsClosed, closedBefore + 1);

    // A page file: the page is seen, its text lies behind it.
    PreviewContent file = content(PreviewViewer::Web, QStringLiteral("File Content:\n<p>x</p>"));
    file.url = QUrl::fromLocalFile(QStringLiteral("/w/index.html"));
    file.textBehindPage = true;
    show(file);
    EXPECT_EQ(pagesMade, 1);
    EXPECT_EQ(pane.currentWidget(), page);
    EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("File Content:\n<p>x</p>"));
    const int clears = page->clears;
    pane.resetViewers();
    EXPECT_EQ(page->clears, clears + 1);
}

TEST_F(PreviewPaneTest, EmailAddressIsAMailtoLink)
{
    PreviewContent c = content(PreviewViewer::Email, QStringLiteral("Ann <ann@example.org>"));
    c.url = QUrl(QStringLiteral("mailto:ann@example.org"));
    show(c);
    EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("Ann <ann@example.org>"));
    EXPECT_TRUE(pane.textViewer()->toHtml().contains(QStringLiteral("href=\"mailto:ann@example.org\"")));
}

// Opens the links it is given, for the test, instead of the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST_F(PreviewPaneTest, AddressInPlainTextOpensWhenClicked)
{
    LinkRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    show(content(PreviewViewer::Text, QStringLiteral("see www.example.org/a?b=1 here")));
    PreviewTextViewer *viewer = pane.textViewer();
    QTextCursor cursor(viewer->document());
    cursor.setPosition(8);
    const QPoint onLink = viewer->cursorRect(cursor).center();
    cursor.setPosition(1);
    const QPoint offLink = viewer->cursorRect(cursor).center();
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, offLink);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, onLink);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org/a?b=1"))});

    EXPECT_FALSE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_TRUE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("mailto:a@b.org"))));
}

// A stand-in for LibreOffice: a script that takes the same arguments.
QString fakeOffice(TestState &t, const QByteArray &body)
{
    const QString path = t.writeFile(t.folders().program + QStringLiteral("fake-soffice"), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString writePdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("page one"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("page two"));
    return path;
}

TEST_F(PreviewPaneTest, OfficeDocumentIsConvertedWithCapturePaused)
{
    const QString pdf = writePdf(t.folders().program + QStringLiteral("made.pdf"));
    // Copies the ready PDF to <outdir>/<name>.pdf, as the real converter names it.
    pane.officeConverter()->setProgram(fakeOffice(t, QByteArrayLiteral(
        "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
        "name=$(basename \"$1\"); cp '") + QFile::encodeName(pdf) + "' \"$out/${name%.*}.pdf\"\n"));
    const QString doc = t.writeFile(t.folders().working + QStringLiteral("REPORT.DOCX"), "doc");
    QSignalSpy done(pane.officeConverter(), &OfficeConverter::converted);
    show(content(PreviewViewer::Document, QString(), doc));
    EXPECT_FALSE(captureOn);
    EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Loading file's content...|")));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(captureOn);
    EXPECT_EQ(pane.currentWidget(), pane.documentViewer());
    EXPECT_EQ(pane.documentViewer()->pageCount(), 2);
}

TEST_F(PreviewPaneTest, FailedOrSlowConversionCannotPreview)
{
    const QString doc = t.writeFile(t.folders().working + QStringLiteral("a.xls"), "x");
    struct Row
    {
        const char *name;
        QByteArray script;
    } rows[] = {{"fails", "exit 3\n"}, {"too slow", "sleep 5\n"}, {"writes nothing", "exit 0\n"}};
    for (const Row &row : rows) {
        pane.officeConverter()->setProgram(fakeOffice(t, row.script));
        pane.officeConverter()->setTimeoutMs(300);
        QSignalSpy failed(pane.officeConverter(), &OfficeConverter::failed);
        captureOn = true;
        show(content(PreviewViewer::Document, QString(), doc));
        ASSERT_TRUE(failed.wait(10000)) << row.name;
        EXPECT_TRUE(captureOn) << row.name;
        EXPECT_EQ(pane.currentWidget(), pane.textViewer()) << row.name;
        EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("Cannot preview this file")) << row.name;
    }
    // Capture that was off stays off; leaving the item stops the conversion.
    pane.officeConverter()->setProgram(fakeOffice(t, "sleep 5\n"));
    pane.officeConverter()->setTimeoutMs(60000);
    captureOn = false;
    show(content(PreviewViewer::Document, QString(), doc));
    EXPECT_TRUE(pane.officeConverter()->running());
    pane.resetViewers();
    EXPECT_FALSE(pane.officeConverter()->running());
    EXPECT_FALSE(captureOn);
}

// The main window's pane follows the focused row and rebuilds only when it changes.
class MainWindowPreviewTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;
    QTreeView *grid = nullptr;
    PreviewPane *pane = nullptr;

    void SetUp() override
    {
        app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
        ASSERT_EQ(app->start(), Application::StartResult::Running);
        ItemTable &table = app->shared().items;
        for (const char *text : {"first", "second"}) {
            table.append();
            table.setValue(fCaption, QString::fromLatin1(text));
            table.setValue(fTheContent, QString::fromLatin1(text) + QStringLiteral("\r\nmore\r\n"));
            table.setValue(fContentType, 0);
            table.setValue(fLastUsed, DayTime::fromDateTime(QDateTime::currentDateTime()));
            table.setValue(fTimesUsed, qint64(1));
            table.post();
        }
        app->mainWindow()->FocusFirstRecord();
        app->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
        grid = app->mainWindow()->findChild<QTreeView *>("m_grid");
        pane = app->mainWindow()->findChild<PreviewPane *>("m_previewPane");
        ASSERT_NE(pane, nullptr);
    }
    QString shown() const { return pane->textViewer()->toPlainText(); }
    QPoint rowCentre(int row) const { return grid->visualRect(grid->model()->index(row, 3)).center(); }
};

TEST_F(MainWindowPreviewTest, FollowsTheFocusedRow)
{
    EXPECT_EQ(shown(), QStringLiteral("first\nmore"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(shown(), QStringLiteral("second\nmore"));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("first\nmore"));

    // A second click on the shown row does not rebuild (the temp folder is emptied at every rebuild).
    const QString marker = app->shared().folders.temp + QStringLiteral("marker");
    QFile(marker).open(QIODevice::WriteOnly);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_TRUE(QFileInfo::exists(marker));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(shown(), QStringLiteral("second\nmore"));
}

TEST_F(MainWindowPreviewTest, TextSizeComesFromTheSettings)
{
    app.reset();
    app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
    ASSERT_EQ(app->start(), Application::StartResult::Running);
    EXPECT_EQ(app->mainWindow()->findChild<PreviewPane *>("m_previewPane")->textViewer()->font().pointSize(),
              Read(app->shared().store(), Keys::ClippedTextSize));
}
}

#include "test_preview_pane.moc"
