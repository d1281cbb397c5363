// Sending through a real SMTP server (aiosmtpd) that the test starts on 127.0.0.1: plain, STARTTLS and TLS
// on connect, AUTH, refusals, a dropped connection, a silent server, and a certificate that does not
// verify. The server parses every message it receives with Python's email package; the test compares it
// part by part with what was sent.
#include "sharing/mail/CurlMailSender.h"
#include "sharing/mail/MailMessage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Credentials the test server is started with; a login with any other password is refused.
const QString kUser = QStringLiteral("me@example.org");
const QString kPassword = QStringLiteral("pa55-w0rd");

// Falls back to python3 from the search path when the system path does not exist.
QString python()
{
    // The distribution's interpreter: it is the one with the aiosmtpd package.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

QString serverScript()
{
    // The macro is a string literal joined with the path at compile time.
    return QStringLiteral(HOARDLY_TESTS_DIR "/support/mail_server.py");
}

// The mail server process with its recordings.
class MailServer
{
public:
    // Starts the script with the given arguments plus "--out", pointing at "<folder>/server",
    // where it writes its command log and the messages it parsed.
    MailServer(const QString &folder, QStringList args) : m_out(folder + QStringLiteral("/server"))
    {
        args << QStringLiteral("--out") << m_out;
        m_process.setProgram(python());
        m_process.setArguments(QStringList{serverScript()} + args);
        // Separate channels keep stdout for the PORT line and leave stderr for the errors
        // startServer reports.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        // Waits up to 15 s, reading stdout every 200 ms, for output starting with "PORT " and a
        // number; "PORT 40123" gives 40123. Only a read that begins with that prefix is
        // recognised. It stops early when the process has exited, and m_port then stays 0.
        while (timer.elapsed() < 15000 && m_port == 0) {
            m_process.waitForReadyRead(200);
            const QByteArray line = m_process.readAllStandardOutput();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).trimmed().toInt();
            if (m_process.state() == QProcess::NotRunning)
                break;
        }
    }
    ~MailServer()
    {
        // Killing also ends a server started with --hang, which would not stop by itself.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // The commands it saw: "AUTH ok", "MAIL <from>", "RCPT <to>", "DATA".
    QStringList commands() const
    {
        QStringList out;
        QFile file(m_out + QStringLiteral("/log.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject e = QJsonDocument::fromJson(line).object();
            const QString cmd = e.value(QStringLiteral("cmd")).toString();
            // AUTH entries map to "AUTH ok" or "AUTH refused" by their "ok" field. DATA carries no
            // argument; any other command gets its "arg" appended.
            if (cmd == QLatin1String("AUTH"))
                out << (e.value(QStringLiteral("ok")).toBool() ? QStringLiteral("AUTH ok") : QStringLiteral("AUTH refused"));
            else if (cmd == QLatin1String("DATA"))
                out << cmd;
            else
                out << cmd + QLatin1Char(' ') + e.value(QStringLiteral("arg")).toString();
        }
        return out;
    }
    // The n-th message the server received and parsed, counting from 1; an empty object when the
    // file does not exist.
    QJsonObject message(int n = 1) const
    {
        QFile file(m_out + QStringLiteral("/message-%1.json").arg(n));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private:
    QString m_out;
    QProcess m_process;
    int m_port = 0;
};

class MailSessionTest : public ::testing::Test
{
protected:
    // Runs once per suite. It creates a self-signed RSA certificate with an unencrypted key, valid
    // for one day, that names both localhost and the loopback IP, so a client connecting by IP can
    // verify the name once it trusts the file.
    static void SetUpTestSuite()
    {
        s_certs = std::make_unique<QTemporaryDir>();
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                       s_certs->filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       s_certs->filePath(QStringLiteral("cert.pem"))});
        // Waits up to 60 s; the exit status is not checked.
        openssl.waitForFinished(60000);
    }
    static void TearDownTestSuite() { s_certs.reset(); }

    static QString cert() { return s_certs->filePath(QStringLiteral("cert.pem")); }
    static QString key() { return s_certs->filePath(QStringLiteral("key.pem")); }

    // Each server gets the suite's certificate and the accepted credentials, and extra adds the
    // mode's flags. A port of 0 is reported with the server's stderr, but the server is still
    // returned.
    std::unique_ptr<MailServer> startServer(const QString &mode, QStringList extra = {})
    {
        QStringList args{QStringLiteral("--mode"), mode, QStringLiteral("--cert"), cert(), QStringLiteral("--key"), key(),
                         QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword};
        auto server = std::make_unique<MailServer>(m_dir.path(), args + extra);
        EXPECT_GT(server->port(), 0) << server->errors().toStdString();
        return server;
    }

    // Account for the local server as kUser, with 10-second connect and idle timeouts that some
    // tests change.
    SmtpServer account(int port, bool ssl, const QString &password = kPassword)
    {
        SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.ssl = ssl;
        s.user = kUser;
        s.password = password;
        s.connectTimeoutSeconds = 10;
        s.idleTimeoutSeconds = 10;
        return s;
    }

    // The content exercises the encoders: a non-ASCII display name, a subject with an emoji long
    // enough for several encoded words, and text with "=" and a long line for quoted-printable.
    // The fixed id and time keep the headers comparable.
    OutgoingMail mail(const QStringList &to, const QString &attachment = QString())
    {
        MailDraft draft;
        draft.fromName = QStringLiteral("Zoë Ünal");
        draft.fromAddress = kUser;
        draft.subject = QStringLiteral("Grüße aus Köln 😀 – a subject long enough to need more than one encoded word");
        draft.message = QStringLiteral("Hello,\nthe report is attached.\n\nZoë = ünal, a line that is long enough to be "
                                       "broken by the quoted-printable encoder into more lines.");
        draft.attachmentPath = attachment;
        return BuildMail(draft, to, QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"),
                         QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC));
    }

    // Writes into the test's own temporary folder and returns the full path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A cancel flag nothing sets, for sends that must run to the end.
    static std::atomic_bool s_never;
    static std::unique_ptr<QTemporaryDir> s_certs;
    QTemporaryDir m_dir;
};
std::atomic_bool MailSessionTest::s_never{false};
std::unique_ptr<QTemporaryDir> MailSessionTest::s_certs;

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Deterministic bytes covering every value, including 0, CR and LF. The i/256 term shifts the
// pattern in each block of 256, so blocks differ; for example i = 300 gives (2100 + 1) & 0xFF =
// 53.
QByteArray binaryBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}
}

TEST_F(MailSessionTest, PlainSessionDeliversTheMessagePartByPart)
{
    auto server = startServer(QStringLiteral("plain"));
    // The tail holds the SMTP end-of-data line and a header-like line. After encoding they must
    // arrive as attachment data only.
    const QByteArray bytes = binaryBytes(70000) + "\r\n.\r\n" + QByteArray("\r\nFrom: x\r\n");
    const QString attachment = writeFile(QStringLiteral("Bericht März.bin"), bytes);
    const SendResult result = CurlMailSender().send(account(server->port(), false),
                                                    mail({QStringLiteral("ann@example.org"), QStringLiteral("<bob@example.com>")}, attachment),
                                                    s_never);
    // The outcome is cast to int so gtest can print it, and the server's reply is shown on
    // failure.
    ASSERT_EQ(int(result.outcome), int(SendResult::Outcome::Sent)) << result.reply.toStdString();
    // AUTH comes first and the envelope sender is the account. Each recipient follows in the order
    // given, without brackets, and DATA comes last.
    EXPECT_EQ(server->commands(), (QStringList{QStringLiteral("AUTH ok"), QStringLiteral("MAIL ") + kUser,
                                               QStringLiteral("RCPT ann@example.org"), QStringLiteral("RCPT bob@example.com"),
                                               QStringLiteral("DATA")}));
    const QJsonObject m = server->message();
    EXPECT_EQ(str(m, "content_type"), QStringLiteral("multipart/mixed"));
    const QJsonObject headers = m.value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(str(headers, "Subject"), QStringLiteral("Grüße aus Köln 😀 – a subject long enough to need more than one encoded word"));
    EXPECT_EQ(str(headers, "From"), QStringLiteral("Zoë Ünal <me@example.org>"));
    EXPECT_EQ(str(headers, "Reply-To"), QStringLiteral("Zoë Ünal <me@example.org>"));
    EXPECT_EQ(str(headers, "To"), QStringLiteral("ann@example.org, bob@example.com"));
    EXPECT_EQ(str(headers, "X-Mailer"), QStringLiteral("Hoardly"));
    EXPECT_EQ(str(headers, "Message-ID"), QStringLiteral("<{0F8FAD5B-D9CB-469F-A165-70867728950E}@example.org>"));
    EXPECT_FALSE(str(headers, "Date").isEmpty());
    // The attachment's bytes holding a mail's end marker and a header line changed nothing.
    EXPECT_EQ(m.value(QStringLiteral("header_names")).toArray().count(), headers.count());

    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    // The text part first, then the attachment.
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(str(text, "content_type"), QStringLiteral("text/plain"));
    EXPECT_EQ(str(text, "charset"), QStringLiteral("utf-8"));
    EXPECT_EQ(str(text, "cte"), QStringLiteral("quoted-printable"));
    EXPECT_EQ(str(text, "disposition"), QStringLiteral("inline"));
    EXPECT_EQ(str(text, "description"), QStringLiteral("plain text"));
    // After quoted-printable decoding the text starts with U+FEFF, the byte order mark, and keeps
    // CR LF line ends.
    EXPECT_EQ(str(text, "text"), QString(QChar(0xFEFF)) + QStringLiteral("Hello,\r\nthe report is attached.\r\n\r\nZoë = ünal, a line that is long "
                                                      "enough to be broken by the quoted-printable encoder into more lines.\r\n"));
    const QJsonObject file = parts[1].toObject();
    EXPECT_EQ(str(file, "disposition"), QStringLiteral("attachment"));
    EXPECT_EQ(str(file, "cte"), QStringLiteral("base64"));
    EXPECT_EQ(str(file, "filename"), QStringLiteral("Bericht März.bin"));
    // Size and SHA-256 together show the attachment arrived unchanged.
    EXPECT_EQ(file.value(QStringLiteral("size")).toInt(), bytes.size());
    EXPECT_EQ(str(file, "sha256"), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

TEST_F(MailSessionTest, StartTlsWithoutAttachmentIsAlternativeWithOneTextPart)
{
    auto server = startServer(QStringLiteral("starttls"));
    // Passing the certificate file makes the sender trust the self-signed certificate. With ssl on
    // against a STARTTLS server, the plain connection is upgraded before AUTH.
    const SendResult result = CurlMailSender(cert()).send(account(server->port(), true), mail({QStringLiteral("ann@example.org")}), s_never);
    ASSERT_EQ(int(result.outcome), int(SendResult::Outcome::Sent)) << result.reply.toStdString();
    EXPECT_EQ(server->commands().value(0), QStringLiteral("AUTH ok"));
    const QJsonObject m = server->message();
    // Without an attachment the message is multipart/alternative with one text part.
    EXPECT_EQ(str(m, "content_type"), QStringLiteral("multipart/alternative"));
    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(str(parts[0].toObject(), "content_type"), QStringLiteral("text/plain"));
}

TEST_F(MailSessionTest, TlsOnConnect)
{
    auto server = startServer(QStringLiteral("tls"));
    // Same account, but TLS starts with the first byte on the connection.
    const SendResult result = CurlMailSender(cert()).send(account(server->port(), true), mail({QStringLiteral("ann@example.org")}), s_never);
    ASSERT_EQ(int(result.outcome), int(SendResult::Outcome::Sent)) << result.reply.toStdString();
    EXPECT_EQ(server->commands().value(0), QStringLiteral("AUTH ok"));
}

TEST_F(MailSessionTest, AnUntrustedCertificateIsRefusedBeforeTheLogin)
{
    for (const char *mode : {"tls", "starttls"}) {
        SCOPED_TRACE(mode);
        auto server = startServer(QString::fromLatin1(mode));
        // The system's authorities do not know the test's certificate.
        const SendResult result = CurlMailSender().send(account(server->port(), true), mail({QStringLiteral("ann@example.org")}), s_never);
        // An empty command log shows the connection ended before AUTH, so no credentials were
        // sent.
        EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::UntrustedCertificate)) << result.reply.toStdString();
        EXPECT_TRUE(server->commands().isEmpty());
    }
}

TEST_F(MailSessionTest, AWrongPasswordIsALoginFailure)
{
    auto server = startServer(QStringLiteral("starttls"));
    // Any password other than kPassword makes the server refuse AUTH.
    const SendResult result = CurlMailSender(cert()).send(account(server->port(), true, QStringLiteral("wrong-secret")),
                                                          mail({QStringLiteral("ann@example.org")}), s_never);
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::LoginFailed));
    // The reported reply does not echo the password.
    EXPECT_FALSE(result.reply.contains(QStringLiteral("wrong-secret")));
    EXPECT_EQ(server->commands(), QStringList{QStringLiteral("AUTH refused")});
}

TEST_F(MailSessionTest, TheFirstRefusedRecipientEndsTheSessionBeforeData)
{
    QStringList to;
    for (int i = 1; i <= 50; ++i)
        to << QStringLiteral("r%1@example.org").arg(i);
    // The server refuses only the thirtieth of the fifty recipients.
    auto server = startServer(QStringLiteral("plain"), {QStringLiteral("--refuse"), QStringLiteral("r30@example.org")});
    const SendResult result = CurlMailSender().send(account(server->port(), false), mail(to), s_never);
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::Refused));
    EXPECT_EQ(result.reply, QStringLiteral("550 5.1.1 <r30@example.org>: Recipient address rejected"));
    const QStringList commands = server->commands();
    // AUTH, MAIL and 30 RCPT make 32 commands: recipients 31 to 50 are never offered and no DATA
    // follows.
    ASSERT_EQ(commands.size(), 1 + 1 + 30);
    EXPECT_EQ(commands.constLast(), QStringLiteral("RCPT r30@example.org"));
    EXPECT_FALSE(commands.contains(QStringLiteral("DATA")));
}

TEST_F(MailSessionTest, AMessageTooLargeForTheServerIsRefusedWithItsReply)
{
    // 50000 bytes in base64 exceed 66000 bytes, more than three times the server's 20000-byte
    // limit.
    auto server = startServer(QStringLiteral("plain"), {QStringLiteral("--size-limit"), QStringLiteral("20000")});
    const QString attachment = writeFile(QStringLiteral("big.bin"), binaryBytes(50000));
    const SendResult result = CurlMailSender().send(account(server->port(), false),
                                                    mail({QStringLiteral("ann@example.org")}, attachment), s_never);
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::Refused));
    // The server's 552 reply is passed through, and DATA is never logged.
    EXPECT_TRUE(result.reply.startsWith(QStringLiteral("552"))) << result.reply.toStdString();
    EXPECT_FALSE(server->commands().contains(QStringLiteral("DATA")));
}

TEST_F(MailSessionTest, AConnectionCutAfterTheDataIsNoSuccess)
{
    // The server drops the connection after receiving the data.
    auto server = startServer(QStringLiteral("plain"), {QStringLiteral("--drop-after-data")});
    const SendResult result = CurlMailSender().send(account(server->port(), false), mail({QStringLiteral("ann@example.org")}), s_never);
    // Any outcome but Sent or LoginFailed is accepted, provided some reply text describes it.
    EXPECT_NE(int(result.outcome), int(SendResult::Outcome::Sent));
    EXPECT_NE(int(result.outcome), int(SendResult::Outcome::LoginFailed));
    EXPECT_FALSE(result.reply.isEmpty());
}

TEST_F(MailSessionTest, ASilentServerTimesOutAndASendCanBeCancelled)
{
    auto server = startServer(QStringLiteral("plain"), {QStringLiteral("--hang")});
    SmtpServer silent = account(server->port(), false);
    // With a 2-second idle timeout, the silent server ends the send as LoginFailed well within 10
    // s.
    silent.idleTimeoutSeconds = 2;
    QElapsedTimer timer;
    timer.start();
    SendResult result = CurlMailSender().send(silent, mail({QStringLiteral("ann@example.org")}), s_never);
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::LoginFailed));
    EXPECT_LT(timer.elapsed(), 10000);

    // With a 60-second idle timeout, only the cancel flag, set from another thread after 300 ms,
    // can end this send within 5 s.
    silent.idleTimeoutSeconds = 60;
    std::atomic_bool cancel{false};
    QThread *canceller = QThread::create([&cancel] {
        QThread::msleep(300);
        cancel = true;
    });
    canceller->start();
    timer.restart();
    result = CurlMailSender().send(silent, mail({QStringLiteral("ann@example.org")}), cancel);
    // The canceller is joined before it is deleted.
    canceller->wait();
    delete canceller;
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::Cancelled));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(MailSessionTest, A25MegabyteAttachmentArrivesByteForByte)
{
    auto server = startServer(QStringLiteral("plain"));
    // 25 × 1024 × 1024 = 26 214 400 bytes.
    const QByteArray bytes = binaryBytes(25 * 1024 * 1024);
    const QString attachment = writeFile(QStringLiteral("large.bin"), bytes);
    // The server parses the whole message before it answers.
    SmtpServer patient = account(server->port(), false);
    patient.idleTimeoutSeconds = 120;
    const SendResult result = CurlMailSender().send(patient, mail({QStringLiteral("ann@example.org")}, attachment), s_never);
    ASSERT_EQ(int(result.outcome), int(SendResult::Outcome::Sent)) << result.reply.toStdString();
    // parts[1] is the attachment, after the text part.
    const QJsonObject file = server->message().value(QStringLiteral("parts")).toArray()[1].toObject();
    EXPECT_EQ(file.value(QStringLiteral("size")).toInt(), bytes.size());
    EXPECT_EQ(str(file, "sha256"), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

TEST_F(MailSessionTest, AnAttachmentThatCannotBeReadIsReported)
{
    auto server = startServer(QStringLiteral("plain"));
    const SendResult result = CurlMailSender().send(account(server->port(), false),
                                                    mail({QStringLiteral("ann@example.org")}, m_dir.filePath(QStringLiteral("gone.bin"))),
                                                    s_never);
    // The unreadable file is reported before any command reaches the server, not even AUTH.
    EXPECT_EQ(int(result.outcome), int(SendResult::Outcome::AttachmentUnreadable));
    EXPECT_TRUE(server->commands().isEmpty());
}

// With "SSL" off a password is still never sent in the clear over the network: STARTTLS is required then,
// unless the server is on this machine or no login is made.
TEST(MailLoginEncryption, APasswordLeavesTheMachineOnlyEncrypted)
{
    struct Case
    {
        const char *host;
        const char *user;
        bool needsTls;
    };
    // Remote host names and IPv4 or IPv6 addresses with a user need TLS, and an empty user means
    // no login. The whole 127 range, the IPv6 loopback, "localhost" in any letter case and names
    // ending in ".localhost" need no TLS. A name that merely begins with "localhost." does.
    const Case cases[] = {
        {"mail.example.org", "me@example.org", true},
        {"192.0.2.7", "me", true},
        {"2001:db8::1", "me", true},
        {"mail.example.org", "", false},
        {"127.0.0.1", "me", false},
        {"127.8.9.10", "me", false},
        {"::1", "me", false},
        {"localhost", "me", false},
        {"LocalHost", "me", false},
        {"relay.localhost", "me", false},
        {"localhost.example.org", "me", true},
    };
    for (const Case &c : cases) {
        SmtpServer server;
        server.host = QString::fromLatin1(c.host);
        server.user = QString::fromLatin1(c.user);
        // loginNeedsTls is static and is given only host and user here.
        EXPECT_EQ(CurlMailSender::loginNeedsTls(server), c.needsTls) << c.host << " / " << c.user;
    }
}
