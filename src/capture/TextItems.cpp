#include "TextItems.h"

#include "SourceDetection.h"

#include "core/DateTime.h"
#include "core/SharedState.h"
#include "core/files/FileHelpers.h"
#include "core/repository/Limits.h"
#include "core/text/TextLines.h"

#include <QFileInfo>

namespace {
constexpr int kCaptionWidth = 255;
// How much of an HTML body its caption is made from: the first line of a page lies well inside it, and a
// page of many megabytes costs no more to caption than one of this size.
constexpr qsizetype kHtmlCaptionScan = 1 << 20;
// The HTML Format header (version, offsets, source address) lies well inside this.
constexpr qsizetype kHtmlHeaderScan = 4096;

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Asks the views to show the capture's item however the append ends (after the views resume).
struct ShowCaptureItemAtEnd
{
    SharedState &state;
    ~ShowCaptureItemAtEnd() { state.items.requestShowItem(state.capture.itemId); }
};

bool firstLineBlank(QStringView text)
{
    for (QChar c : text) {
        if (isLineEnd(c))
            return true;
        if (!isBlank(c))
            return false;
    }
    return true;
}

// Whether a tag (its text between "<" and ">") opens or closes an element that the browser shows as a block
// of its own: a paragraph, heading, list item, table cell...
bool isBlockTag(QStringView tag)
{
    if (tag.startsWith(QLatin1Char('/')))
        tag = tag.mid(1);
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetterOrNumber())
        ++end;
    static const QStringList blocks = {
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("h1"),         QStringLiteral("h2"),
        QStringLiteral("h3"),      QStringLiteral("h4"),      QStringLiteral("h5"),         QStringLiteral("h6"),
        QStringLiteral("li"),      QStringLiteral("ul"),      QStringLiteral("ol"),         QStringLiteral("dl"),
        QStringLiteral("dt"),      QStringLiteral("dd"),      QStringLiteral("table"),      QStringLiteral("tr"),
        QStringLiteral("td"),      QStringLiteral("th"),      QStringLiteral("thead"),      QStringLiteral("tbody"),
        QStringLiteral("tfoot"),   QStringLiteral("caption"), QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("hr"),      QStringLiteral("section"), QStringLiteral("article"),    QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("nav"),     QStringLiteral("aside"),      QStringLiteral("main"),
        QStringLiteral("figure"),  QStringLiteral("figcaption"), QStringLiteral("address"), QStringLiteral("details"),
        QStringLiteral("summary"), QStringLiteral("form"),    QStringLiteral("fieldset"),   QStringLiteral("legend"),
        QStringLiteral("title"),   QStringLiteral("body"),
    };
    const QStringView name = tag.left(end);
    for (const QString &b : blocks)
        if (name.compare(b, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A text item holds the text as copied: its size is that text's, in UTF-16 code units.
double textSizeKB(const QString &text)
{
    return double(text.size()) / 1024.0;
}

// A file-like content is one path; a line break can only be part of a folder's name there, so the caption
// (the stored name) is taken from the whole path, never from its first line.
void fillFileFields(SharedState &state, ItemValues &values, QString source, int kind, const QString &extra)
{
    while (source.endsWith(QLatin1Char('\n')) || source.endsWith(QLatin1Char('\r')))
        source.chop(1);
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    values[fCaption] = source.mid(slash + 1).left(kCaptionWidth);
    QString path = extra.isEmpty() ? source : extra;
    if (!path.contains(QLatin1Char('/')))
        path = state.folders.working + path;
    values[fCopiedFrom] = slash >= 0 ? source.left(slash + 1) : GetForegroundTitle(state);
    const qint64 kb = kind == ContentKind::Folder ? FolderSizeKB(WithTrailingSlash(path)) : FileSizeKB(path);
    values[fItemSize] = double(kb);
}
}

namespace {
// Only the item a capture leaves current counts as used: an item appended before it in the same capture
// (the HTML beside its text, one file of a list) goes back to unused, saved with the next append.
void stopCountingEarlierAppend(SharedState &state)
{
    CaptureTarget &capture = state.capture;
    if (capture.usedNewItemId < 0)
        return;
    {
        const ItemTableHooksSuspended savedWithNextAppend(state.items);
        state.items.updateItem(capture.usedNewItemId, {{fTimesUsed, qint64(0)}});
    }
    capture.usedNewItemId = -1;
}
}

bool AppendItem(SharedState &state, const QString &text, int kind, const QString &extra)
{
    EnforceLimits(state);
    ItemTable &table = state.items;
    const ShowCaptureItemAtEnd showItem{state};
    const ItemUpdateGuard viewsSuspended(table);
    CaptureTarget &capture = state.capture;
    if (capture.countsNewItemUsed)
        stopCountingEarlierAppend(state);
    // A text is kept as copied, its blanks at either end included; one of blanks only is no item. The
    // other kinds need a first line that is not blank.
    const bool plainText = kind == ContentKind::Text || kind == ContentKind::Url;
    if (plainText ? TrimmedView(text).isEmpty() : firstLineBlank(text))
        return false;
    ItemRecord item;
    ItemValues &values = item.values;
    values[fLastUsed] = DayTime::fromDateTime(state.now());
    values[fTheContent] = text;
    switch (kind) {
    case ContentKind::Text:
    case ContentKind::Url:
        values[fCaption] = TextCaption(text);
        values[fCopiedFrom] = GetForegroundTitle(state);
        values[fItemSize] = textSizeKB(text);
        break;
    case ContentKind::Html: {
        const QString caption = HtmlContentCaption(text);
        if (caption.isEmpty())
            return false;
        values[fCaption] = caption;
        values[fCopiedFrom] = GetSourceUrl(state, SplitLines(text.left(kHtmlHeaderScan)));
        values[fItemSize] = textSizeKB(text);
        break;
    }
    case ContentKind::RichText:
        values[fCaption] = extra;
        values[fCopiedFrom] = GetForegroundTitle(state);
        values[fItemSize] = textSizeKB(text);
        break;
    default:
        fillFileFields(state, values, text, kind, extra);
        break;
    }
    values[fApplicationName] = GetClipboardOwnerApp(state);
    values[fGroup] = QString();
    values[fContentType] = kind;
    values[fProtected] = false;
    values[fFavorite] = false;
    values[fTimesUsed] = qint64(capture.countsNewItemUsed ? 1 : 0);
    values[fReminderDate] = 0.0;
    values[fWithReminder] = 0;
    values[fEventType] = 0;
    // The ID is known before the save: a failed save leaves the item in the table, the capture's item and
    // already counted as used.
    const int id = table.nextId();
    values[fID] = id;
    capture.itemId = id;
    if (capture.countsNewItemUsed)
        capture.usedNewItemId = id;
    table.appendItem(std::move(item));
    return true;
}

void TouchItem(SharedState &state, bool showInLastCopied)
{
    ItemTable &table = state.items;
    const int id = state.capture.itemId;
    const ItemRecord *item = table.record(id);
    if (!item)
        return;
    if (showInLastCopied)
        table.setLastCopied(item->values[fCaption].toString(), item->values[fContentType].toInt());
    table.touchItem(id, DayTime::fromDateTime(state.now()));
}

bool FindContent(SharedState &state, const QString &text)
{
    const int id = state.items.findContent(text);
    if (id < 0)
        return false;
    state.capture.itemId = id;
    return true;
}

bool IsURL(const QString &text)
{
    static const char *const prefixes[] = {"ftp://", "https://", "http://", "www."};
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

bool IsEmailPart(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                        || u == '.' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString BareAddress(const QString &item)
{
    QString text = item;
    if (text.endsWith(QLatin1Char('>'))) {
        text.chop(1);
        const qsizetype lt = text.indexOf(QLatin1Char('<'));
        if (lt >= 0)
            text = text.mid(lt + 1);
    }
    return text;
}

bool IsEmailAddress(const QString &input)
{
    const QString text = BareAddress(input);
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5)
        return false;
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot > domain.size() - 3)
        return false;
    return IsEmailPart(local) && IsEmailPart(domain);
}

QString HtmlToText(const QString &html)
{
    if (html.isEmpty())
        return QString();
    QString s = html;
    s.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    s.replace(QLatin1String("<br/>"), QLatin1String("\r\n"));
    s.replace(QLatin1String("<br />"), QLatin1String("\r\n"));

    QString out;
    out.reserve(s.size());
    bool inTag = false;
    qsizetype tagStart = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('<')) {
            inTag = true;
            tagStart = i + 1;
        } else if (c == QLatin1Char('>')) {
            if (inTag) {
                inTag = false;
                // Block elements stand apart on the page: their texts are not run together.
                if (!out.isEmpty() && !isBlank(out.back()) && isBlockTag(QStringView(s).mid(tagStart, i - tagStart)))
                    out += QLatin1Char(' ');
            } else {
                out.clear(); // the text began inside a tag
            }
        } else if (!inTag) {
            const bool tabBeforeTabOrTag = c == QLatin1Char('\t') && i + 1 < n
                                           && (s[i + 1] == QLatin1Char('\t') || s[i + 1] == QLatin1Char('<'));
            if (!tabBeforeTabOrTag)
                out += c;
        }
    }
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return TrimBlanks(out);
}

QString TextCaption(QStringView text)
{
    const QStringView trimmed = TrimmedView(text);
    qsizetype end = 0;
    while (end < trimmed.size() && end < kCaptionWidth && !isLineEnd(trimmed[end]))
        ++end;
    return trimmed.left(end).toString();
}

QString HtmlContentCaption(QStringView content)
{
    // The first line that starts with "<html"; only its start is looked at, however long the line.
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n && !content.mid(start, 5).startsWith(QLatin1String("<html"), Qt::CaseInsensitive)) {
        while (start < n && !isLineEnd(content[start]))
            ++start;
        if (start < n && content[start] == QLatin1Char('\r') && start + 1 < n && content[start + 1] == QLatin1Char('\n'))
            ++start;
        if (start < n)
            ++start;
    }
    if (start >= n)
        return QString();
    const qsizetype body = content.indexOf(QLatin1String("<body"), start, Qt::CaseInsensitive);
    if (body >= 0)
        start = body;
    const QString text = HtmlToText(content.mid(start, kHtmlCaptionScan).toString());
    // The blank put between two blocks stays out of the caption where a line ends after the first.
    return TrimmedView(TextCaption(text)).toString();
}

QString HtmlCaption(const QStringList &lines)
{
    qsizetype first = 0;
    while (first < lines.size() && !lines[first].left(5).toLower().startsWith(QLatin1String("<html")))
        ++first;
    if (first >= lines.size())
        return QString();
    QString s = JoinLines(lines.mid(first));
    const qsizetype body = s.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body >= 0)
        s = s.mid(body);
    const QStringList rendered = SplitLines(HtmlToText(s));
    if (TrimBlanks(JoinLines(rendered)).isEmpty())
        return QString();
    return TrimmedView(rendered.value(0).left(kCaptionWidth)).toString();
}
