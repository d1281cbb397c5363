/*
 * Builds one UpdateFlow from the HTTP client, the program folder and whether this copy may rewrite
 * its own folder. The startup check, "Update" and "Check Version" are passed straight to that
 * flow. When the flow asks to close for an update, the shared close-for-update flag is set and the
 * close callback is queued rather than called. The two static helpers need no instance: one
 * decides whether the copy updates itself, the other commits a finished swap at start.
 */
#include "ProgramUpdates.h"

#include "core/SharedState.h"
#include "core/SiteAddress.h"
#include "core/settings/Translation.h"
#include "platform/DesktopLauncher.h"
#include "platform/HttpClient.h"
#include "update/UpdateFlow.h"

#include <QFile>
#include <QTimer>

#include <unistd.h>

ProgramUpdates::ProgramUpdates(SharedState &state, IHttpClient *http, IDesktopLauncher *launcher,
                               std::function<void()> closeForUpdate, QObject *parent)
    : QObject(parent), m_state(state), m_http(http), m_launcher(launcher)
{
    UpdateFlow::Environment environment;
    environment.http = http;
    environment.programFolder = state.folders.program;
    environment.canUpdateItself = canUpdateItself(state);
    m_flow = std::make_unique<UpdateFlow>(state, environment);
    connect(m_flow.get(), &UpdateFlow::closeForUpdate, this, [this, closeForUpdate] {
        // Set before the queued callback runs, so WindowLifecycle::closeRequested sees it and
        // returns Close without asking anything.
        m_state.fCloseForUpdate = true;
        // After the dialog or menu that started it has returned.
        QTimer::singleShot(0, this, closeForUpdate);
    });
}

ProgramUpdates::~ProgramUpdates() = default;

bool ProgramUpdates::canUpdateItself(const SharedState &state)
{
    // A per-user copy never updates itself; otherwise the folder must be named and writable by
    // this process as access(2) with W_OK reports it, so a folder owned by another user gives
    // false.
    return !state.folders.perUser && !state.folders.program.isEmpty() &&
           ::access(QFile::encodeName(state.folders.program).constData(), W_OK) == 0;
}

void ProgramUpdates::confirmStarted(const QString &programFolder, RepairOutcome repair)
{
    if (repair == RepairOutcome::AwaitingStart) {
        // The update is committed only when this lock is held; otherwise nothing is done on this
        // start.
        UpdateLock lock(programFolder, false);
        if (lock.held())
            CommitUpdate(programFolder);
    }
}

void ProgramUpdates::startupCheck()
{
    m_flow->startupCheck();
}

void ProgramUpdates::updateChosen()
{
    m_flow->updateChosen();
}

void ProgramUpdates::openSite()
{
    const QUrl site = SiteBase(m_state.store());
    // An empty URL stands for a stored address that is not https, which the message below reports.
    if (site.isEmpty()) {
        m_state.prompts->showMessage(Translate(m_state, QStringLiteral("The web site address in the settings is not an https address")));
        return;
    }
    // Without a launcher nothing is opened and nothing is shown.
    if (m_launcher)
        m_launcher->openWithDefault(site.toString());
}

void ProgramUpdates::checkVersion(const std::function<void(bool updaterStarted)> &done)
{
    m_flow->checkVersionChosen(done);
}

bool ProgramUpdates::connected() const
{
    return m_flow->connected();
}

QString ProgramUpdates::tlsLibrary() const
{
    // Empty also when no HTTP client was given.
    return m_http ? m_http->tlsLibrary() : QString();
}
