#include "core/settings/SecretSettings.h"
#include "platform/KeychainSecretStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Without any secret service (a session bus address that leads nowhere) the store says so at once and the
// password lives in memory for the run.
TEST(SecretServiceAbsent, FailsQuicklyAndKeepsThePasswordForTheRun)
{
    QTemporaryDir dir;
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.filePath("no-bus")).toUtf8());
    KeychainSecretStore keyring;
    QElapsedTimer clock;
    clock.start();
    const ISecretStore::Result r = keyring.write("/w/|Email|Pass", "pw");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error, "");
    EXPECT_LT(clock.elapsed(), 10000);

    SecretSettings secrets;
    secrets.setService(&keyring);
    EXPECT_NE(secrets.write("/w/", Keys::Pass, "for now"), "");
    QString unavailable;
    EXPECT_EQ(secrets.read("/w/", Keys::Pass, &unavailable), "for now");
    EXPECT_NE(unavailable, "");
}
