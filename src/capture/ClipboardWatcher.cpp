#include "ClipboardWatcher.h"

#include "TextItems.h"

#include "core/Errors.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "core/text/TextLines.h"
#include "platform/Clipboard.h"
#include "core/text/HtmlClipboardBlock.h"
#include "platform/Sound.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <optional>

namespace {
const QString kTextMime = QStringLiteral("text/plain");
const QString kHtmlMime = QStringLiteral("text/html");
const QString kUriListMime = QStringLiteral("text/uri-list");
const QString kMozUrlMime = QStringLiteral("text/x-moz-url-priv");
const QString kSecretHintMime = QStringLiteral("x-kde-passwordManagerHint");
const QString kHoardly = QStringLiteral("Hoardly");
// The URL test looks at the start of a text only; an e-mail address is never longer than this (a longer
// text is not tested, so a copied book costs no copies).
constexpr qsizetype kUrlPrefixScan = 16;
constexpr qsizetype kMaxAddressLength = 1024;
constexpr qsizetype kNormalFormLookupChars = 1 << 20;
constexpr qint64 kSlowReadMs = 1000;

// Text of a format as UTF-8 up to its first zero byte.
QString utf8UpToZero(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QString();
    const qsizetype zero = bytes->indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? bytes->left(zero) : *bytes);
}

QString firstOffered(const QStringList &formats, const QStringList &wanted)
{
    for (const QString &mime : wanted)
        if (formats.contains(mime))
            return mime;
    return QString();
}

QString textFormat(const QStringList &formats)
{
    if (formats.contains(kTextMime))
        return kTextMime;
    for (const QString &f : formats)
        if (f.startsWith(kTextMime + QLatin1Char(';')))
            return f;
    return QString();
}

}

ClipboardWatcher::ClipboardWatcher(SharedState &state, ISound *sound, QObject *parent)
    : QObject(parent), m_state(state), m_sound(sound)
{
}

const QStringList &ClipboardWatcher::richTextFormats()
{
    static const QStringList formats = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                        QStringLiteral("text/richtext")};
    return formats;
}

bool ClipboardWatcher::isPictureFormat(const QString &mime)
{
    if (mime == QLatin1String("application/x-qt-image"))
        return true;
    if (!mime.startsWith(QLatin1String("image/")))
        return false;
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    return readable.contains(mime.toLatin1());
}

void ClipboardWatcher::handleClipboardChange()
{
    // A change arriving while a content is read, or while a pass lets events run (waiting for a sound or
    // for files), is read right after: the clipboard holds only its newest content.
    // A read that has waited this long is for an owner that answers slowly; its content is no longer on the
    // clipboard, and waiting for it would let the owner's next take hide the copy made now.
    if (m_reading && !m_running && m_readStarted.isValid() && m_readStarted.elapsed() >= kSlowReadMs) {
        startRead();
        return;
    }
    if (m_running || m_reading) {
        m_pending = true;
        return;
    }
    startRead();
}

bool ClipboardWatcher::captureOn()
{
    // During the last moments of shutdown the settings are gone: nothing is captured any more.
    if (!m_state.settings || !m_state.clipboard)
        return false;
    if ((isActive && !isActive()) || !Read(m_state.store(), Keys::ClipboardAsSource))
        return false;
    // A repository that could not be read is never written: nothing is taken until it can be.
    if (!RepositoryWritable(m_state)) {
        m_state.prompts->setStatusText(RepositoryUnavailableText(m_state));
        return false;
    }
    return true;
}

void ClipboardWatcher::startRead()
{
    m_pending = false;
    if (!captureOn())
        return;
    m_reading = true;
    const quint64 number = ++m_readNumber;
    m_readStarted.start();
    const QPointer<ClipboardWatcher> alive(this);
    m_state.clipboard->read(readRequest(false), [this, alive, number](ClipboardContent content) {
        if (!alive || number != m_readNumber)
            return;
        // A content marked by a password manager is read no further than its mark; the rest only when
        // the mark says it is no secret after all.
        const auto hint = content.data.constFind(kSecretHintMime);
        if (hint != content.data.cend() && hint->trimmed() != "secret" && content.data.size() == 1) {
            m_state.clipboard->read(readRequest(true), [this, alive, number](ClipboardContent whole) {
                if (!alive || number != m_readNumber)
                    return;
                m_reading = false;
                contentRead(std::move(whole));
            });
            return;
        }
        m_reading = false;
        contentRead(std::move(content));
    });
}

ClipboardReadRequest ClipboardWatcher::readRequest(bool pastSecretHint)
{
    // The formats a pass may look at, as the settings are now; the choice runs when the list has arrived.
    const SettingsStore &store = m_state.store();
    const bool html = Read(store, Keys::CopyHTML) && Read(store, Keys::HTMLStore) != 1;
    const bool pictures = Read(store, Keys::CopyGraphics);
    const bool richText = Read(store, Keys::CopyRTF);
    ClipboardReadRequest request;
    request.skipOwners = m_owners.ignored(m_state.now());
    request.choose = [html, pictures, richText, pastSecretHint](const QStringList &offered) {
        QStringList wanted;
        if (offered.contains(kSecretHintMime)) {
            wanted << kSecretHintMime;
            if (!pastSecretHint)
                return wanted;
        }
        if (const QString text = textFormat(offered); !text.isEmpty())
            wanted << text;
        if (html && offered.contains(kHtmlMime)) {
            wanted << kHtmlMime;
            if (offered.contains(kMozUrlMime))
                wanted << kMozUrlMime;
        }
        if (offered.contains(kUriListMime))
            wanted << kUriListMime;
        if (richText)
            if (const QString rtf = firstOffered(offered, richTextFormats()); !rtf.isEmpty())
                wanted << rtf;
        if (pictures) {
            // PNG first: lossless and what most programs offer.
            QString picture = offered.contains(QStringLiteral("image/png")) ? QStringLiteral("image/png") : QString();
            for (const QString &f : offered)
                if (picture.isEmpty() && isPictureFormat(f))
                    picture = f;
            if (!picture.isEmpty())
                wanted << picture;
        }
        return wanted;
    };
    return request;
}

bool ClipboardWatcher::ownerAnswered(const ClipboardContent &content)
{
    if (content.ownerSkipped)
        return false;
    if (!content.timedOut) {
        m_owners.answered(content.owner);
        return true;
    }
    if (m_owners.timedOut(content.owner, m_state.now()))
        m_state.prompts->setStatusText(
            Translate(m_state, QStringLiteral("The program that holds the clipboard does not answer: its copies are ignored for %1 minutes"))
                .arg(UnresponsiveOwners::kIgnoreSeconds / 60));
    return false;
}

void ClipboardWatcher::contentRead(ClipboardContent content)
{
    struct RunningScope
    {
        ClipboardWatcher &watcher;
        ~RunningScope()
        {
            watcher.m_running = false;
            watcher.m_content = {}; // a large content is not kept until the next change
            watcher.m_decodedTextMime.clear();
            watcher.m_decodedText.clear();
        }
    };
    {
        m_running = true;
        const RunningScope scope{*this};
        m_content = std::move(content);
        if (ownerAnswered(m_content))
            runNotice();
    }
    if (m_pending)
        startRead();
}

ClipboardWatcher::NewItemUseScope::NewItemUseScope(SharedState &state) : m_state(state)
{
    m_state.capture.countsNewItemUsed = true;
    m_state.capture.usedNewItemId = -1;
}

ClipboardWatcher::NewItemUseScope::~NewItemUseScope()
{
    m_state.capture.countsNewItemUsed = false;
    m_state.capture.usedNewItemId = -1;
}

void ClipboardWatcher::markNewItemUsed()
{
    // The item was saved as used when it was appended; only a save that failed then is tried again.
    ItemTable &table = m_state.items;
    if (const ItemRecord *item = table.record(m_state.capture.itemId))
        table.setLastCopied(item->values[fCaption].toString(), item->values[fContentType].toInt());
    if (m_state.repositoryStore.hasPendingChanges())
        table.repeatAfterPost();
}

bool ClipboardWatcher::isSecret()
{
    if (!m_content.formats.contains(kSecretHintMime))
        return false;
    // A hint whose value cannot be read counts as secret: better miss one copy than store a password.
    const auto hint = m_content.data.constFind(kSecretHintMime);
    return hint == m_content.data.cend() || hint->trimmed() == "secret";
}

void ClipboardWatcher::runNotice()
{
    // Settings or capture may have been switched off while the content was read.
    if (!captureOn())
        return;
    if (isSecret()) {
        m_state.ownClipboardWrite.watcherPassDone();
        return;
    }
    // The owner of the clipboard exited and X11 left it empty: that is no copy, and "Last copied" stays.
    if (m_content.formats.isEmpty())
        return;

    bool ignored = false;
    bool reported = false;
    int attempts = 0;
    const NewItemUseScope newItemUse{m_state};
    for (bool done = false; !done;) {
        QString error;
        try {
            m_reads = {};
            capturePass(ignored);
            done = true;
        } catch (const IoError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (done)
            break;
        ++attempts;
        if (wait)
            wait(kRetryDelayMs);
        else
            QThread::msleep(kRetryDelayMs);
        if (attempts >= kAttempts) {
            reportFailure(error);
            reported = true;
            done = true;
            ignored = false;
        }
    }

    // The window was closed while a long capture let events run: the settings are gone.
    if (!m_state.settings)
        return;
    m_state.ownClipboardWrite.watcherPassDone();
    reportSkippedForSize();
    // Every format the pass asked for failed to arrive (an owner that does not answer, a picture that does
    // not decode, a content too large): nothing was copied, so nothing is touched and "Last copied" stays.
    const bool nothingArrived = !reported && m_reads.asked > 0 && m_reads.arrived == 0;
    if (ignored && !nothingArrived) {
        m_state.items.clearLastCopied();
    } else if (!nothingArrived) {
        // Marking the item as used saves the repository too. When that fails the user hears of it once,
        // instead of the error escaping the event loop.
        try {
            if (m_state.capture.usedNewItemId >= 0 && m_state.capture.itemId == m_state.capture.usedNewItemId)
                markNewItemUsed();
            else
                TouchItem(m_state, true);
        } catch (const std::exception &e) {
            if (!reported)
                reportFailure(QString::fromLocal8Bit(e.what()));
        }
    }
    emit passFinished();
}

std::optional<QByteArray> ClipboardWatcher::readFormat(const QString &mime)
{
    ++m_reads.asked;
    const auto it = m_content.data.constFind(mime);
    if (it != m_content.data.cend()) {
        ++m_reads.arrived;
        return *it;
    }
    if (m_content.tooLarge.contains(mime))
        m_reads.textTooLarge = true;
    return std::nullopt;
}

void ClipboardWatcher::reportSkippedForSize()
{
    // The status bar says why a copy left no item: the detail is the picture's size, or else the limit
    // of one clipboard format.
    const QString limit = QStringLiteral(" (") + Translate(m_state, QStringLiteral("more than"))
                          + QStringLiteral(" %1 MB)").arg(IClipboard::kMaxFormatBytes / (1024 * 1024));
    if (m_reads.textTooLarge)
        m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("The copied text is too large and was not stored")) + limit);
    if (m_reads.pictureTooLarge)
        m_state.prompts->setStatusText(Translate(m_state, QStringLiteral("The copied picture is too large and was not stored"))
                                  + (m_reads.pictureSize.isValid() ? QStringLiteral(" (%1 × %2)")
                                                                         .arg(m_reads.pictureSize.width())
                                                                         .arg(m_reads.pictureSize.height())
                                                                   : limit));
}

void ClipboardWatcher::reportFailure(const QString &error)
{
    const QString first = Translate(m_state, QStringLiteral("Hoardly failed to store the last item"));
    m_state.prompts->showMessage(first + QStringLiteral("\r\n") + error);
    m_state.prompts->showAlert(kHoardly, first, kFailureAlertMs);
}

void ClipboardWatcher::capturePass(bool &ignored)
{
    const QStringList &formats = m_content.formats;
    const bool hasText = !textFormat(formats).isEmpty();
    const bool hasHtml = formats.contains(kHtmlMime);
    const bool hasRichText = !firstOffered(formats, richTextFormats()).isEmpty();
    bool hasPicture = false;
    for (const QString &f : formats)
        hasPicture = hasPicture || isPictureFormat(f);
    std::optional<QStringList> files;
    const auto fileList = [&] {
        if (!files)
            files = localFileList(formats);
        return *files;
    };

    if (!hasText && !hasHtml && !hasRichText && !hasPicture && fileList().isEmpty()) {
        ignored = true;
        return;
    }
    if (hasHtml)
        htmlStep(formats, ignored);
    // File managers offer the list's paths as plain text too; that text is the file list, not a note.
    const bool filesOffered = formats.contains(kUriListMime) && !fileList().isEmpty();
    if (hasText && !hasRichText && !filesOffered)
        textStep(formats, ignored);
    if (hasPicture)
        pictureBranch(formats, ignored);
    else if (!fileList().isEmpty())
        fileListBranch(fileList(), ignored);
    else if (hasRichText && Read(m_state.store(), Keys::CopyRTF))
        richTextBranch(formats, ignored);
}

void ClipboardWatcher::htmlStep(const QStringList &formats, bool &ignored)
{
    const SettingsStore &store = m_state.store();
    if (!Read(store, Keys::CopyHTML) || Read(store, Keys::HTMLStore) == 1) {
        ignored = true;
        return;
    }
    const std::optional<QByteArray> html = readFormat(kHtmlMime);
    if (!html)
        return;
    HtmlFormatOptions options;
    if (formats.contains(kMozUrlMime)) {
        if (const auto url = m_content.data.constFind(kMozUrlMime); url != m_content.data.cend())
            options.sourceUrl = SourceUrlFromMozUrl(*url);
    }
    const QString text = NormalLines(utf8UpToZero(BuildHtmlFormatBlock(DecodeClipboardText(*html), options)));
    if (!text.isEmpty() && !FindContent(m_state, text) && !m_state.ownClipboardWrite.pending())
        AppendItem(m_state, text, ContentKind::Html);
}

void ClipboardWatcher::textStep(const QStringList &formats, bool &ignored)
{
    const SettingsStore &store = m_state.store();
    // The text is stored exactly as copied: an indented first line or a command's final blank matters.
    // Its kind is decided on the text without the blanks at either end.
    const QString text = clipboardText(textFormat(formats));
    const QStringView trimmed = TrimmedView(text);
    // Items stored in the earlier normal form (trimmed, CR LF after each line) and written back to the
    // clipboard by copy back (with this platform's line ends) are still the same item.
    const auto stored = [&] {
        return FindContent(m_state, text)
               || (trimmed.size() <= kNormalFormLookupChars && FindContent(m_state, NormalLines(trimmed.toString())));
    };
    if (!trimmed.isEmpty() && !stored()) {
        const bool hasHtml = formats.contains(kHtmlMime);
        const int htmlStore = Read(store, Keys::HTMLStore);
        if (IsURL(trimmed.left(kUrlPrefixScan).toString())) {
            if (Read(store, Keys::CopyURLs))
                AppendItem(m_state, text, ContentKind::Url);
            else
                ignored = true;
        } else if (trimmed.size() <= kMaxAddressLength && IsEmailAddress(trimmed.toString())) {
            if (Read(store, Keys::CopyEmails))
                AppendItem(m_state, text, ContentKind::Url);
            else
                ignored = true;
        } else if ((!hasHtml && Read(store, Keys::CopyText)) || (hasHtml && (htmlStore == 1 || htmlStore == 2))) {
            AppendItem(m_state, text, ContentKind::Text);
        } else if (!hasHtml) {
            ignored = true; // "CopyText" is off
        }
        // HTML with "HTMLStore" 0 keeps only the HTML item.
    }
    if (Read(store, Keys::PlaySound) && !ignored)
        PlayNotifySound();
}

void ClipboardWatcher::pictureBranch(const QStringList &formats, bool &ignored)
{
    if (!Read(m_state.store(), Keys::CopyGraphics)) {
        ignored = true;
        return;
    }
    if (!m_state.ownClipboardWrite.pending()) {
        if (!storePicture) {
            ignored = true;
        } else {
            QImage picture;
            // PNG first: lossless and what most programs offer.
            QStringList order = formats.filter(QStringLiteral("image/png"));
            for (const QString &f : formats)
                if (isPictureFormat(f) && !order.contains(f))
                    order << f;
            for (const QString &mime : order) {
                picture = readPicture(mime);
                if (!picture.isNull())
                    break;
            }
            if (!picture.isNull()) {
                // A plain opaque bitmap of the picture's size, as the item stores it.
                QImage bitmap(picture.size(), QImage::Format_RGB32);
                bitmap.fill(Qt::white);
                QPainter painter(&bitmap);
                painter.drawImage(0, 0, picture);
                painter.end();
                storePicture(bitmap);
            }
        }
    }
    if (Read(m_state.store(), Keys::PlaySound))
        PlayNotifySound();
}

QImage ClipboardWatcher::readPicture(const QString &mime)
{
    ++m_reads.asked;
    const auto it = m_content.data.constFind(mime);
    if (it == m_content.data.cend()) {
        if (m_content.tooLarge.contains(mime))
            m_reads.pictureTooLarge = true;
        return QImage();
    }
    std::optional<QByteArray> bytes = *it;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture whose pixels exceed the decoder's memory limit is refused by its header, before decoding.
    const QSize size = reader.size();
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (size.isValid() && limitBytes > 0 && qint64(size.width()) * size.height() * 4 > limitBytes) {
        m_reads.pictureTooLarge = true;
        m_reads.pictureSize = size;
        return QImage();
    }
    QImage picture;
    if (picture.loadFromData(*bytes))
        ++m_reads.arrived;
    return picture;
}

void ClipboardWatcher::fileListBranch(const QStringList &paths, bool &ignored)
{
    IPrompts &prompts = *m_state.prompts;
    prompts.showAlert(kHoardly,
                      Translate(m_state, QStringLiteral("Wait while copying file/folder (According to your settings)"))
                          + QStringLiteral("..."),
                      kWaitAlertMs);
    // Only the last name decides whether the list counts as stored; after Cancel, the last one handled. A
    // failure leaves the list not stored.
    bool stored = false;
    {
        const AlertsClosedAtEnd alertsClosed(prompts);
        const BusyCursorGuard busy(prompts);
        const QString of = QLatin1Char(' ') + Translate(m_state, QStringLiteral("of")) + QLatin1Char(' ');
        try {
            for (qsizetype i = 0; i < paths.size(); ++i) {
                // Between two names the window answers events and the user may cancel the rest of the list.
                if (!prompts.showProgress(QString::number(i + 1) + of + QString::number(paths.size())) || !m_state.settings)
                    break;
                stored = storeFileOrFolder && storeFileOrFolder(paths[i]);
            }
        } catch (...) {
            ignored = true;
            throw;
        }
    }
    if (!stored)
        ignored = true;
    if (m_state.settings && Read(m_state.store(), Keys::PlaySound))
        PlayNotifySound();
}

void ClipboardWatcher::richTextBranch(const QStringList &formats, bool &ignored)
{
    const QString mime = firstOffered(formats, richTextFormats());
    const QString text = NormalLines(utf8UpToZero(readFormat(mime)));
    if (text.isEmpty()) {
        ignored = false;
    } else if (!FindContent(m_state, text) && !m_state.ownClipboardWrite.pending()) {
        AppendItem(m_state, text, ContentKind::RichText, TextCaption(clipboardText(textFormat(formats))));
    }
    if (Read(m_state.store(), Keys::PlaySound) && !ignored)
        PlayNotifySound();
}

QStringList ClipboardWatcher::localFileList(const QStringList &formats)
{
    if (!formats.contains(kUriListMime))
        return {};
    const std::optional<QByteArray> bytes = readFormat(kUriListMime);
    if (!bytes)
        return {};
    // One URL per line; lines starting with "#" are comments. Only local files make a file list.
    QStringList paths;
    for (const QString &line : SplitLines(utf8UpToZero(bytes))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QUrl url(trimmed);
        if (!url.isLocalFile())
            return {};
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        paths << path;
    }
    return paths;
}

QString ClipboardWatcher::clipboardText(const QString &mime)
{
    if (mime.isEmpty())
        return QString();
    if (!m_decodedTextMime.isEmpty() && mime == m_decodedTextMime) {
        ++m_reads.asked;
        ++m_reads.arrived;
        return m_decodedText;
    }
    std::optional<QByteArray> bytes = readFormat(mime);
    if (!bytes)
        return QString();
    m_content.data.remove(mime);
    m_decodedText = utf8UpToZero(bytes);
    m_decodedTextMime = mime;
    return m_decodedText;
}

void ClipboardWatcher::PlayNotifySound()
{
    if (!m_sound)
        return;
    // The sound file lies in the settings folder; a name with folders in it cannot lead elsewhere.
    const QString name = QFileInfo(Read(m_state.store(), Keys::SoundFile)).fileName();
    if (name.isEmpty())
        return;
    const QString path = m_state.folders.settings + name;
    if (QFileInfo(path).isFile())
        m_sound->playToEnd(path);
}
