#pragma once
#include "update/ProgramSwap.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IDesktopLauncher;
class IHttpClient;
class UpdateFlow;
struct SharedState;

// The version check and the self-update as the application offers them: the check at the first
// activation, the notification area's "Update" and "Site", the settings dialog's "Check Version" and the
// TLS line. closeForUpdate is called once the updater runs.
class ProgramUpdates final : public QObject
{
    Q_OBJECT
public:
    ProgramUpdates(SharedState &state, IHttpClient *http, IDesktopLauncher *launcher, std::function<void()> closeForUpdate,
                   QObject *parent = nullptr);
    ~ProgramUpdates() override;

    // Only a portable copy whose folder the user may write updates itself; an installed one is updated
    // by the system's package manager.
    static bool canUpdateItself(const SharedState &state);
    // This start followed a swap: the new set runs, so the old one can go.
    static void confirmStarted(const QString &programFolder, RepairOutcome repair);

    void startupCheck();
    void updateChosen();
    void openSite();
    void checkVersion(const std::function<void(bool updaterStarted)> &done);
    bool connected() const;
    // "OpenSSL 3.0.15", or empty when no TLS library could be loaded (mail, sharing and updates then fail).
    QString tlsLibrary() const;

private:
    SharedState &m_state;
    IHttpClient *m_http;
    IDesktopLauncher *m_launcher;
    std::unique_ptr<UpdateFlow> m_flow;
};
