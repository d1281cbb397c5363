#pragma once
#include "SecretStore.h"

// qtkeychain's jobs run asynchronously; each call here waits in a local event loop (user input is not
// processed meanwhile) for at most timeoutMs, then reports the service as not answering.
class KeychainSecretStore final : public ISecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Hoardly"), int timeoutMs = 10000);

    Result read(const QString &key) override;
    Result write(const QString &key, const QString &value) override;
    Result remove(const QString &key) override;

private:
    QString m_service;
    int m_timeoutMs;
};
