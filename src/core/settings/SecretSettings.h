#pragma once
#include "core/settings/SettingsKeys.h"

#include <QHash>
#include <QString>

class ISecretStore;
class SettingsStore;

// Settings that are secrets (the e-mail password): kept in the desktop's secret service under a name made
// of the working folder, the section and the key, never in the settings file. Without a secret service
// they live in memory for this run only.
class SecretSettings
{
public:
    // service may be null (no secret service at all).
    void setService(ISecretStore *service) { m_service = service; }

    // The stored secret, or empty. When the service failed, *unavailable gets its reason and the value kept
    // for this run (if any) is returned.
    QString read(const QString &workingFolder, const SettingKey<const char *> &key, QString *unavailable = nullptr);
    // Stores the secret (an empty one removes it). When the service failed the value is kept for this run
    // and the reason returned; empty when stored.
    QString write(const QString &workingFolder, const SettingKey<const char *> &key, const QString &value);

    // A secret found in the settings store (a file written before secrets left it) moves into the secret
    // service and leaves the store, so that the next save drops it from the file. Without a service it
    // stays where it is, so that nothing is lost. Returns the keys moved.
    int moveFromStore(SettingsStore &store, const QString &workingFolder);

    // The name of a secret in the service.
    static QString secretName(const QString &workingFolder, const SettingKey<const char *> &key);

private:
    ISecretStore *m_service = nullptr;
    // Values the service could not take (or give), by secret name.
    QHash<QString, QString> m_session;
};
