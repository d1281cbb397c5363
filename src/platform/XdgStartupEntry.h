#pragma once
#include "StartupEntry.h"

#include <QString>

// An XDG autostart entry: the desktop entry file "hoardly.desktop" in the autostart folder of the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config). Its Exec key holds the executable's full path
// as one quoted argument.
class XdgStartupEntry final : public IStartupEntry
{
public:
    // configHome empty: taken from the environment at each call.
    explicit XdgStartupEntry(QString configHome = QString());

    bool startsExecutable(const QString &executablePath) const override;
    QString enable(const QString &executablePath) override;
    QString disable() override;

    QString entryPath() const;

    // The Exec value that starts exactly this program with no arguments, and back: the single argument
    // an Exec value names, or an empty string when it names none or several.
    static QString execValue(const QString &executablePath);
    static QString programOfExec(const QString &execValue);

private:
    QString m_configHome;
};
