#include "SupportAddress.h"

#include "platform/DesktopLauncher.h"

#include <QUrl>

QString SupportAddress(const SettingsStore &store)
{
    const QString address = Read(store, SupportAddressKey).trimmed();
    return address.isEmpty() ? QString::fromLatin1(SupportAddressKey.defaultValue) : address;
}

void WriteToSupport(const QString &address, IDesktopLauncher *launcher, IPrompts &prompts,
                    const std::function<QString(const QString &)> &translate,
                    const std::function<void(const QString &)> &copyText)
{
    // The address comes from the settings: as a URL's path it cannot add headers or other recipients.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    // The opener starts even without a mail program and fails later unseen, so one must be registered.
    const bool opened = launcher && !launcher->defaultApplication(QStringLiteral("x-scheme-handler/mailto")).isEmpty() &&
                        launcher->openWithDefault(mail.toString(QUrl::FullyEncoded));
    if (opened)
        return;
    const QString question =
        translate(QStringLiteral("Can't open an email client, do you want to copy the email to the clipboard")) +
        QLatin1Char('?');
    if (prompts.ask(question, {IPrompts::Button::Yes, IPrompts::Button::No}) == IPrompts::Button::Yes)
        copyText(address);
}
