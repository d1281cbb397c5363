/*
 * Tests the preview pane on its own and inside the main window. PreviewPaneTest builds a pane over
 * a TestState and, before showing it, swaps in a counting page-preview factory and a recording
 * link opener, so a test can tell whether a browser was made or a link left the pane. Every case
 * goes through show(), which resets the viewers before showing new content. The office cases run a
 * shell script in place of the converter and read back what it recorded. MainWindowPreviewTest
 * starts a full Application with two items and checks that the pane follows the focused row,
 * builds nothing while the window is hidden, and takes its text size from the settings.
 */
#include "TestState.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "items/ItemListView.h"
#include "core/DateTime.h"
#include "platform/PlatformServices.h"
#include "core/settings/SettingsKeys.h"
#include "preview/PreviewBuilder.h"
#include "preview/PreviewContent.h"
#include "preview/view/DocumentViewer.h"
#include "preview/view/ImageViewer.h"
#include "preview/view/LinkPreview.h"
#include "preview/view/OfficeConverter.h"
#include "preview/view/PagePreview.h"
#include "preview/view/PreviewPane.h"
#include "preview/view/PreviewTextViewer.h"
#include "sharing/view/EmailComposer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QDesktopServices>
#include <QElapsedTimer>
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
    // Each URL handed to load is recorded; clears counts the unloads the pane asks for when a
    // later preview replaces the page.
    QList<QUrl> loads;
    int clears = 0;
    void load(const QUrl &url) override { loads << url; }
    void clear() override { ++clears; }
};

// Opens the links it is given, for the test, instead of the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // setUrlHandler calls this slot by its name, "open", so the name has to stay.
    void open(const QUrl &url) { opened << url; }
};

class PreviewPaneTest : public ::testing::Test
{
protected:
    TestState t;
    // Members are initialized in declaration order, so t exists before the pane is built over its
    // state.
    PreviewPane pane{t.state};
    int pagesMade = 0;
    // Points at the most recently made fake and stays null until the factory runs; pagesMade lets
    // tests prove that no page was made.
    FakePagePreview *page = nullptr;
    QList<QUrl> opened; // links handed to the desktop

    void SetUp() override
    {
        // Set before show so that any page the pane needs comes from this factory.
        pane.setPagePreviewFactory([this](QWidget *parent) {
            ++pagesMade;
            page = new FakePagePreview(parent);
            return page;
        });
        // Links the pane sends out land in opened instead of reaching the desktop.
        pane.setLinkOpener([this](const QUrl &url) { opened << url; });
        pane.resize(400, 300);
        pane.show();
    }

    void show(const PreviewContent &content)
    {
        pane.resetViewers();
        pane.showPreview(content);
    }
    // Fills only the viewer, text and path; tests set rtf and url on the result themselves.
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
    // Set before the preview so the check below sees the size applied to the text viewer.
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

    // A reset alone shows no content, so the text viewer is no longer the current widget.
    pane.resetViewers();
    EXPECT_NE(pane.currentWidget(), pane.textViewer());
}

TEST_F(PreviewPaneTest, RichTextKeepsItsFormattingAndListingFollows)
{
    PreviewContent c = content(PreviewViewer::RichText);
    // One bold group, then a plain run; the two lines appended afterwards must come out plain as
    // well.
    c.rtf = QByteArrayLiteral("{\\rtf1\\ansi {\\b bold} plain\\par}");
    show(c);
    pane.appendLines({QStringLiteral("---"), QStringLiteral("/f/x.txt")});
    const QTextDocument *doc = pane.textViewer()->document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("bold plain\n---\n/f/x.txt"));
    const QTextBlock first = doc->firstBlock();
    EXPECT_EQ(first.begin().fragment().text(), QStringLiteral("bold"));
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(doc->lastBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

// Every preview starts from the viewer's own format: an RTF whose every run is bold, underlined and in a
// serif font lends none of it to the texts shown after it.
TEST_F(PreviewPaneTest, NoFormatCarriesOverFromTheTextBefore)
{
    pane.setTextSize(12);
    const QFont viewerFont = pane.textViewer()->font();
    PreviewContent rich = content(PreviewViewer::RichText);
    // The RTF asks for a serif font at \fs40, which is 40 half-points (20 points), with bold,
    // underline and italic on every run.
    rich.rtf = QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs40\\b\\ul\\i "
                                 "all formatted\\par still formatted}");
    PreviewContent html = content(PreviewViewer::Html, QStringLiteral("<p>plain html</p>"));
    PreviewContent link = content(PreviewViewer::Link, QStringLiteral("text"));
    link.url = QUrl(QStringLiteral("https://example.org/"));
    // Plain text, HTML, and plain text again with a link preview shown in between, so a detour
    // through another viewer is covered too.
    const PreviewContent nexts[] = {content(PreviewViewer::Text, QStringLiteral("plain text")), html,
                                    content(PreviewViewer::Text, QStringLiteral("after a link"))};
    for (const PreviewContent &next : nexts) {
        show(rich);
        // Confirms the RTF really rendered bold, otherwise the checks below would prove nothing.
        ASSERT_EQ(pane.textViewer()->document()->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
        if (next.text == QStringLiteral("after a link"))
            show(link);
        show(next);
        const QTextDocument *doc = pane.textViewer()->document();
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // Resolving against the document's default font fills in what the fragment leaves
                // unset, so the check covers what is actually drawn.
                const QFont font = format.font().resolve(doc->defaultFont());
                EXPECT_NE(font.weight(), QFont::Bold) << next.text.toStdString();
                EXPECT_FALSE(font.underline()) << next.text.toStdString();
                EXPECT_FALSE(font.italic()) << next.text.toStdString();
                // Families are compared through QFontInfo because the system may substitute the
                // requested family; both fonts go through the same substitution.
                EXPECT_EQ(QFontInfo(font).family(), QFontInfo(viewerFont).family()) << next.text.toStdString();
                EXPECT_EQ(font.pointSize(), 12) << next.text.toStdString();
            }
        }
        // What the user types next (a hand-typed item) is plain as well.
        const QTextCharFormat typing = pane.textViewer()->currentCharFormat();
        EXPECT_NE(typing.fontWeight(), QFont::Bold);
        EXPECT_FALSE(typing.fontUnderline());
    }
}

// A huge RTF is read up to the preview's limit, and says so.
TEST_F(PreviewPaneTest, LargeRtfIsShownInPart)
{
    // Repeats a line with a bold group until the RTF is just over 600 KiB, well past the limit.
    QByteArray rtf = "{\\rtf1\\ansi ";
    while (rtf.size() < 600 * 1024)
        rtf += "Lorem ipsum {\\b dolor} sit amet, consectetur adipiscing elit\\par ";
    rtf += "}";
    PreviewContent c = content(PreviewViewer::RichText);
    c.rtf = rtf;
    show(c);
    const QString shown = pane.textViewer()->toPlainText();
    // The extra 100 characters leave room for the notice that ends the shown text.
    EXPECT_LE(shown.size(), kPreviewTextLimit + 100);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Showing the first 256 KB")));
}

TEST_F(PreviewPaneTest, PictureFitsAndIsNeverEnlarged)
{
    // At a 4:1 shape, a viewer 400 px wide shows the picture 400 by 100.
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

    // A 40 by 20 picture is smaller than the viewer, so it keeps its own size and is centred.
    show(content(PreviewViewer::Image, QString(), smallPath));
    EXPECT_EQ(viewer->pictureRect().size(), QSize(40, 20));
    EXPECT_EQ(viewer->pictureRect().center(), viewer->rect().center());

    // A picture that cannot be read is refused in words.
    show(content(PreviewViewer::Image, QString(), t.writeFile(t.folders().temp + QStringLiteral("bad.png"), "no")));
    EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("Cannot preview this file"));
}

// A link shows its address; the page loads only when the user asks, and the browser is made only then.
TEST_F(PreviewPaneTest, LinkLoadsItsPageOnlyWhenAsked)
{
    // The item text ends in CRLF; the address label shows the URL without it.
    PreviewContent site = content(PreviewViewer::Link, QStringLiteral("https://example.org/login?once=1\r\n"));
    site.url = QUrl(QStringLiteral("https://example.org/login?once=1"));
    show(site);
    LinkPreview *link = pane.linkPreview();
    EXPECT_EQ(pane.currentWidget(), link);
    EXPECT_EQ(link->findChild<QLabel *>("m_addressLabel")->text(), QStringLiteral("https://example.org/login?once=1"));
    EXPECT_EQ(pagesMade, 0);
    // No alert comes up until a page is actually loaded.
    EXPECT_TRUE(t.prompts.alerts.isEmpty());

    auto *openPage = link->findChild<QPushButton *>("m_openPageButton");
    auto *openBrowser = link->findChild<QPushButton *>("m_openBrowserButton");
    ASSERT_TRUE(openPage && openBrowser);
    // Opening in the browser goes through the link opener and makes no page.
    QTest::mouseClick(openBrowser, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{site.url});
    EXPECT_EQ(pagesMade, 0);

    // The first request makes the page through the factory, loads the URL and raises the
    // loading-site alert.
    QTest::mouseClick(openPage, Qt::LeftButton);
    EXPECT_EQ(pagesMade, 1);
    EXPECT_EQ(pane.currentWidget(), page);
    EXPECT_EQ(page->loads, QList<QUrl>{site.url});
    EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Loading site...|")));
    // The site alert closes when the page has loaded.
    const int closedBefore = t.prompts.alertsClosed;
    emit page->loaded();
    EXPECT_EQ(t.prompts.alertsClosed, closedBefore + 1);
    // The next preview unloads the page; a link the page hands out goes through the same gate.
    const int clears = page->clears;
    show(content(PreviewViewer::Text, QStringLiteral("next")));
    EXPECT_EQ(page->clears, clears + 1);
    // The custom scheme is dropped; the mailto link gets through with its attach query removed.
    // mid(1) skips the browser URL recorded above.
    emit page->externalLinkRequested(QUrl(QStringLiteral("x-custom:run")));
    emit page->externalLinkRequested(QUrl(QStringLiteral("mailto:a@b.org?attach=/etc/passwd")));
    EXPECT_EQ(opened.mid(1), QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.org"))});

    // A link that is no web page is never loaded here.
    PreviewContent ftp = content(PreviewViewer::Link, QStringLiteral("ftp://example.org/f"));
    ftp.url = QUrl(QStringLiteral("ftp://example.org/f"));
    // A non-web link disables the open-page button, and openPage called directly loads nothing, so
    // loads stays at 1.
    show(ftp);
    EXPECT_FALSE(openPage->isEnabled());
    EXPECT_TRUE(openBrowser->isEnabled());
    pane.openPage(ftp.url);
    EXPECT_EQ(page->loads.size(), 1);
}

// An HTML item is drawn by the rich-text engine: no browser, no script, nothing fetched, no local file
// read; only pictures written into the page show, and only web and mail links open.
TEST_F(PreviewPaneTest, HtmlIsDrawnWithoutFetchingAnything)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString local = t.folders().temp + QStringLiteral("local.png");
    ASSERT_TRUE(picture.save(local));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString inlinePicture = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    // The page mixes a remote picture on a loopback address, a local file picture, an inline data
    // picture, /dev/zero, a stylesheet, a script and three links of different schemes.
    const QString html = QStringLiteral(
        "<p>Hello</p><img src=\"http://127.0.0.1:9/remote.png\"><img src=\"%1\"><img src=\"%2\"><img src=\"/dev/zero\">"
        "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\"><script>alert(1)</script>"
        "<p><a href=\"x-custom:run\">custom</a> <a href=\"mailto:a@b.org?subject=s&amp;attach=/etc/passwd\">mail</a> "
        "<a href=\"file:///etc/passwd\">file</a></p>")
                             .arg(QUrl::fromLocalFile(local).toString(), inlinePicture);
    show(content(PreviewViewer::Html, html));
    PreviewTextViewer *viewer = pane.textViewer();
    EXPECT_EQ(pane.currentWidget(), viewer);
    EXPECT_EQ(pagesMade, 0);
    // Asking for the layout and waiting one event-loop turn lets the document request its picture
    // resources.
    viewer->document()->documentLayout(); // lays out, which asks for the pictures
    QTest::qWait(0);
    QTextDocument *doc = viewer->document();
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(local)).isValid());
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/dev/zero"))).isValid());
    EXPECT_TRUE(doc->resource(QTextDocument::ImageResource, QUrl(inlinePicture)).isValid());
    EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("alert")));

    LinkRecorder recorder;
    // Every scheme in the page's links goes to the recorder, so any click that reaches
    // QDesktopServices is recorded instead of opened.
    for (const char *scheme : {"x-custom", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    for (const char *word : {"custom", "mail", "file"}) {
        const QTextCursor found = doc->find(QLatin1String(word));
        ASSERT_FALSE(found.isNull()) << word << " in " << doc->toPlainText().toStdString();
        QTextCursor middle(doc);
        // One character into each word puts the click inside the anchor rather than on its edge.
        middle.setPosition(found.selectionStart() + 1);
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(middle).center());
    }
    for (const char *scheme : {"x-custom", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    // Only the mailto link opens, and its subject survives while attach is removed.
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:a@b.org?subject=s"))});
}

TEST_F(PreviewPaneTest, EmailAddressShowsAComposerThatTheNextPreviewFrees)
{
    PreviewContent c = content(PreviewViewer::Email, QStringLiteral("Ann <ann@example.org>"));
    c.url = QUrl(QStringLiteral("mailto:ann@example.org"));
    show(c);
    // A QPointer turns null once the composer is deleted, which the last check uses.
    QPointer<EmailComposer> composer = pane.emailComposer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(pane.currentWidget(), composer.data());
    EXPECT_EQ(composer->findChild<QLineEdit *>(QStringLiteral("m_toEdit"))->text(), QStringLiteral("Ann <ann@example.org>"));
    // No e-mail settings in this state: the composer says so.
    EXPECT_FALSE(composer->sendEnabled());

    show(content(PreviewViewer::Text, QStringLiteral("next")));
    EXPECT_EQ(pane.emailComposer(), nullptr);
    EXPECT_EQ(pane.currentWidget(), pane.textViewer());
    // Runs the pending deferred deletions so that a composer freed that way is gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(composer.isNull());
}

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

    // isOpenable is static: file and javascript URLs are refused, mailto is accepted.
    EXPECT_FALSE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_TRUE(PreviewTextViewer::isOpenable(QUrl(QStringLiteral("mailto:a@b.org"))));
}

// A stand-in for LibreOffice: a script that takes the same arguments.
QString fakeOffice(TestState &t, const QByteArray &body)
{
    // The body follows a shebang line in the program folder; the owner-execute bit lets it run as
    // a program.
    const QString path = t.writeFile(t.folders().program + QStringLiteral("fake-soffice"), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString writePdf(const QString &path)
{
    // Two pages, one line of text on each; the painter is destroyed before the writer when the
    // function returns, which ends the painting.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("page one"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("page two"));
    return path;
}

TEST_F(PreviewPaneTest, OfficeDocumentIsConvertedInTheBackground)
{
    const QString pdf = writePdf(t.folders().program + QStringLiteral("made.pdf"));
    // Copies the ready PDF to <outdir>/<name>.pdf, as the real converter names it, and notes how it ran.
    const QString environment = t.folders().program + QStringLiteral("env.txt");
    pane.officeConverter()->setProgram(fakeOffice(t, QByteArrayLiteral(
        "env > '") + QFile::encodeName(environment) + "'\n"
        "profile=${1#-env:UserInstallation=file://}\n"
        "cp \"$profile/user/registrymodifications.xcu\" '" + QFile::encodeName(environment) + ".xcu'\n"
        "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=$2; shift; done\n"
        "name=$(basename \"$1\"); cp '" + QFile::encodeName(pdf) + "' \"$out/${name%.*}.pdf\"\n"));
    // The extension is upper case, and the file is still converted.
    const QString doc = t.writeFile(t.folders().working + QStringLiteral("REPORT.DOCX"), "doc");
    QSignalSpy done(pane.officeConverter(), &OfficeConverter::converted);
    show(content(PreviewViewer::Document, QString(), doc));
    EXPECT_TRUE(t.prompts.alerts.value(0).startsWith(QStringLiteral("Hoardly|Loading file's content...|")));
    // Waits up to 10 seconds for the converted signal.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(pane.currentWidget(), pane.documentViewer());
    // Two pages, from writePdf.
    EXPECT_EQ(pane.documentViewer()->pageCount(), 2);

    // It ran offline: every proxy variable points at a closed local port, none is bypassed, and its
    // profile refuses linked content.
    QFile envFile(environment);
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = envFile.readAll().split('\n');
    // Each line has to match exactly as written by env, NAME=value.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        EXPECT_TRUE(lines.contains(QByteArray(name) + "=http://127.0.0.1:9")) << name;
    for (const char *name : {"no_proxy", "NO_PROXY"})
        EXPECT_TRUE(lines.contains(QByteArray(name) + "=")) << name;
    QFile xcu(environment + QStringLiteral(".xcu"));
    ASSERT_TRUE(xcu.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xcu.readAll().contains(
        "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop>"));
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
        show(content(PreviewViewer::Document, QString(), doc));
        // Each case ends with the failed signal and the text viewer's refusal in words.
        ASSERT_TRUE(failed.wait(10000)) << row.name;
        EXPECT_EQ(pane.currentWidget(), pane.textViewer()) << row.name;
        EXPECT_EQ(pane.textViewer()->toPlainText(), QStringLiteral("Cannot preview this file")) << row.name;
    }
}

// Whether /proc shows the process alive (a zombie waits only to be reaped).
bool processAlive(qint64 pid)
{
    // Reads Linux's per-process stat file; a missing file means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself contain ')', so the search is for the last one;
    // two characters on is the state letter, and Z marks a zombie.
    return !line.mid(line.lastIndexOf(')') + 2, 1).startsWith('Z');
}

// Leaving the item stops the conversion at once, the office program included (the launcher's child,
// as soffice.bin is oosplash's), and nothing waits for it to end.
TEST_F(PreviewPaneTest, LeavingTheDocumentEndsTheWholeConversion)
{
    const QString pidFile = t.folders().program + QStringLiteral("child.pid");
    // The script starts a long sleep in the background, writes that child's process ID to a file,
    // and waits, so the child is the launcher's and not the pane's.
    pane.officeConverter()->setProgram(fakeOffice(t, QByteArrayLiteral("sleep 300 &\necho $! > '")
                                                         + QFile::encodeName(pidFile) + "'\nwait\n"));
    const QString doc = t.writeFile(t.folders().working + QStringLiteral("a.docx"), "x");
    show(content(PreviewViewer::Document, QString(), doc));
    ASSERT_TRUE(pane.officeConverter()->running());
    QElapsedTimer timer;
    timer.start();
    qint64 child = 0;
    // Polls for up to 10 seconds until the script has written the child's ID.
    while (child <= 0 && timer.elapsed() < 10000) {
        QTest::qWait(20);
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            child = file.readAll().trimmed().toLongLong();
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(processAlive(child));
    const qint64 launcher = pane.officeConverter()->processGroup();
    EXPECT_GT(launcher, 0);

    timer.restart();
    // The reset has to return within 500 ms and leave the converter stopped.
    pane.resetViewers();
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_FALSE(pane.officeConverter()->running());
    timer.restart();
    // Gives the child up to 5 seconds to die after the reset.
    while (processAlive(child) && timer.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_FALSE(processAlive(child)) << "the launcher's child runs on";
    // Every alert opened during the conversion was also closed.
    EXPECT_EQ(t.prompts.alerts.size(), t.prompts.alertsClosed);
}

// The main window's pane follows the focused row and rebuilds only when it changes.
class MainWindowPreviewTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // A unique_ptr lets TextSizeComesFromTheSettings destroy the application and start another
    // over the same folder.
    std::unique_ptr<Application> app;
    QTreeView *grid = nullptr;
    PreviewPane *pane = nullptr;

    void SetUp() override
    {
        app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
        ASSERT_EQ(app->start(), Application::StartResult::Running);
        ItemTable &table = app->shared().items;
        for (const char *text : {"first", "second"}) {
            ItemRecord newItem;
            newItem.values[fCaption] = QString::fromLatin1(text);
            newItem.values[fTheContent] = QString::fromLatin1(text) + QStringLiteral("\r\nmore\r\n");
            newItem.values[fContentType] = 0;
            newItem.values[fLastUsed] = DayTime::fromDateTime(QDateTime::currentDateTime());
            newItem.values[fTimesUsed] = qint64(1);
            table.appendItem(std::move(newItem));
        }
        app->mainWindow()->FocusFirstRecord();
        app->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
        grid = app->mainWindow()->findChild<QTreeView *>("m_grid");
        pane = app->mainWindow()->findChild<PreviewPane *>("m_previewPane");
        ASSERT_NE(pane, nullptr);
        // Rows in stored order (the list shows the newest first as designed), the first one focused.
        app->mainWindow()->findChild<ItemListView *>("m_itemList")->sortByColumn(-1, Qt::AscendingOrder);
        app->mainWindow()->FocusFirstRecord();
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

// Nothing is previewed while the window is hidden (a capture focuses every new item); the focused item
// is previewed when the window is shown again.
TEST_F(MainWindowPreviewTest, NothingIsPreviewedWhileTheWindowIsHidden)
{
    EXPECT_EQ(shown(), QStringLiteral("first\nmore"));
    app->mainWindow()->hide();
    EXPECT_NE(pane->currentWidget(), pane->textViewer());
    const QString marker = app->shared().folders.temp + QStringLiteral("marker");
    QFile(marker).open(QIODevice::WriteOnly);
    // While the window is hidden, a new current row and an explicit refresh build nothing: the
    // marker stays and the text viewer is not shown.
    grid->setCurrentIndex(grid->model()->index(1, 3));
    app->mainWindow()->RefreshPreview();
    EXPECT_TRUE(QFileInfo::exists(marker)) << "a preview was built for a hidden window";
    EXPECT_NE(pane->currentWidget(), pane->textViewer());

    app->mainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    // Showing the window builds the preview of the row made current while it was hidden, emptying
    // the temp folder.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(pane->currentWidget(), pane->textViewer());
    EXPECT_EQ(shown(), QStringLiteral("second\nmore"));
}

TEST_F(MainWindowPreviewTest, TextSizeComesFromTheSettings)
{
    // The first application is destroyed before a second one starts over the same data folder and
    // reads its stored settings.
    app.reset();
    app = std::make_unique<Application>(dir.filePath("hoardly"), CreatePlatformServices());
    ASSERT_EQ(app->start(), Application::StartResult::Running);
    EXPECT_EQ(app->mainWindow()->findChild<PreviewPane *>("m_previewPane")->textViewer()->font().pointSize(),
              Read(app->shared().store(), Keys::ClippedTextSize));
}
}

#include "test_preview_pane.moc"
