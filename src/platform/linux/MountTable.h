#pragma once
#include <QByteArray>
#include <QList>

// The mounted file systems as the kernel lists them (/proc/self/mountinfo), for choosing what to watch.
struct MountPoint
{
    QByteArray path; // where it is mounted, as the kernel spells it (bytes, escapes resolved)
    QByteArray type; // file-system type ("ext4", "proc", "fuseblk"...)
    QByteArray source;
};

// Reads a mountinfo file; an unreadable one gives an empty list.
QList<MountPoint> ReadMountTable(const QByteArray &mountInfoPath = "/proc/self/mountinfo");
// Parses the text of a mountinfo file.
QList<MountPoint> ParseMountTable(const QByteArray &text);

// File systems that hold the user's files on a local disk (ext4, xfs, btrfs, vfat, ntfs...). Pseudo file
// systems (proc, sysfs, tmpfs, cgroup...), network ones and fuse mounts other than block devices are not.
bool IsLocalDiskFileSystem(const QByteArray &type);
// Folders that are never watched: the kernel's and the run time's own trees (/proc, /sys, /dev, /run), apart
// from the removable drives mounted below /run/media.
bool IsSystemTree(const QByteArray &path);
