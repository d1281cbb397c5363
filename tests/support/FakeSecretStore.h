#pragma once
#include "platform/SecretStore.h"

#include <QMap>
#include <QStringList>

// An in-memory secret service that can be switched off (then every call fails with `reason`).
class FakeSecretStore final : public ISecretStore
{
public:
    QMap<QString, QString> secrets;
    bool available = true;
    QString reason = QStringLiteral("no service");
    QStringList calls; // "read key", "write key", "remove key"

    Result read(const QString &key) override
    {
        calls << QStringLiteral("read ") + key;
        if (!available)
            return {false, false, {}, reason};
        return {true, secrets.contains(key), secrets.value(key), {}};
    }
    Result write(const QString &key, const QString &value) override
    {
        calls << QStringLiteral("write ") + key;
        if (!available)
            return {false, false, {}, reason};
        secrets.insert(key, value);
        return {true, true, {}, {}};
    }
    Result remove(const QString &key) override
    {
        calls << QStringLiteral("remove ") + key;
        if (!available)
            return {false, false, {}, reason};
        secrets.remove(key);
        return {true, false, {}, {}};
    }
};
