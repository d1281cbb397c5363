#include "MountTable.h"

#include <QFile>
#include <QSet>

namespace {
// mountinfo escapes blanks, tabs, newlines and backslashes as a backslash and three octal digits.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            bool ok = true;
            int value = 0;
            for (int k = 1; k <= 3; ++k) {
                const char d = field[i + k];
                ok = ok && d >= '0' && d <= '7';
                value = value * 8 + (d - '0');
            }
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool isAtOrBelow(const QByteArray &path, const QByteArray &folder)
{
    return path == folder || path.startsWith(folder + '/');
}
}

QList<MountPoint> ParseMountTable(const QByteArray &text)
{
    QList<MountPoint> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 7 || dash < 6 || dash + 2 >= fields.size())
            continue;
        mounts.append({unescaped(fields[4]), fields[dash + 1], unescaped(fields[dash + 2])});
    }
    return mounts;
}

QList<MountPoint> ReadMountTable(const QByteArray &mountInfoPath)
{
    QFile file(QString::fromLocal8Bit(mountInfoPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMountTable(file.readAll());
}

bool IsLocalDiskFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> disks = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs",
                                           "vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "hfs", "hfsplus",
                                           "zfs", "bcachefs", "nilfs2", "udf"};
    return disks.contains(type);
}

bool IsSystemTree(const QByteArray &path)
{
    if (isAtOrBelow(path, "/run/media"))
        return false;
    for (const char *tree : {"/proc", "/sys", "/dev", "/run"})
        if (isAtOrBelow(path, tree))
            return true;
    return false;
}
