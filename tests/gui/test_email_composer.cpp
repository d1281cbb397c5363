// The e-mail composer of the preview: its fields, the "Email settings are missing" link, and Send with a
// scripted sender (the SMTP session itself is tested against a real server in test_mail_smtp_session).
#include "TestState.h"

#include "sharing/mail/MailMessage.h"
#include "sharing/mail/MailSender.h"
#include "settings/SettingsDialog.h"
#include "sharing/view/EmailComposer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {
// Records what it was asked to send and answers when the test releases it.
class FakeSender final : public IMailSender
{
public:
    // Starts true, so sends return at once. A test sets it false to hold send() in its wait loop
    // while the GUI thread goes on, which shows the send runs on another thread. The loop also
    // ends when the cancel flag is set.
    std::atomic_bool release{true};
    // The result every send returns. A test replaces it before sending to script a refusal.
    SendResult answer{SendResult::Outcome::Sent, QStringLiteral("250 OK")};
    // Guards sent and servers, which send() appends to from the sending thread.
    std::mutex lock;
    QList<OutgoingMail> sent;
    QList<SmtpServer> servers;

    SendResult send(const SmtpServer &server, const OutgoingMail &mail, const std::atomic_bool &cancel) override
    {
        // Polls every 5 ms until released or cancelled. A cancelled send is still recorded below
        // and returns the scripted answer.
        while (!release && !cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard guard(lock);
        sent << mail;
        servers << server;
        return answer;
    }
};

class EmailComposerTest : public ::testing::Test
{
protected:
    void writeSettings()
    {
        t.settings().writeString(QStringLiteral("Email"), QStringLiteral("Name"), QStringLiteral("Me"));
        t.settings().writeString(QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("me@example.org"));
        t.settings().writeString(QStringLiteral("Email"), QStringLiteral("Server"), QStringLiteral("smtp.example.org"));
    }
    // enabled is passed straight to the composer as its starting state; false starts it with the
    // missing-settings link shown. The composer is shown so that isVisible checks on its children
    // are meaningful.
    std::unique_ptr<EmailComposer> make(bool enabled, const QString &to = QStringLiteral("ann@example.org"))
    {
        // The composer gets owner as its parent and a share of the fake sender. The fixture's own
        // reference keeps the fake alive after a composer is destroyed.
        auto composer = std::make_unique<EmailComposer>(t.state, to, enabled, sender, &owner);
        composer->resize(500, 400);
        composer->show();
        return composer;
    }
    template <typename W>
    static W *child(EmailComposer &composer, const char *name)
    {
        W *w = composer.findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Fills To, Subject and Message, the fields the composer is expected to require before it
    // sends.
    void fill(EmailComposer &composer, const QString &to)
    {
        child<QLineEdit>(composer, "m_toEdit")->setText(to);
        child<QLineEdit>(composer, "m_subjectEdit")->setText(QStringLiteral("Hello"));
        child<QPlainTextEdit>(composer, "m_messageEdit")->setPlainText(QStringLiteral("Text"));
    }

    TestState t;
    QObject owner;
    std::shared_ptr<FakeSender> sender = std::make_shared<FakeSender>();
};
}

TEST_F(EmailComposerTest, FieldsLabelsAndState)
{
    writeSettings();
    auto composer = make(true);
    EXPECT_EQ(child<QLineEdit>(*composer, "m_fromEdit")->text(), QStringLiteral("Me <me@example.org>"));
    EXPECT_TRUE(child<QLineEdit>(*composer, "m_fromEdit")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(*composer, "m_toEdit")->text(), QStringLiteral("ann@example.org"));
    EXPECT_TRUE(child<QLineEdit>(*composer, "m_attachmentEdit")->isReadOnly());
    EXPECT_EQ(composer->focusProxy(), child<QLineEdit>(*composer, "m_subjectEdit"));
    QStringList labels;
    for (QLabel *label : composer->findChildren<QLabel *>())
        if (label->objectName().isEmpty())
            labels << label->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("From:"), QStringLiteral("To:"), QStringLiteral("Subject:"),
                                   QStringLiteral("Attach:"), QStringLiteral("Message:")}));
    EXPECT_EQ(child<QPushButton>(*composer, "m_sendButton")->text(), QStringLiteral("Send"));
    EXPECT_TRUE(child<QPushButton>(*composer, "m_sendButton")->isEnabled());
    EXPECT_FALSE(child<QLabel>(*composer, "m_noEmailLabel")->isVisible());
}

TEST_F(EmailComposerTest, MissingSettingsLinkOpensTheSettingsAndFollowsThem)
{
    auto composer = make(false);
    auto *send = child<QPushButton>(*composer, "m_sendButton");
    auto *link = child<QLabel>(*composer, "m_noEmailLabel");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->text().contains(QStringLiteral("Email settings are missing")));

    int opened = 0;
    // Stands in for the settings dialog by writing complete settings. After the link fires, the
    // composer is expected to re-read them, enable Send, hide the link and update From.
    composer->openEmailSettings = [&] {
        ++opened;
        writeSettings();
    };
    emit link->linkActivated(QStringLiteral("settings"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(child<QLineEdit>(*composer, "m_fromEdit")->text(), QStringLiteral("Me <me@example.org>"));

    // Settings that are cleared again disable Send again.
    composer->openEmailSettings = [&] {
        // A server value of a single blank is expected to count as missing.
        t.settings().writeString(QStringLiteral("Email"), QStringLiteral("Server"), QStringLiteral(" "));
    };
    emit link->linkActivated(QStringLiteral("settings"));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(link->isVisible());
}

TEST_F(EmailComposerTest, TheSettingsMayFreeTheComposerMeanwhile)
{
    // The unique_ptr gives up ownership because the hook deletes the composer from inside
    // settingsLinkClicked. QPointer then shows it was destroyed, and the composer must not use
    // itself once the hook returns.
    EmailComposer *composer = make(false).release();
    QPointer<EmailComposer> watch(composer);
    composer->openEmailSettings = [&] { delete composer; };
    composer->settingsLinkClicked();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(EmailComposerTest, AttachmentChooser)
{
    writeSettings();
    auto composer = make(true);
    // The first answer is empty, as from a cancelled chooser, and is expected to leave the
    // attachment field empty.
    QStringList answers{QString(), QStringLiteral("/tmp/report.pdf")};
    composer->chooseAttachment = [&] { return answers.takeFirst(); };
    auto *button = child<QToolButton>(*composer, "m_attachmentButton");
    button->click();
    EXPECT_TRUE(child<QLineEdit>(*composer, "m_attachmentEdit")->text().isEmpty());
    button->click();
    EXPECT_EQ(child<QLineEdit>(*composer, "m_attachmentEdit")->text(), QStringLiteral("/tmp/report.pdf"));
}

TEST_F(EmailComposerTest, SendRunsInTheBackgroundWithSendDisabled)
{
    writeSettings();
    auto composer = make(true);
    auto *send = child<QPushButton>(*composer, "m_sendButton");
    // Recipients are separated by a semicolon. The composer is expected to rewrite them with a
    // comma in the field and to send two envelope addresses.
    fill(*composer, QStringLiteral("ann@example.org;bob@example.com"));
    // Holds the fake sender so the state during sending can be checked: the status text shown,
    // Send disabled and sending() true.
    sender->release = false;
    send->click();
    EXPECT_EQ(child<QLineEdit>(*composer, "m_toEdit")->text(), QStringLiteral("ann@example.org,bob@example.com"));
    EXPECT_EQ(t.prompts.statusTexts.value(0), QStringLiteral("Sending email..."));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(composer->sending());
    sender->release = true;
    // qWaitFor keeps processing events for up to five seconds, which the composer needs to learn
    // that the send has finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !composer->sending(); }, 5000));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(t.prompts.statusTexts.constLast(), QStringLiteral("Email was sent successfully"));
    ASSERT_EQ(sender->sent.size(), 1);
    EXPECT_EQ(sender->sent[0].envelopeTo, (QList<QByteArray>{"ann@example.org", "bob@example.com"}));
    EXPECT_EQ(sender->servers[0].host, QStringLiteral("smtp.example.org"));
    // The fields stay, so the same mail can go again.
    EXPECT_EQ(child<QLineEdit>(*composer, "m_subjectEdit")->text(), QStringLiteral("Hello"));
}

TEST_F(EmailComposerTest, FieldChecksStopBeforeSending)
{
    writeSettings();
    // The To value carries a display name. With Message still empty, the first press stops at the
    // fill-all-fields check. After Message is filled, the second press stops at the recipient
    // check, so nothing reaches the sender.
    auto composer = make(true, QStringLiteral("Ann <ann@example.org>"));
    child<QLineEdit>(*composer, "m_subjectEdit")->setText(QStringLiteral("Hello"));
    child<QPushButton>(*composer, "m_sendButton")->click();
    EXPECT_EQ(t.prompts.statusTexts, QStringList{QStringLiteral("Please fill all relevant fields before sending")});
    child<QPlainTextEdit>(*composer, "m_messageEdit")->setPlainText(QStringLiteral("Text"));
    child<QPushButton>(*composer, "m_sendButton")->click();
    EXPECT_EQ(t.prompts.statusTexts.constLast(), QStringLiteral("Invalid recipients"));
    EXPECT_FALSE(composer->sending());
    EXPECT_TRUE(sender->sent.isEmpty());
}

TEST_F(EmailComposerTest, AResultArrivingAfterTheComposerIsGoneIsStillShown)
{
    writeSettings();
    // A refusal carrying the server's reply. The expected error message is that reply prefixed
    // with "Error: ".
    sender->answer = {SendResult::Outcome::Refused, QStringLiteral("550 5.1.1 <bob@example.com>: Recipient address rejected")};
    sender->release = false;
    {
        // The composer is destroyed at the end of this block while the send is still held. The
        // result therefore arrives after it is gone and is still expected to reach the prompts.
        auto composer = make(true);
        fill(*composer, QStringLiteral("bob@example.com"));
        child<QPushButton>(*composer, "m_sendButton")->click();
    }
    sender->release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.prompts.messages.isEmpty(); }, 5000));
    EXPECT_EQ(t.prompts.messages, QStringList{QStringLiteral("Error: 550 5.1.1 <bob@example.com>: Recipient address rejected")});
}

TEST_F(EmailComposerTest, TheSettingsDialogOpensOnItsEmailPage)
{
    SettingsDialog dialog(t.state, SettingsDialogServices{});
    // showTab is expected to open the dialog on the Email\Facebook page, the page that holds the
    // server field.
    dialog.showTab(SettingsTab::EmailFacebook);
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("m_pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Email\\Facebook"));
    EXPECT_NE(pages->currentWidget()->findChild<QWidget *>(QStringLiteral("m_serverEdit")), nullptr);
}
