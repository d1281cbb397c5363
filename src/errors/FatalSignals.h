#pragma once
#include <QByteArray>
#include <QString>

// A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) cannot be survived, but it need not vanish
// silently: the handler writes a crash report into the settings folder and then lets the signal end the
// process as it would have (core dump included). The report is the header given at installation (the
// program's state), the signal, the time, the item count and a stack trace with function names. Nothing
// else: no item, clipboard content, file name or setting.
//
// The handler runs on its own stack (a stack overflow of the main thread still gets its report), allocates nothing and takes
// no lock; it writes the report beside its final name and renames it, so a report is whole or absent.

// The report's name in the settings folder.
inline constexpr const char *kCrashReportFileName = "CrashReport.txt";

// Installs the handler for the program's lifetime; later calls only replace the header. header: the
// program's state lines (at most 2 KiB are kept).
void InstallFatalSignalHandler(const QByteArray &header);

// Where a report goes: the settings folder in use, opened now. Empty: nowhere (the process just ends).
void SetCrashReportFolder(const QString &folder);

// The number of items, told to the handler whenever it changes.
void SetCrashReportItemCount(int count);
