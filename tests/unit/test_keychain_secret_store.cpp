/*
 * Runs KeychainSecretStore against a secret service on a private session bus, shared by the whole
 * suite. The tests are skipped when the programs the service needs are missing. One test writes,
 * reads and removes a secret by name. The other moves an old password out of the settings file,
 * applies the settings dialog with a typed password, and checks that the password sits in the
 * keyring and nowhere in the settings file.
 */
#include "core/files/AtomicFile.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "platform/KeychainSecretStore.h"
#include "settings/SettingsOk.h"

#include "support/FakeStartupEntry.h"
#include "support/PrivateSecretService.h"
#include "support/TestState.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The secret store against a real secret service (gnome-keyring) on a private session bus.
class KeychainSecretStoreTest : public ::testing::Test
{
protected:
    // Created once in SetUpTestSuite and destroyed in TearDownTestSuite, so every test uses the
    // same service.
    static inline std::unique_ptr<PrivateSecretService> service;

    static void SetUpTestSuite() { service = std::make_unique<PrivateSecretService>(); }
    static void TearDownTestSuite() { service.reset(); }
    void SetUp() override
    {
        if (service->missingPrograms())
            GTEST_SKIP() << service->problem().toStdString();
        // When the programs exist but the service still reports a problem, the test fails instead
        // of being skipped.
        ASSERT_EQ(service->problem(), "");
    }
    // What another client of the service (secret-tool) finds under the name; empty when nothing.
    static QString lookedUpElsewhere(const QString &name)
    {
        QProcess tool;
        // The tool gets the service's environment, so it talks to the same private bus.
        tool.setProcessEnvironment(service->environment());
        tool.start(QStandardPaths::findExecutable("secret-tool"), {"lookup", "server", "Hoardly", "user", name});
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
};

TEST_F(KeychainSecretStoreTest, WritesReadsAndRemovesSecrets)
{
    KeychainSecretStore store;
    ISecretStore::Result r = store.read("/w/|Email|Pass");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.found);

    r = store.write("/w/|Email|Pass", QStringLiteral("pä$$ \"word\""));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A separate store instance reads the value back, so it must come from the service and not
    // from the writing object.
    r = KeychainSecretStore().read("/w/|Email|Pass");
    EXPECT_TRUE(r.ok && r.found);
    EXPECT_EQ(r.value, QStringLiteral("pä$$ \"word\""));
    EXPECT_FALSE(KeychainSecretStore().read("/other/|Email|Pass").found) << "each working folder has its own";

    EXPECT_TRUE(store.remove("/w/|Email|Pass").ok);
    EXPECT_FALSE(store.read("/w/|Email|Pass").found);
    EXPECT_TRUE(store.remove("/w/|Email|Pass").ok) << "removing nothing is fine";
}

TEST_F(KeychainSecretStoreTest, ThePasswordOfOkIsInTheKeyringAndNotInTheUnscrambledSettingsFile)
{
    TestState t;
    KeychainSecretStore keyring;
    t.state.secrets.setService(&keyring);
    // An older settings file that still holds a password.
    Write(t.settings(), Keys::Pass, QStringLiteral("old-file-password"));
    SaveSettings(t.folders().settings, t.settings());
    LoadSettings(t.settings(), t.folders().settings);
    // The one password found in the settings file is moved out.
    EXPECT_EQ(t.state.secrets.moveFromStore(t.settings(), t.folders().working), 1);

    SettingsDialogValues values;
    values.controls = ReadControlValues(t.settings());
    values.hotKey = QStringLiteral("++");
    values.password = QStringLiteral("Typed-Secret-42");
    values.passwordEdited = true;
    FakeStartupEntry startup;
    const SettingsOkResult result = ApplySettingsOk(t.state, values, SettingsOkServices{&startup, "/x/hoardly", {}}, nullptr);
    ASSERT_TRUE(result.close) << result.error.toStdString();
    EXPECT_EQ(result.secretError, "");

    const QByteArray plain = Unscrambled(ReadWholeFile(SettingsFilePath(t.folders().settings)));
    // Everything after the first two bytes is read as UTF-16; finding "[Email]" confirms this
    // decoding gives the file's text.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(plain.constData() + 2), (plain.size() - 2) / 2);
    EXPECT_TRUE(text.contains("[Email]")) << "the file is read as text";
    EXPECT_FALSE(text.contains("Typed-Secret-42"));
    EXPECT_FALSE(text.contains("old-file-password"));
    EXPECT_FALSE(text.contains("Pass="));
    // The raw bytes are checked too, so the password does not appear in 8-bit form either.
    EXPECT_FALSE(plain.contains("Typed-Secret-42"));

    const QString name = SecretSettings::secretName(t.folders().working, Keys::Pass);
    EXPECT_EQ(KeychainSecretStore().read(name).value, "Typed-Secret-42");
    if (!QStandardPaths::findExecutable("secret-tool").isEmpty()) {
        EXPECT_EQ(lookedUpElsewhere(name), "Typed-Secret-42") << "seen by another client of the service";
    }
}
