#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// An open folder that everything below it is reached from, one name at a time and never through a
// symbolic link: a link left where a folder or a file belongs (by an earlier copy of a tree that held one,
// by an archive, by another program) is removed and replaced, never followed, so no write ever lands
// outside the folder. Only the folder's own path, which the program or the user named, may pass through
// links. Folders made here are 0700 and files 0600, whatever the process's umask. Errors are IoError with
// the system's message.
class FolderHandle
{
public:
    enum class Kind { None, File, Folder, Link, Other };

    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Opens the folder at path. Throws when it is not a folder.
    static FolderHandle open(const QString &path);
    // Creates path with its missing parents (each 0700) and opens it.
    static FolderHandle create(const QString &path);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The folder's path as given, ending in "/" (for messages).
    const QString &path() const { return m_path; }

    // Another handle of the same folder.
    FolderHandle duplicate() const;
    // What stands at name, a link counting as a link.
    Kind kindOf(const QString &name) const;
    // The subfolder name. With create a missing one is made, and a link standing there is removed first
    // (a file there is an error: it is never deleted to make room); without, a handle that is not open
    // when no real folder is there. Throws when name is not one plain component or the folder cannot be
    // made or opened.
    FolderHandle subfolder(const QString &name, bool create) const;
    // The same for a relative path of plain components.
    FolderHandle subfolderPath(const QStringList &parts, bool create) const;

    // Removes a file or a link at name (never what a link points to); nothing there is no error.
    void removeEntry(const QString &name) const;
    // Removes whatever stands at name: a folder with everything below it (links inside are removed, never
    // followed), a file or a link.
    void removeTree(const QString &name) const;
    // Makes a link name -> target, replacing a file or link standing there (a folder there is an error).
    void makeLink(const QString &name, const QByteArray &target) const;
    // Renames within this folder; a link at to is replaced, not followed.
    void rename(const QString &from, const QString &to) const;
    // Sets the mode of the file or folder at name (not of a link's target).
    void setMode(const QString &name, mode_t mode) const;

    // Throws unless name is one component that stays inside the folder.
    void checkName(const QString &name) const;

private:
    FolderHandle(int fd, const QString &path);
    [[noreturn]] void fail(const char *what, const QString &name, int error) const;

    int m_fd = -1;
    QString m_path;
};

// True when name is a single entry name: not empty, not "." or "..", no "/" and no NUL.
bool IsSingleComponent(const QString &name);
