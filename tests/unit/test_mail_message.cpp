// The mail the composer builds: recipients, header encoding, the text part, the checks before sending
// and what the user is told afterwards; the worker-thread job with a scripted sender.
#include "TestState.h"

#include "capture/TextItems.h"
#include "core/settings/SettingsKeys.h"
#include "sharing/mail/MailMessage.h"
#include "sharing/mail/MailSendJob.h"
#include "sharing/mail/SendMail.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Unfolds a header value and decodes its UTF-8 encoded words, as a mail reader would.
QString decodeHeader(const QByteArray &value)
{
    // A folded header line is CR LF followed by a blank. Dropping the CR LF but keeping the blank
    // rejoins the lines.
    QByteArray text = value;
    text.replace("\r\n ", " ");
    // Blanks between two encoded words are not part of the text.
    static const QRegularExpression between(QStringLiteral("\\?=\\s+=\\?"));
    // Joins "?=" and the next "=?", so a run of adjacent encoded words decodes with no blanks
    // between them.
    QString s = QString::fromLatin1(text).replace(between, QStringLiteral("?==?"));
    // Only the UTF-8 base64 form is recognised; anything else stays as literal text.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray out;
    qsizetype at = 0;
    // Text between words is copied as Latin-1 bytes, and each word's payload is base64-decoded
    // into the same byte buffer. UTF-8 is decoded only once at the end, so a character whose bytes
    // were split across two encoded words still comes out whole.
    for (auto it = word.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(at, m.capturedStart() - at).toLatin1();
        out += QByteArray::fromBase64(m.captured(1).toLatin1());
        at = m.capturedEnd();
    }
    out += s.mid(at).toLatin1();
    return QString::fromUtf8(out);
}

// Every line of a header: printable ASCII, and every line after the first a fold (starts with a blank).
void expectSafeHeader(const QByteArray &header)
{
    // Splitting at LF and requiring CR before every split point means lines end in CR LF and no
    // bare LF appears.
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            ASSERT_TRUE(line.endsWith('\r')) << header.constData();
            line.chop(1);
        }
        if (i > 0) {
            EXPECT_TRUE(line.startsWith(' ')) << "a new header line: " << line.constData();
        }
        // 998 is the mail format's line length limit, CR LF excluded.
        EXPECT_LE(line.size(), 998);
        // A byte of 0x80 or above fails one of the two bounds whether char is signed or not, so
        // any non-ASCII byte is rejected.
        for (char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << line.constData();
    }
}

// Returns the value of the first header whose line starts with the name and ": "; for example
// "Subject: x" gives "x". Folds inside the value are kept. When no header matches it returns an
// empty array, which the comparisons then fail on.
QByteArray header(const OutgoingMail &mail, const QByteArray &name)
{
    for (const QByteArray &line : mail.headers)
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
    return QByteArray();
}
}

TEST(MailRecipients, ItemsAndTheirTest)
{
    struct Case
    {
        const char *to;
        QStringList items;
        bool valid;
    };
    // Blanks and commas both separate items, and empty items from a trailing comma are dropped.
    // Surrounding double quotes are removed, but what they enclose stays one item, even with a
    // line break inside.
    const Case cases[] = {
        {"ann@example.org", {"ann@example.org"}, true},
        {"ann@example.org,bob@example.com", {"ann@example.org", "bob@example.com"}, true},
        {"ann@example.org bob@example.com", {"ann@example.org", "bob@example.com"}, true},
        {"ann@example.org, bob@example.com,", {"ann@example.org", "bob@example.com"}, true},
        {"\"<ann@example.org>\"", {"<ann@example.org>"}, true},
        // A display name and a bracketed address split at the blank: the name alone is no address.
        {"Ann <ann@example.org>", {"Ann", "<ann@example.org>"}, false},
        {"ann@example.org,not-an-address", {"ann@example.org", "not-an-address"}, false},
        {"\"ann@example.org\r\nBcc: eve@evil.org\"", {"ann@example.org\r\nBcc: eve@evil.org"}, false},
        {"", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const QStringList items = RecipientItems(QString::fromUtf8(c.to));
        EXPECT_EQ(items, c.items);
        // One bad item makes ValidRecipients return nothing, as the case with one good and one bad
        // address shows.
        EXPECT_EQ(!ValidRecipients(items).isEmpty(), c.valid);
    }
    // Semicolons become commas, and the blank after one stays.
    EXPECT_EQ(RewriteRecipientSeparators(QStringLiteral("a@b.org;c@d.org; e@f.org")),
              QStringLiteral("a@b.org,c@d.org, e@f.org"));
    // Surrounding angle brackets are removed; an unbracketed address is returned unchanged.
    EXPECT_EQ(BareAddress(QStringLiteral("<ann@example.org>")), QStringLiteral("ann@example.org"));
    EXPECT_EQ(BareAddress(QStringLiteral("ann@example.org")), QStringLiteral("ann@example.org"));
}

TEST(MailHeaders, TextIsPlainOrEncodedWordsAndNeverANewLine)
{
    struct Case
    {
        QString text;
        bool plain;
        QString decoded; // what a reader sees
    };
    // The 120 x's alone exceed the 76-character bound, and the trailing ü forces encoding, so the
    // value needs several encoded words on folded lines.
    const QString longText = QString(120, QLatin1Char('x')) + QStringLiteral(" ü");
    const Case cases[] = {
        {QStringLiteral("Quarterly report"), true, QStringLiteral("Quarterly report")},
        {QStringLiteral("Grüße aus Köln"), false, QStringLiteral("Grüße aus Köln")},
        {QStringLiteral("日本語のメール 😀 and more text to need a second word"), false,
         QStringLiteral("日本語のメール 😀 and more text to need a second word")},
        // Something that looks like an encoded word is encoded itself, so it reads as typed.
        {QStringLiteral("=?UTF-8?B?SGk=?="), false, QStringLiteral("=?UTF-8?B?SGk=?=")},
        // Line breaks and other control characters become blanks: no header can start.
        {QStringLiteral("Hi\r\nBcc: eve@evil.org"), true, QStringLiteral("Hi  Bcc: eve@evil.org")},
        {QStringLiteral("Grüße\nBcc: eve@evil.org"), false, QStringLiteral("Grüße Bcc: eve@evil.org")},
        {longText, false, longText},
        {QString(), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray encoded = EncodeHeaderText(c.text);
        // The header name is prefixed so the first line is checked at its real length.
        expectSafeHeader("Subject: " + encoded);
        // "plain" means no encoded word was produced at all.
        EXPECT_EQ(!encoded.contains("=?UTF-8?B?"), c.plain) << encoded.constData();
        EXPECT_EQ(decodeHeader(encoded), c.decoded);
        // Each line of the value must stay within 76 characters, which is tighter than the 998
        // that expectSafeHeader allows.
        for (const QByteArray &line : encoded.split('\n'))
            EXPECT_LE(line.size(), 76);
    }
}

TEST(MailHeaders, Mailboxes)
{
    struct Case
    {
        QString name;
        QByteArray plain; // expected exactly, or empty: encoded words
        QString decoded;
    };
    // A name with a comma and quotes is sent as a quoted string with the inner quotes
    // backslash-escaped. An empty name yields the bare address without brackets.
    const Case cases[] = {
        {QStringLiteral("Sent By Hoardly"), "Sent By Hoardly <me@example.org>", QString()},
        {QString(), "me@example.org", QString()},
        {QStringLiteral("Lee, Ann \"A\""), "\"Lee, Ann \\\"A\\\"\" <me@example.org>", QString()},
        {QStringLiteral("Zoë Ünal"), QByteArray(), QStringLiteral("Zoë Ünal <me@example.org>")},
        {QStringLiteral("Eve\r\nBcc: all@example.org"), QByteArray(), QString()},
        // Only what the user typed: a name that looks like an encoded word is encoded itself.
        {QStringLiteral("=?UTF-8?B?SGk=?="), QByteArray(), QStringLiteral("=?UTF-8?B?SGk=?= <me@example.org>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray box = EncodeMailbox(c.name, QStringLiteral("me@example.org"));
        expectSafeHeader("From: " + box);
        if (!c.plain.isEmpty()) {
            EXPECT_EQ(box, c.plain);
        }
        if (!c.decoded.isEmpty()) {
            EXPECT_EQ(decodeHeader(box), c.decoded);
        }
        // Whatever the name, the address comes last.
        EXPECT_TRUE(box.endsWith("me@example.org") || box.endsWith("<me@example.org>"));
    }
}

TEST(MailText, ByteOrderMarkAndCrLfLines)
{
    // The result starts with the UTF-8 byte order mark, LF becomes CR LF, and a final CR LF is
    // added.
    EXPECT_EQ(MessageTextBytes(QStringLiteral("Hello\nWörld")), QByteArray("\xEF\xBB\xBFHello\r\nW\xC3\xB6rld\r\n"));
    // An existing CR LF is not doubled, and a text that already ends in a line break gets no
    // second one.
    EXPECT_EQ(MessageTextBytes(QStringLiteral("a\r\nb\n")), QByteArray("\xEF\xBB\xBF" "a\r\nb\r\n"));
    // An empty line between two lines survives as an empty CR LF line.
    EXPECT_EQ(MessageTextBytes(QStringLiteral("a\n\nb")), QByteArray("\xEF\xBB\xBF" "a\r\n\r\nb\r\n"));
}

TEST(MailBuild, HeadersEnvelopeAndStructure)
{
    MailDraft draft;
    draft.fromName = QStringLiteral("Zoë");
    draft.fromAddress = QStringLiteral("zoe@example.org");
    draft.subject = QStringLiteral("Grüße");
    draft.message = QStringLiteral("Hi");
    const QStringList to{QStringLiteral("<ann@example.org>"), QStringLiteral("bob@example.com")};
    // A fixed time and id make Date and Message-ID comparable byte for byte.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    const OutgoingMail mail = BuildMail(draft, to, QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), now);

    EXPECT_EQ(mail.envelopeFrom, "zoe@example.org");
    // The bracketed recipient enters the envelope without its brackets.
    EXPECT_EQ(mail.envelopeTo, (QList<QByteArray>{"ann@example.org", "bob@example.com"}));
    EXPECT_EQ(decodeHeader(header(mail, "From")), QStringLiteral("Zoë <zoe@example.org>"));
    // Reply-To repeats From exactly.
    EXPECT_EQ(header(mail, "Reply-To"), header(mail, "From"));
    EXPECT_EQ(decodeHeader(header(mail, "To")), QStringLiteral("ann@example.org, bob@example.com"));
    EXPECT_EQ(decodeHeader(header(mail, "Subject")), QStringLiteral("Grüße"));
    // The given id is wrapped in angle brackets, with "@" and the sender's domain after it.
    EXPECT_EQ(header(mail, "Message-ID"), "<{0F8FAD5B-D9CB-469F-A165-70867728950E}@example.org>");
    EXPECT_EQ(header(mail, "X-Mailer"), "Hoardly");
    EXPECT_EQ(header(mail, "Return-Path"), "<zoe@example.org>");
    // Day, abbreviated month, year, time and numeric zone, with no weekday.
    EXPECT_EQ(header(mail, "Date"), "14 Dec 2026 09:30:00 +0000");
    for (const QByteArray &line : mail.headers)
        expectSafeHeader(line);
    // Without an attachment the body is multipart "alternative"; with one, as below, it is
    // "mixed".
    EXPECT_EQ(mail.multipartSubtype, "alternative");
    EXPECT_TRUE(mail.attachmentPath.isEmpty());

    // Only the base name is used. Its double quotes and non-ASCII letter end up inside encoded
    // words, so no raw quote remains to end a quoted parameter.
    draft.attachmentPath = QStringLiteral("/tmp/some folder/Bericht \"März\".pdf");
    const OutgoingMail withFile = BuildMail(draft, to, QStringLiteral("{x}"), now);
    EXPECT_EQ(withFile.multipartSubtype, "mixed");
    EXPECT_EQ(decodeHeader(withFile.attachmentFileName), QStringLiteral("Bericht \"März\".pdf"));
    EXPECT_FALSE(withFile.attachmentFileName.contains('"'));
    // A path holding CR LF gives a name with neither byte, so no header line can be started.
    draft.attachmentPath = QStringLiteral("/tmp/evil\r\nContent-Type: text/html.txt");
    const OutgoingMail evil = BuildMail(draft, to, QStringLiteral("{x}"), now);
    EXPECT_FALSE(evil.attachmentFileName.contains('\n'));
    EXPECT_FALSE(evil.attachmentFileName.contains('\r'));
    draft.attachmentPath = QStringLiteral("/tmp/report.pdf");
    // A plain ASCII base name is used unchanged.
    EXPECT_EQ(BuildMail(draft, to, QStringLiteral("{x}"), now).attachmentFileName, "report.pdf");
}

class SendMailTest : public ::testing::Test
{
protected:
    // Each test starts from a complete Email section: address, server, port and SSL flag. The
    // login user is taken from the address.
    void SetUp() override
    {
        settings().writeString(QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("me@example.org"));
        settings().writeString(QStringLiteral("Email"), QStringLiteral("Server"), QStringLiteral("smtp.example.org"));
        settings().writeInteger(QStringLiteral("Email"), QStringLiteral("Port"), 465);
        settings().writeBool(QStringLiteral("Email"), QStringLiteral("SSL"), true);
    }
    SettingsStore &settings() { return t.settings(); }
    // Composer input with the given To field, fixed subject and text, and no attachment.
    ComposerFields fields(const QString &to)
    {
        return {to, QStringLiteral("Subject"), QStringLiteral("Text"), QString()};
    }

    TestState t;
};

TEST_F(SendMailTest, ChecksInOrderWithTheirTexts)
{
    struct Case
    {
        ComposerFields fields;
        QString status;
        QString to; // as written back
    };
    // The order of checks: a blank To or a message of only whitespace gives the fill-in text
    // before separators are rewritten, so To stays as typed. Otherwise semicolons are written back
    // as commas before recipients are validated, so ";" returns as "," with the invalid-recipients
    // text.
    const Case cases[] = {
        {{QStringLiteral(" "), QStringLiteral("S"), QStringLiteral("T"), {}},
         QStringLiteral("Please fill all relevant fields before sending"), QStringLiteral(" ")},
        {{QStringLiteral("a@b.org;x"), QStringLiteral("S"), QStringLiteral(" \n "), {}},
         QStringLiteral("Please fill all relevant fields before sending"), QStringLiteral("a@b.org;x")},
        {{QStringLiteral("ann@example.org;Ann"), QStringLiteral("S"), QStringLiteral("T"), {}},
         QStringLiteral("Invalid recipients"), QStringLiteral("ann@example.org,Ann")},
        {{QStringLiteral(";"), QStringLiteral("S"), QStringLiteral("T"), {}}, QStringLiteral("Invalid recipients"),
         QStringLiteral(",")},
    };
    for (const Case &c : cases) {
        t.prompts.statusTexts.clear();
        ComposerFields f = c.fields;
        // Every failing check yields no mail and exactly one status text.
        EXPECT_FALSE(PrepareMail(t.state, f).has_value());
        EXPECT_EQ(t.prompts.statusTexts, QStringList{c.status});
        EXPECT_EQ(f.to, c.to);
    }
}

TEST_F(SendMailTest, PreparedMailCarriesTheSettings)
{
    settings().writeString(QStringLiteral("Email"), QStringLiteral("Name"), QStringLiteral("Me"));
    // The password is read from the secrets store kept for the working folder. It must reach the
    // server settings but no header.
    t.state.secrets.write(t.folders().working, Keys::Pass, QStringLiteral("s3cret"));
    ComposerFields f = fields(QStringLiteral("ann@example.org; bob@example.com"));
    const std::optional<PreparedMail> prepared = PrepareMail(t.state, f);
    ASSERT_TRUE(prepared.has_value());
    // The semicolon is written back as a comma; the blank after it stays.
    EXPECT_EQ(f.to, QStringLiteral("ann@example.org, bob@example.com"));
    EXPECT_EQ(prepared->server.host, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(prepared->server.port, 465);
    EXPECT_TRUE(prepared->server.ssl);
    EXPECT_EQ(prepared->server.user, QStringLiteral("me@example.org"));
    EXPECT_EQ(prepared->server.password, QStringLiteral("s3cret"));
    EXPECT_EQ(prepared->mail.envelopeTo, (QList<QByteArray>{"ann@example.org", "bob@example.com"}));
    EXPECT_EQ(header(prepared->mail, "From"), "Me <me@example.org>");
    // A fresh id each time: 36 upper-case hex digits and dashes in braces, followed by "@" and the
    // address's domain.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<\\{[0-9A-F-]{36}\\}@example.org>$"))
                    .match(QString::fromLatin1(header(prepared->mail, "Message-ID")))
                    .hasMatch());
    for (const QByteArray &line : prepared->mail.headers)
        EXPECT_FALSE(line.contains("s3cret"));
    // A successful preparation shows no status text.
    EXPECT_TRUE(t.prompts.statusTexts.isEmpty());
}

TEST_F(SendMailTest, TheNameDefaultsAndFromFollowsTheSettings)
{
    // Without a Name setting, the From line uses a default display name.
    EXPECT_EQ(ComposerFromText(t.state), QStringLiteral("Sent By Hoardly <me@example.org>"));
    EXPECT_TRUE(EmailSettingsPresent(t.state));
    // A server of blanks only counts as missing.
    settings().writeString(QStringLiteral("Email"), QStringLiteral("Server"), QStringLiteral("  "));
    EXPECT_FALSE(EmailSettingsPresent(t.state));
}

TEST_F(SendMailTest, ABadSenderOrAMissingAttachmentIsReportedNotSent)
{
    // CR LF in the configured address must be reported as an error instead of producing a mail
    // with an extra header line.
    settings().writeString(QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("me@example.org\r\nBcc: x@y.org"));
    ComposerFields f = fields(QStringLiteral("ann@example.org"));
    EXPECT_FALSE(PrepareMail(t.state, f).has_value());
    // messages is not cleared between the steps, so the count grows from 1 to 2.
    ASSERT_EQ(t.prompts.messages.size(), 1);
    EXPECT_TRUE(t.prompts.messages[0].startsWith(QStringLiteral("Error: ")));

    settings().writeString(QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("me@example.org"));
    // A path that was never written is reported as unreadable and nothing is prepared.
    f.attachmentPath = t.folders().temp + QStringLiteral("gone.pdf");
    EXPECT_FALSE(PrepareMail(t.state, f).has_value());
    ASSERT_EQ(t.prompts.messages.size(), 2);
    EXPECT_TRUE(t.prompts.messages[1].contains(QStringLiteral("The attachment cannot be read")));

    // Once the file exists, the same fields prepare a mixed mail named after the file.
    f.attachmentPath = t.writeFile(t.folders().temp + QStringLiteral("here.pdf"), "%PDF");
    const auto prepared = PrepareMail(t.state, f);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->mail.multipartSubtype, "mixed");
    EXPECT_EQ(prepared->mail.attachmentFileName, "here.pdf");
}

TEST_F(SendMailTest, OutcomesAreShownWithTheirTexts)
{
    using O = SendResult::Outcome;
    struct Case
    {
        SendResult result;
        QString status;  // the last status text
        QString message; // empty: none
    };
    // Sent, LoginFailed and UntrustedCertificate produce a status text and no message, and the
    // server's reply is not shown. Refused and Failed show the reply after "Error: " as a message.
    const Case cases[] = {
        {{O::Sent, QStringLiteral("250 OK")}, QStringLiteral("Email was sent successfully"), {}},
        {{O::LoginFailed, QStringLiteral("535 nope")}, QStringLiteral("Could not login to mail server"), {}},
        {{O::UntrustedCertificate, {}},
         QStringLiteral("Could not login to mail server: the server's certificate is not trusted"), {}},
        {{O::Refused, QStringLiteral("550 5.1.1 <b@x.org>: Recipient address rejected")}, QString(),
         QStringLiteral("Error: 550 5.1.1 <b@x.org>: Recipient address rejected")},
        {{O::Failed, QStringLiteral("Connection died")}, QString(), QStringLiteral("Error: Connection died")},
    };
    for (const Case &c : cases) {
        t.prompts.statusTexts.clear();
        t.prompts.messages.clear();
        ReportSendResult(t.state, c.result);
        // value() gives an empty string for index -1, so the empty expectation holds when no
        // status text was shown at all.
        EXPECT_EQ(t.prompts.statusTexts.value(t.prompts.statusTexts.size() - 1), c.status);
        EXPECT_EQ(t.prompts.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

namespace {
// Answers after the test lets it, or when cancelled.
class ScriptedSender final : public IMailSender
{
public:
    std::atomic_bool release{false};
    std::atomic_bool sawCancel{false};
    // Id of the thread that ran send. It stays default-constructed until send starts, which the
    // cancel test waits on.
    std::atomic<std::thread::id> thread;
    SendResult send(const SmtpServer &, const OutgoingMail &, const std::atomic_bool &cancel) override
    {
        thread = std::this_thread::get_id();
        while (!release && !cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Records whether the return came from cancel rather than release.
        sawCancel = cancel.load();
        return {cancel ? SendResult::Outcome::Cancelled : SendResult::Outcome::Sent, QStringLiteral("250 OK")};
    }
};
}

TEST(MailSendJob, RunsOffTheGuiThreadAndReportsOnIt)
{
    auto sender = std::make_shared<ScriptedSender>();
    MailSendJob job(sender, SmtpServer{}, OutgoingMail{});
    std::thread::id reportedOn;
    SendResult got;
    QObject::connect(&job, &MailSendJob::finished, [&](const SendResult &r) {
        reportedOn = std::this_thread::get_id();
        got = r;
    });
    // wait() runs the event loop, which delivers a signal queued from the worker thread.
    QSignalSpy finished(&job, &MailSendJob::finished);
    job.start();
    // Still running here, because send blocks until release is set.
    EXPECT_TRUE(job.running());
    sender->release = true;
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(got.outcome, SendResult::Outcome::Sent);
    // The handler ran on the test thread, while send ran on a different one.
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
    EXPECT_NE(sender->thread.load(), std::this_thread::get_id());
    EXPECT_FALSE(job.running());
}

TEST(MailSendJob, DestroyedWhileSendingCancels)
{
    auto sender = std::make_shared<ScriptedSender>();
    {
        MailSendJob job(sender, SmtpServer{}, OutgoingMail{});
        job.start();
        // Waits until send has begun, so the job is destroyed in the middle of a send rather than
        // before its worker started.
        while (sender->thread.load() == std::thread::id())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // sawCancel being set when this line runs means destroying the job signalled cancel and waited
    // for send to return.
    EXPECT_TRUE(sender->sawCancel);
}
