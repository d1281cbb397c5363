/*
 * Runs the updater process: it waits for the old program to end, swaps the staged set in under the
 * folder lock, starts the new program and watches for the journal to go. It rolls back and
 * restarts the old program when the swap fails or the new program ends unconfirmed.
 * UpdaterEnvironment::real supplies the process check, detached start and sleep.
 */
#include "Updater.h"

#include "ProgramSwap.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>

UpdaterEnvironment UpdaterEnvironment::real()
{
    UpdaterEnvironment environment;
    // Signal 0 only probes the process; EPERM means it exists but belongs to another user.
    environment.running = [](qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); };
    environment.start = [](const QString &program, const QString &folder, qint64 *pid) {
        return QProcess::startDetached(program, {}, folder, pid);
    };
    environment.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
    return environment;
}

namespace {
bool waitUntil(const UpdaterEnvironment &environment, int limitMs, const std::function<bool()> &done)
{
    constexpr int kStepMs = 250;
    // With limit 30000, done() is tried at waits of 0, 250, … 30000 ms and once more after the
    // loop.
    for (int waited = 0; waited <= limitMs; waited += kStepMs) {
        if (done())
            return true;
        environment.sleep(kStepMs);
    }
    return done();
}

void startOld(const QString &programFolder, const UpdaterEnvironment &environment)
{
    qint64 pid = 0;
    environment.start(programFolder + QStringLiteral("hoardly"), programFolder, &pid);
}
}

int RunUpdater(const QString &programFolder, const QStringList &arguments, const UpdaterEnvironment &environment)
{
    const int at = arguments.indexOf(QStringLiteral("--after"));
    // A missing or unreadable PID gives 0, and the wait is skipped.
    const qint64 oldPid = at >= 0 ? arguments.value(at + 1).toLongLong() : 0;
    if (oldPid > 0 && !waitUntil(environment, environment.waitForOldMs, [&] { return !environment.running(oldPid); })) {
        std::fprintf(stderr, "hup: the running Hoardly did not end; nothing was changed\n");
        return 1;
    }

    {
        // The lock's scope ends before the new program starts, so that program can take the lock
        // itself.
        UpdateLock lock(programFolder, true);
        const SwapResult swap = SwapInStagedSet(programFolder);
        if (!swap.ok) {
            std::fprintf(stderr, "hup: %s\n", qPrintable(swap.problem));
            RollBackUpdate(programFolder);
            startOld(programFolder, environment);
            return 2;
        }
    }

    qint64 pid = 0;
    const bool started = environment.start(programFolder + QStringLiteral("hoardly"), programFolder, &pid);
    const QString journal = JournalPath(programFolder);
    // The new program removes the journal once it has started; until then the old set is kept.
    const bool confirmed = started && waitUntil(environment, environment.waitForConfirmationMs, [&] {
        return !QFileInfo::exists(journal) || !environment.running(pid);
    }) && !QFileInfo::exists(journal);
    // A new program still running at the time limit counts as started, and the old set is kept.
    if (confirmed || (started && environment.running(pid)))
        return 0;

    UpdateLock lock(programFolder, true);
    // Checked again under the lock, because the new program may have removed the journal since the
    // wait.
    if (!QFileInfo::exists(journal))
        return 0;
    std::fprintf(stderr, "hup: the new version did not start; the old one is put back\n");
    RollBackUpdate(programFolder);
    startOld(programFolder, environment);
    return 3;
}
