#include "MailMessage.h"

#include "capture/TextItems.h"
#include "core/text/CommaText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// A header line may hold up to 998 characters; texts much shorter than that stay readable as they are.
constexpr qsizetype kPlainHeaderLimit = 900;
// An encoded word is at most 75 characters: "=?UTF-8?B?" + base64 + "?=" leaves 63, so 45 bytes a word.
constexpr qsizetype kBytesPerWord = 45;

bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

// Control characters (CR, LF, tabs...) cannot stand in a one-line header text: they become blanks.
QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// The UTF-8 bytes of text cut into pieces of at most kBytesPerWord bytes, never inside a character.
QList<QByteArray> utf8Pieces(const QString &text)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        i += len - 1;
        if (piece.size() + bytes.size() > kBytesPerWord) {
            pieces << piece;
            piece.clear();
        }
        piece += bytes;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

QByteArray encodedWords(const QString &text, const QByteArray &separator)
{
    QList<QByteArray> words;
    for (const QByteArray &piece : utf8Pieces(text))
        words << "=?UTF-8?B?" + piece.toBase64() + "?=";
    return words.join(separator);
}

bool needsEncoding(const QString &text)
{
    if (text.size() > kPlainHeaderLimit || text.contains(QLatin1String("=?")))
        return true;
    for (QChar c : text)
        if (!isPrintableAscii(c))
            return true;
    return false;
}

// Characters that may stand in a phrase without quotes (RFC 5322 atext and blanks).
bool isAtomText(QChar c)
{
    if (c.isLetterOrNumber() && c.unicode() < 0x80)
        return true;
    return c == QLatin1Char(' ') || QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
}
}

QString FromText(const QString &name, const QString &address)
{
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}

QString RewriteRecipientSeparators(const QString &to)
{
    QString out = to;
    out.replace(QLatin1Char(';'), QLatin1Char(','));
    return out;
}

QStringList RecipientItems(const QString &to)
{
    QStringList items;
    // An empty item (two separators in a row, one at the end) is a slip of the keyboard, not a recipient.
    for (const QString &item : FromCommaText(to))
        if (!item.isEmpty())
            items << item;
    return items;
}

QStringList ValidRecipients(const QStringList &items)
{
    QStringList valid;
    for (const QString &item : items) {
        if (!IsEmailAddress(item))
            return {};
        valid << item;
    }
    return valid;
}

QByteArray EncodeHeaderText(const QString &text)
{
    const QString line = oneLine(text);
    if (!needsEncoding(line))
        return line.toLatin1();
    return encodedWords(line, "\r\n ");
}

QByteArray EncodeMailbox(const QString &name, const QString &address)
{
    const QString phrase = oneLine(name).trimmed();
    const QByteArray angle = " <" + address.toLatin1() + '>';
    if (phrase.isEmpty())
        return address.toLatin1();
    if (!needsEncoding(phrase) && std::all_of(phrase.begin(), phrase.end(), isAtomText))
        return phrase.toLatin1() + angle;
    if (!needsEncoding(phrase)) {
        QString quoted = phrase;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + quoted.toLatin1() + '"' + angle;
    }
    return encodedWords(phrase, "\r\n ") + angle;
}

QByteArray MessageTextBytes(const QString &message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

OutgoingMail BuildMail(const MailDraft &draft, const QStringList &recipients, const QString &messageId,
                       const QDateTime &now)
{
    OutgoingMail mail;
    const QByteArray from = EncodeMailbox(draft.fromName, draft.fromAddress);
    mail.envelopeFrom = draft.fromAddress.toLatin1();
    QList<QByteArray> to;
    for (const QString &item : recipients) {
        mail.envelopeTo << BareAddress(item).toLatin1();
        to << mail.envelopeTo.constLast();
    }
    const QString domain = draft.fromAddress.mid(draft.fromAddress.indexOf(QLatin1Char('@')) + 1);
    mail.headers << "Date: " + now.toString(Qt::RFC2822Date).toLatin1()
                 << "From: " + from
                 << "To: " + to.join(",\r\n ")
                 << "Subject: " + EncodeHeaderText(draft.subject)
                 << "Message-ID: <" + messageId.toLatin1() + '@' + domain.toLatin1() + '>'
                 << "Reply-To: " + from
                 << "Return-Path: <" + mail.envelopeFrom + '>'
                 << "X-Mailer: Hoardly"
                 << "X-Priority: 3 (Normal)";
    mail.text = MessageTextBytes(draft.message);
    const QFileInfo attachment(draft.attachmentPath);
    if (!draft.attachmentPath.isEmpty()) {
        mail.attachmentPath = draft.attachmentPath;
        const QString fileName = oneLine(attachment.fileName());
        mail.attachmentFileName = needsEncoding(fileName) || fileName.contains(QLatin1Char('"'))
                                          || fileName.contains(QLatin1Char('\\'))
                                      ? encodedWords(fileName, " ")
                                      : fileName.toLatin1();
    }
    mail.multipartSubtype = mail.attachmentPath.isEmpty() ? "alternative" : "mixed";
    return mail;
}
