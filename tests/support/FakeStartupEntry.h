#pragma once
#include "platform/StartupEntry.h"

#include <QStringList>

// A log-in entry in memory; `failure` makes enable and disable fail with that text.
class FakeStartupEntry final : public IStartupEntry
{
public:
    QString program; // empty: no entry
    QString failure;
    QStringList calls;

    bool startsExecutable(const QString &executablePath) const override
    {
        return !program.isEmpty() && program == executablePath;
    }
    QString enable(const QString &executablePath) override
    {
        calls << QStringLiteral("enable ") + executablePath;
        if (!failure.isEmpty())
            return failure;
        program = executablePath;
        return {};
    }
    QString disable() override
    {
        calls << QStringLiteral("disable");
        if (!failure.isEmpty())
            return failure;
        program.clear();
        return {};
    }
};
