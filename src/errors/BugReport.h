#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of bug reports. A report holds the program's own state only: its version, the platform, the
// Qt version, the number of items, what went wrong and a stack trace. Never an item's text or caption, a
// file name, the clipboard or a secret.

struct ProgramState
{
    QString version;
    QString platform;
    QString qtVersion;
    int itemCount = -1;
};

// The state of the running program.
ProgramState CurrentProgramState(int itemCount);

// The lines every report begins with (without the item count, which the crash handler adds itself).
QByteArray ReportHeader(const ProgramState &state);

// An error's own text without anything that may be the user's: the parts after a colon, quoted parts,
// paths, addresses and e-mail addresses, and every one of privateTexts (item texts and captions, secrets)
// give way to "…". At most 200 characters.
QString ScrubErrorText(const QString &text, const QStringList &privateTexts);

// The report of an error that escaped an event handler. errorType: the exception's class; errorText:
// already scrubbed; where: the receiving object's class and the event.
QString ErrorReport(const ProgramState &state, const QString &errorType, const QString &errorText,
                    const QString &where, const QString &trace);

// A crash report left in settingsFolder by the fatal-signal handler.
QString CrashReportPath(const QString &settingsFolder);
// Whether one is waiting: one look at the folder, nothing more.
bool CrashReportWaiting(const QString &settingsFolder);
// Its text made readable (the time as a date, function names demangled); nothing when it is not a
// regular file or cannot be read. At most 256 KiB are read.
std::optional<QString> ReadCrashReport(const QString &settingsFolder);
// Removes it (a link only, never what it points to).
void RemoveCrashReport(const QString &settingsFolder);
