// The settings dialog's network rows: the TLS line that replaced the SSL download, and "Check Version"
// with its wait label.
#include "settings/SettingsDialog.h"

#include "support/TestState.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Fixture that builds a fresh dialog per call. The check-version service only records the
// completion callback in pendingCheck, so each test decides when a check ends and with which
// result.
class SettingsNetworkRowsTest : public ::testing::Test
{
protected:
    TestState t;
    std::unique_ptr<SettingsDialog> dialog;
    // Completion callback of the most recent check: passing false reports no update, and passing
    // true makes the dialog close.
    std::function<void(bool)> pendingCheck;
    int checks = 0;
    // Read through the connected lambda at click time, so changing it between clicks changes what
    // the next click sees.
    bool online = true;

    SettingsDialog &open(const QString &tls, bool withCheck = true)
    {
        SettingsDialogServices services{nullptr, nullptr, QStringLiteral("/opt/h/hoardly")};
        services.tlsLibrary = tls;
        // With withCheck false, neither checkVersion nor connected is set, and the dialog then
        // builds no Check Version button.
        if (withCheck) {
            services.checkVersion = [this](const std::function<void(bool)> &done) {
                ++checks;
                pendingCheck = done;
            };
            services.connected = [this] { return online; };
        }
        // Replacing the unique_ptr destroys any earlier dialog, which lets one test open the
        // dialog twice with different TLS strings.
        dialog = std::make_unique<SettingsDialog>(t.state, services);
        return *dialog;
    }
    template <typename W>
    W *child(const char *name) const
    {
        return dialog->findChild<W *>(QLatin1String(name));
    }
};

TEST_F(SettingsNetworkRowsTest, TheTlsLineNamesTheLibraryOrSaysNoneLoaded)
{
    open(QStringLiteral("OpenSSL 3.0.15"));
    ASSERT_NE(child<QLabel>("m_tlsLabel"), nullptr);
    EXPECT_TRUE(child<QLabel>("m_tlsLabel")->text().contains(QLatin1String("OpenSSL 3.0.15")));

    // An empty string means no TLS library is loaded.
    open(QString());
    EXPECT_TRUE(child<QLabel>("m_tlsLabel")->text().contains(QLatin1String("No TLS library")));
}

TEST_F(SettingsNetworkRowsTest, CheckVersionWaitsSaysOfflineAndClosesForTheUpdater)
{
    open(QStringLiteral("OpenSSL 3"));
    auto *button = child<QPushButton>("m_checkVersionButton");
    auto *wait = child<QLabel>("m_waitLabel");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(wait, nullptr);
    dialog->show();
    EXPECT_TRUE(wait->isHidden());

    // When offline, the click shows the message without calling checkVersion, so checks stays 0.
    online = false;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(wait->isHidden());
    EXPECT_EQ(wait->text(), QStringLiteral("You are not connected to the internet"));

    online = true;
    // When online, the click starts a check: the button is disabled and the wait label shows until
    // the callback runs.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(wait->text(), QStringLiteral("Please wait..."));
    pendingCheck(false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(wait->isHidden());
    EXPECT_TRUE(dialog->isVisible());

    // The spy is attached before the click so it catches the reject that a true result causes.
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QTest::mouseClick(button, Qt::LeftButton);
    pendingCheck(true);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SettingsNetworkRowsTest, WithoutTheServiceThereIsNoButton)
{
    open(QStringLiteral("OpenSSL 3"), false);
    EXPECT_EQ(child<QPushButton>("m_checkVersionButton"), nullptr);
}
}
