/*
 * Tests that the support address comes from the settings, trimmed, or else from a built-in
 * default, and that WriteToSupport opens a mailto link through a desktop launcher. When there is
 * no launcher, no mail handler or an opener that fails, it asks once whether to copy the address
 * and copies it only on Yes. MailDesktop records every URL it is asked to open, and Same hands the
 * prompt text through unchanged.
 */
#include "FakePrompts.h"

#include "core/settings/SettingsStore.h"
#include "errors/SupportAddress.h"
#include "platform/DesktopLauncher.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A desktop with or without a mail program, whose opener may fail to start.
class MailDesktop final : public IDesktopLauncher
{
public:
    // When false, defaultApplication reports no handler for mailto, as on a desktop without a mail
    // program.
    bool mailProgram = true;
    // Returned by openWithDefault, so false makes the opener fail even though a mail handler
    // exists.
    bool openerStarts = true;
    QStringList opened;

    // The URL is recorded before answering, so tests can see what was tried even when the opener
    // fails.
    bool openWithDefault(const QString &url) override
    {
        opened << url;
        return openerStarts;
    }
    QString defaultApplication(const QString &mime) override
    {
        // Only the mailto scheme gets a handler name; any other MIME type, or any query when
        // mailProgram is false, gets an empty string.
        return mailProgram && mime == QStringLiteral("x-scheme-handler/mailto") ? QStringLiteral("mail.desktop") : QString();
    }
    QString desktopEntryPath(const QString &) override { return {}; }
    QString findProgram(const QString &) override { return {}; }
    QString environment(const char *) override { return {}; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
};

// Passed as WriteToSupport's text function, so the question can be compared in its plain English
// form.
QString Same(const QString &text)
{
    return text;
}

TEST(SupportAddress, IsTheMakersUnlessTheSettingsNameAnother)
{
    SettingsStore store;
    EXPECT_EQ(SupportAddress(store), QStringLiteral("support@hoardly.example"));
    store.writeString(QString::fromLatin1(SupportAddressKey.section), QString::fromLatin1(SupportAddressKey.key),
                   QStringLiteral("  help@example.org "));
    EXPECT_EQ(SupportAddress(store), QStringLiteral("help@example.org"));
}

TEST(WriteToSupport, OpensAMailOrOffersToCopyTheAddress)
{
    struct Case
    {
        const char *name;
        bool launcher, mailProgram, openerStarts;
        IPrompts::Button answer;
        bool asked;
        bool copied;
    };
    // In every case except a working mail program, the user is asked exactly once, and the address
    // is copied only on Yes. The last case passes no launcher at all.
    const Case cases[] = {
        {"mail program opens", true, true, true, IPrompts::Button::Yes, false, false},
        {"no mail program, Yes", true, false, true, IPrompts::Button::Yes, true, true},
        {"no mail program, No", true, false, true, IPrompts::Button::No, true, false},
        {"opener does not start", true, true, false, IPrompts::Button::Yes, true, true},
        {"no desktop at all", false, false, false, IPrompts::Button::Yes, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MailDesktop desktop;
        desktop.mailProgram = c.mailProgram;
        desktop.openerStarts = c.openerStarts;
        FakePrompts prompts;
        prompts.answers = {c.answer};
        QStringList copied;
        // Each call of the copy callback appends its text, so the expected list shows both how
        // often it ran and what it copied.
        WriteToSupport(QStringLiteral("help@example.org"), c.launcher ? &desktop : nullptr, prompts, Same,
                       [&](const QString &text) { copied << text; });
        EXPECT_EQ(prompts.questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(prompts.questions[0],
                      QStringLiteral("Can't open an email client, do you want to copy the email to the clipboard?"));
        }
        EXPECT_EQ(copied, c.copied ? QStringList{QStringLiteral("help@example.org")} : QStringList{});
        // When a handler exists the opener is tried with the mailto URL, including the case where
        // it then fails to start.
        if (c.mailProgram) {
            EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("mailto:help@example.org")});
        }
    }
}

TEST(WriteToSupport, AnAddressFromTheSettingsCannotAddRecipientsOrText)
{
    MailDesktop desktop;
    FakePrompts prompts;
    // The question mark must come out percent-encoded as %3F. The whole string then stays the
    // mailto address and cannot add cc recipients or a body.
    WriteToSupport(QStringLiteral("help@example.org?cc=other@example.net&body=x"), &desktop, prompts, Same,
                   [](const QString &) {});
    ASSERT_EQ(desktop.opened.size(), 1);
    // Everything stays in the address part: no query, so no header fields.
    EXPECT_FALSE(QUrl(desktop.opened[0]).hasQuery()) << qPrintable(desktop.opened[0]);
    EXPECT_TRUE(desktop.opened[0].startsWith(QStringLiteral("mailto:help@example.org%3Fcc"))) << qPrintable(desktop.opened[0]);
}

} // namespace
