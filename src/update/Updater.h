#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The updater ("hup"): started by the program that downloaded a release, with "--after PID". It waits
// for that program to end, swaps the staged set into place, starts the new program and waits until the
// new program confirms its start by removing the journal; when the new program ends before that, or the
// swap fails, the old set is put back and started again.
struct UpdaterEnvironment
{
    // Whether the process is still running.
    std::function<bool(qint64 pid)> running;
    // Starts a program detached; false when it could not start. pid receives its process id.
    std::function<bool(const QString &program, const QString &folder, qint64 *pid)> start;
    std::function<void(int ms)> sleep;
    int waitForOldMs = 30000;
    int waitForConfirmationMs = 120000;

    static UpdaterEnvironment real();
};

// The process's exit code: 0 the new version runs, 1 the old program did not end (nothing changed),
// 2 the swap failed and the old program was started again, 3 the new program did not start and the old
// one runs again.
int RunUpdater(const QString &programFolder, const QStringList &arguments, const UpdaterEnvironment &environment);
