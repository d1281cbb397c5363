/*
 * Drives the update from the running program's side as a chain of asynchronous HTTP steps on the
 * event loop. run fetches the version text, and versionArrived compares it with the running
 * version and, depending on the caller, reports, asks or goes on. download fetches the small
 * signature first and then the release into the program folder, while a timer shows progress with
 * Cancel. releaseArrived verifies, stages, unpacks and starts the updater; finishDownload closes
 * alerts and calls the stored callback once. m_busy blocks overlapping runs, and m_transfer holds
 * the one transfer in flight.
 */
#include "UpdateFlow.h"

#include "ProgramSwap.h"
#include "ReleaseArchive.h"
#include "ReleaseSignature.h"
#include "VersionNumber.h"

#include "core/Prompts.h"
#include "core/SharedState.h"
#include "core/SiteAddress.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace {
// 30 s for the version text and signature, 30 minutes for the release. The signature cap of 1024
// bytes is far above the 64 a valid one has.
constexpr int kSmallFileTimeoutMs = 30000;
constexpr int kReleaseTimeoutMs = 30 * 60 * 1000;
constexpr qint64 kSignatureCap = 1024;

// Bytes in MiB to one decimal, e.g. 157286400 gives "150.0".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}
}

UpdateFlow::UpdateFlow(SharedState &state, Environment environment, QObject *parent)
    : QObject(parent), m_state(state), m_environment(std::move(environment))
{
    // Filled in so later code can call startDetached without a null check.
    if (!m_environment.startDetached)
        m_environment.startDetached = [](const QString &program, const QStringList &arguments, const QString &folder) {
            return QProcess::startDetached(program, arguments, folder);
        };
}

UpdateFlow::~UpdateFlow() = default;

QString UpdateFlow::tr(const QString &text) const
{
    return Translate(m_state, text);
}

bool UpdateFlow::connected() const
{
    return m_environment.http && m_environment.http->isConnected();
}

void UpdateFlow::startupCheck()
{
    // The startup check stays silent and does nothing when busy, without an HTTP client, when the
    // setting is off or when offline.
    if (m_busy || !m_environment.http || !Read(m_state.store(), Keys::CheckVersionStartup) || !connected())
        return;
    m_state.prompts->setStatusText(tr(QStringLiteral("Checking for new version")) + QStringLiteral("..."));
    run(Caller::Startup, [this](bool) {});
}

void UpdateFlow::updateChosen()
{
    if (m_busy)
        return;
    if (!connected()) {
        m_state.prompts->setStatusText(tr(QStringLiteral("You are not connected to the internet")));
        return;
    }
    run(Caller::Menu, [](bool) {});
}

void UpdateFlow::checkVersionChosen(const std::function<void(bool updaterStarted)> &done)
{
    // Calls done(false) at once, so the dialog is never left waiting.
    if (m_busy || !m_environment.http) {
        done(false);
        return;
    }
    run(Caller::Dialog, done);
}

void UpdateFlow::run(Caller caller, std::function<void(bool)> done)
{
    // Set before the request, so any second trigger returns early until end or the early return
    // below clears it.
    m_busy = true;
    m_caller = caller;
    const QUrl url = SiteUrl(m_state.store(), QStringLiteral("version.txt"));
    if (url.isEmpty()) {
        m_busy = false;
        // At startup nothing pops up, but the "Checking" status set by startupCheck is cleared.
        if (caller != Caller::Startup)
            m_state.prompts->showMessage(tr(QStringLiteral("The web site address in the settings is not an https address")));
        else
            m_state.prompts->setStatusText(QString());
        done(false);
        return;
    }
    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = MaxVersionTextBytes;
    request.timeoutMs = kSmallFileTimeoutMs;
    m_transfer = m_environment.http->start(request);
    connect(m_transfer.get(), &HttpTransfer::finished, this, [this, caller, done](const HttpResult &result) {
        // release() before deleteLater, so the transfer emitting finished is not destroyed inside
        // its own signal.
        m_transfer.release()->deleteLater();
        versionArrived(caller, result, done);
    });
}

void UpdateFlow::versionArrived(Caller caller, const HttpResult &result, std::function<void(bool)> done)
{
    IPrompts &prompts = *m_state.prompts;
    // The single exit for every outcome. closeForUpdate is emitted only after done, so the dialog
    // closes before the program does.
    auto end = [this, caller, done](bool started) {
        m_busy = false;
        if (caller == Caller::Startup && !started)
            m_state.prompts->setStatusText(QString());
        done(started);
        if (started)
            emit closeForUpdate();
    };
    if (!result.ok) {
        // The check at start stays quiet; asked for, it says why it could not tell.
        if (caller != Caller::Startup)
            prompts.showMessage(tr(QStringLiteral("Could not check for a new version")) + QStringLiteral(": ") + result.error);
        end(false);
        return;
    }
    const int latest = ParseVersionText(result.body);
    if (latest <= RunningVersionNumber()) {
        if (caller == Caller::Menu)
            prompts.setStatusText(tr(QStringLiteral("You are using the most up-to-date version")));
        else if (caller == Caller::Dialog)
            prompts.showMessage(tr(QStringLiteral("You are using the most up-to-date version")));
        end(false);
        return;
    }
    // Copies managed by the system's package manager are only told about the new version and never
    // download.
    if (!m_environment.canUpdateItself) {
        prompts.showMessage(tr(QStringLiteral("There is a newer version")) + QStringLiteral(". ") +
                            tr(QStringLiteral("This copy of Hoardly is updated by the system's package manager")));
        end(false);
        return;
    }
    // The dialog downloads without asking; startup and menu ask first, and the menu also brings
    // the window forward.
    if (caller != Caller::Dialog) {
        if (caller == Caller::Menu)
            prompts.bringToFront();
        const auto answer = prompts.ask(tr(QStringLiteral("There is a newer version, download now")) + QLatin1Char('?'),
                                        {IPrompts::Button::Yes, IPrompts::Button::No});
        if (answer != IPrompts::Button::Yes) {
            end(false);
            return;
        }
        prompts.setStatusText(tr(QStringLiteral("Please wait, downloading new version")) + QStringLiteral("..."));
    }
    // end becomes download's stored callback, so finishDownload eventually runs it.
    download(caller, end);
}

std::unique_ptr<HttpTransfer> UpdateFlow::startTransfer(const QString &path, qint64 cap, int timeoutMs,
                                                        const QString &saveTo,
                                                        void (UpdateFlow::*handler)(const HttpResult &))
{
    HttpRequest request;
    request.url = SiteUrl(m_state.store(), path);
    request.maxBodyBytes = cap;
    request.timeoutMs = timeoutMs;
    request.saveToFile = saveTo;
    auto transfer = m_environment.http->start(request);
    // The handler is a member pointer, so the signature and release steps share this detaching and
    // dispatch.
    connect(transfer.get(), &HttpTransfer::finished, this, [this, handler](const HttpResult &result) {
        m_transfer.release()->deleteLater();
        (this->*handler)(result);
    });
    return transfer;
}

void UpdateFlow::download(Caller caller, std::function<void(bool)> done)
{
    m_caller = caller;
    m_downloadDone = std::move(done);
    // Cleared so a signature from an earlier run can never be used.
    m_signature.clear();
    // The small signature first: a release without one is never downloaded at all.
    const QString release = ReleasePlatformSegment() + QLatin1Char('/') + ReleaseFileName();
    m_transfer = startTransfer(release + QStringLiteral(".sig"), kSignatureCap, kSmallFileTimeoutMs, QString(),
                               &UpdateFlow::signatureArrived);
}

void UpdateFlow::signatureArrived(const HttpResult &result)
{
    if (!result.ok) {
        // A cancelled transfer ends without an error message.
        finishDownload(false, result.cancelled ? QString() : result.error);
        return;
    }
    m_signature = result.body;
    QFile::remove(DownloadPath(m_environment.programFolder));
    const QString release = ReleasePlatformSegment() + QLatin1Char('/') + ReleaseFileName();
    m_transfer = startTransfer(release, MaxReleaseBytes, kReleaseTimeoutMs, DownloadPath(m_environment.programFolder),
                               &UpdateFlow::releaseArrived);
    // The progress alert is only shown for the large release.
    watchDownload();
}

void UpdateFlow::watchDownload()
{
    // The wait alert offers Cancel; it is asked every 200 ms, also while the server sends nothing.
    auto received = std::make_shared<QPair<qint64, qint64>>(0, -1);
    connect(m_transfer.get(), &HttpTransfer::progress, this,
            [received](qint64 now, qint64 total) { *received = {now, total}; });
    m_cancelWatch = std::make_unique<QTimer>();
    m_cancelWatch->setInterval(200);
    connect(m_cancelWatch.get(), &QTimer::timeout, this, [this, received] {
        if (!m_transfer)
            return;
        QString text = tr(QStringLiteral("Please wait, downloading new version")) + QStringLiteral("... ") +
                       megabytes(received->first) + QStringLiteral(" MB");
        if (received->second > 0)
            text += QStringLiteral(" / ") + megabytes(received->second) + QStringLiteral(" MB");
        // A false result from showProgress means Cancel was chosen; the transfer is then cancelled
        // and finishes with cancelled set.
        if (!m_state.prompts->showProgress(text) && m_transfer)
            m_transfer->cancel();
    });
    m_cancelWatch->start();
}

void UpdateFlow::releaseArrived(const HttpResult &result)
{
    // Stopped first, so no progress alert reappears while the file is checked and unpacked.
    if (m_cancelWatch) {
        m_cancelWatch->stop();
        m_cancelWatch.release()->deleteLater();
    }
    m_state.prompts->closeAlerts();
    const QString archive = DownloadPath(m_environment.programFolder);
    if (!result.ok) {
        QFile::remove(archive);
        finishDownload(false, result.cancelled ? QString() : result.error);
        return;
    }
    // Nothing downloaded is unpacked, made executable or started before its signature holds.
    const SignatureCheck check = VerifyReleaseFile(archive, m_signature, ReleasePublicKey());
    if (!check.valid) {
        QFile::remove(archive);
        refuse(check.problem);
        return;
    }
    QString problem;
    if (!PrepareStaging(m_environment.programFolder, &problem)) {
        QFile::remove(archive);
        finishDownload(false, problem);
        return;
    }
    const UnpackResult unpacked = UnpackRelease(archive, StagingFolder(m_environment.programFolder));
    QFile::remove(archive);
    if (!unpacked.ok) {
        // Called without a journal, this removes the update's left-overs such as the staging
        // folder.
        RepairUpdateAtStart(m_environment.programFolder); // removes the staging folder again
        refuse(unpacked.problem);
        return;
    }
    if (!startUpdater(&problem)) {
        RepairUpdateAtStart(m_environment.programFolder);
        finishDownload(false, problem);
        return;
    }
    finishDownload(true, QString());
}

bool UpdateFlow::startUpdater(QString *problem)
{
    if (!InstallUpdater(m_environment.programFolder, problem))
        return false;
    // "--after PID" makes the updater wait for this process to end before it touches the folder.
    const QStringList arguments{QStringLiteral("--after"), QString::number(QCoreApplication::applicationPid())};
    if (!m_environment.startDetached(UpdaterPath(m_environment.programFolder), arguments, m_environment.programFolder)) {
        *problem = tr(QStringLiteral("The updater could not be started"));
        return false;
    }
    return true;
}

void UpdateFlow::refuse(const QString &problem)
{
    m_state.prompts->showMessage(tr(QStringLiteral("The downloaded update was deleted")) + QStringLiteral(": ") + problem);
    // An empty problem, because refuse has already shown its own message.
    finishDownload(false, QString());
}

void UpdateFlow::finishDownload(bool started, const QString &problem)
{
    // Reached from the signature step too, where no watcher exists yet.
    if (m_cancelWatch) {
        m_cancelWatch->stop();
        m_cancelWatch.release()->deleteLater();
    }
    m_state.prompts->closeAlerts();
    if (!started && !problem.isEmpty())
        m_state.prompts->showMessage(tr(QStringLiteral("Error updating")) + QStringLiteral(": ") + problem + QStringLiteral("\r\n") +
                                     tr(QStringLiteral("If the problem persists, please contact us")));
    if (!started && m_caller != Caller::Startup)
        m_state.prompts->setStatusText(QString());
    // Moved out and cleared before the call, so the callback runs at most once and can store a new
    // one itself.
    auto done = std::move(m_downloadDone);
    m_downloadDone = nullptr;
    if (done)
        done(started);
}
