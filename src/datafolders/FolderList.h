#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct SharedState;

// The rules of the list of known working folders (setting "WorkingFolders") and of the choice of the
// current one (setting "CurrentWorkingFolder", kept only in the data folder's own settings file). Every
// entry is a folder path ending in "/"; entry 0 is always the data folder.

// The list as the dialog opens: the stored comma text with entry 0 replaced by the data folder.
QStringList FolderListAtOpening(const QString &storedCommaText, const QString &dataFolder);
// "Add": appends folder + "/" unless the list holds it already (letter case ignored). Whether it did.
bool AddWorkingFolder(QStringList &list, const QString &folder);
// "Delete": removes the entries at rows, never entry 0.
void RemoveWorkingFolders(QStringList &list, const QList<int> &rows);
// "Set As Current Working Folder" takes an entry only when it names an existing folder.
bool CanBeCurrentFolder(const QString &entry);
// "OK": the folder shown in "Current:", or the working folder in use when that folder is gone by now.
QString CurrentFolderAtOk(const QString &shown, const QString &workingInUse);
// Records current as "CurrentWorkingFolder" in the data folder's own settings (entry 0): in the store in
// use when the data folder is the working folder ("OK" saves it afterwards), otherwise in that folder's
// settings file, read and saved apart (a file that cannot be read is kept aside, never overwritten). The
// settings of the working folder in use are not touched then. Throws IoError.
void SaveCurrentWorkingFolder(SharedState &state, const QString &dataFolderEntry, const QString &current);
