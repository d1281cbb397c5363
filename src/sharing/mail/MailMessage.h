#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One mail as the composer hands it to the sender: the envelope, the top-level header lines (already
// encoded: printable ASCII, folded only with CR LF + blank) and the parts. The sender builds the MIME
// body from the parts: a multipart of multipartSubtype holding the text part and, with one, the
// attachment.
struct OutgoingMail
{
    QByteArray envelopeFrom;          // bare address for MAIL FROM
    QList<QByteArray> envelopeTo;     // bare addresses for RCPT TO, in order
    QList<QByteArray> headers;        // "Name: value" lines
    QByteArray multipartSubtype;      // "mixed" with an attachment, else "alternative"
    QByteArray text;                  // the text part's content: UTF-8 with a byte-order mark, CR LF lines
    QString attachmentPath;           // empty: no attachment
    QByteArray attachmentFileName;    // the name in the part's header, encoded like a header text
};

// What the user typed into the composer, and the sender taken from the settings.
struct MailDraft
{
    QString fromName;    // "Name"
    QString fromAddress; // "Email"
    QString to;
    QString subject;
    QString message;
    QString attachmentPath;
};

// The composer's "From:" text: name + " <" + address + ">".
QString FromText(const QString &name, const QString &address);

// The recipients text with every ";" made a ",".
QString RewriteRecipientSeparators(const QString &to);
// The recipient items: the text split at commas and blanks, double quotes grouping an item and removed.
QStringList RecipientItems(const QString &to);
// The items when every one is an e-mail address (tested in order, up to the first that is not); empty
// when one is not or there is none.
QStringList ValidRecipients(const QStringList &items);

// A header text as it goes out: printable ASCII stays as it is; anything else (letters beyond ASCII,
// control characters such as CR and LF, very long texts) becomes UTF-8 encoded words, folded so that no
// line grows too long. The result never holds a CR or LF other than a fold (CR LF + blank).
QByteArray EncodeHeaderText(const QString &text);
// A mailbox "name <address>" with the name as a phrase: plain when it is safe as an atom sequence,
// otherwise as encoded words. An empty name gives the bare address. The address must be bare.
QByteArray EncodeMailbox(const QString &name, const QString &address);
// The message text as the text part holds it: byte-order mark, then the lines each ended by CR LF, UTF-8.
QByteArray MessageTextBytes(const QString &message);

// Builds the mail from a draft whose fields were checked (recipients valid, sender a bare address).
// messageId is the GUID in its registry form ("{...}"); now the Date header's time.
OutgoingMail BuildMail(const MailDraft &draft, const QStringList &recipients, const QString &messageId,
                       const QDateTime &now);
