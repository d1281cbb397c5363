#pragma once
#include <QString>
#include <QStringList>

// A release is one ZIP file holding the portable program set by plain names (ProgramSetNames()), signed as
// a whole. It is unpacked only after its signature was verified.

// The files of the portable program folder that make up one version, the main program last.
QStringList ProgramSetNames();
// The names the program set must hold to be a program at all.
QStringList RequiredProgramNames();
// The site's path segment for this build and the release file's name in it.
QString ReleasePlatformSegment();
QString ReleaseFileName();

inline constexpr qint64 MaxReleaseBytes = 300LL * 1024 * 1024;

struct UnpackResult
{
    bool ok = false;
    QStringList names; // the program files now in the folder
    QString problem;   // not ok: why, a sentence for the user
};

// Unpacks the archive into folder (which must exist and be empty): only entries named in
// ProgramSetNames(), each once, at most MaxReleaseBytes together, all required names present. Programs
// become 0755, modules 0644. On failure the folder is emptied again.
UnpackResult UnpackRelease(const QString &archivePath, const QString &folder);
