/*
 * Routes secret settings to the secret service and falls back to m_session, an in-memory map keyed
 * by secretName, whenever the service is absent or fails. write keeps that map in step, so read,
 * which prefers a session value even when the service answers, never returns an outdated one.
 */
#include "SecretSettings.h"

#include "core/settings/SettingsStore.h"
#include "platform/SecretStore.h"

namespace {
const QString kNoService = QStringLiteral("There is no secret service on this desktop.");
}

QString SecretSettings::secretName(const QString &workingFolder, const SettingKey<const char *> &key)
{
    // The parts are joined with "|": working folder "/w/", section "Email" and key "Pass" give
    // "/w/|Email|Pass".
    return workingFolder + QLatin1Char('|') + QLatin1String(key.section) + QLatin1Char('|') + QLatin1String(key.key);
}

QString SecretSettings::read(const QString &workingFolder, const SettingKey<const char *> &key, QString *unavailable)
{
    const QString name = secretName(workingFolder, key);
    const ISecretStore::Result result = m_service ? m_service->read(name) : ISecretStore::Result{false, false, {}, kNoService};
    if (!result.ok) {
        if (unavailable)
            *unavailable = result.error;
        return m_session.value(name);
    }
    // A value typed while the service was away wins for this run.
    if (m_session.contains(name))
        return m_session.value(name);
    // A secret the service does not hold reads as an empty string, not as the key's default.
    return result.found ? result.value : QString();
}

QString SecretSettings::write(const QString &workingFolder, const SettingKey<const char *> &key, const QString &value)
{
    const QString name = secretName(workingFolder, key);
    ISecretStore::Result result{false, false, {}, kNoService};
    if (m_service)
        result = value.isEmpty() ? m_service->remove(name) : m_service->write(name, value);
    if (result.ok) {
        // Dropping the session copy lets later reads see the stored value instead of an older one
        // shadowing it.
        m_session.remove(name);
        return QString();
    }
    // An empty value is kept too, so a cleared secret reads as empty for this run even while the
    // service still holds the old one.
    m_session.insert(name, value);
    return result.error.isEmpty() ? kNoService : result.error;
}

int SecretSettings::moveFromStore(SettingsStore &store, const QString &workingFolder)
{
    int moved = 0;
    for (const SettingKey<const char *> *key : {&Keys::Pass, &Keys::AccessToken}) {
        const QString section = QLatin1String(key->section);
        const QString name = QLatin1String(key->key);
        if (!store.hasKey(section, name))
            continue;
        const QString value = store.readString(section, name, QString());
        if (!m_service)
            continue;
        // An empty value needs no home; a stored one only leaves the file once the service holds it.
        const ISecretStore::Result result = value.isEmpty() ? ISecretStore::Result{true, false, {}, {}}
                                                            : m_service->write(secretName(workingFolder, *key), value);
        if (!result.ok)
            continue;
        store.removeKey(section, name);
        ++moved;
    }
    return moved;
}
