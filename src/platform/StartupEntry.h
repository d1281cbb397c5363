#pragma once
#include <QString>

#include <memory>

// The entry that starts the program when the user logs in to the desktop.
class IStartupEntry
{
public:
    virtual ~IStartupEntry() = default;
    // Whether the entry exists, is not switched off and starts exactly executablePath.
    virtual bool startsExecutable(const QString &executablePath) const = 0;
    // Writes the entry for executablePath (also when it is there already); returns an error text for the
    // user, empty when done.
    virtual QString enable(const QString &executablePath) = 0;
    // Removes the entry; a missing entry is fine. Returns an error text, empty when done.
    virtual QString disable() = 0;
};

// The desktop's own kind of entry (an XDG autostart file on Linux).
std::unique_ptr<IStartupEntry> CreateStartupEntry();
