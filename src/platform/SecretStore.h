#pragma once
#include <QString>

#include <memory>

// Secrets (passwords, access tokens) kept by the desktop's secret service, never in the settings file.
// Calls wait for the answer (at most a few seconds); the program has no secret service of its own.
class ISecretStore
{
public:
    struct Result
    {
        bool ok = false;    // the service answered (a missing entry is ok with found false)
        bool found = false; // read: the entry exists
        QString value;      // read: the secret
        QString error;      // not ok: the service's reason, for the user
    };

    virtual ~ISecretStore() = default;
    virtual Result read(const QString &key) = 0;
    virtual Result write(const QString &key, const QString &value) = 0;
    // Removing a missing entry is ok.
    virtual Result remove(const QString &key) = 0;
};

// The desktop's secret service through qtkeychain.
std::unique_ptr<ISecretStore> CreateSecretStore();
