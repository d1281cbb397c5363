#pragma once
#include <QString>
#include <QStringList>

class QTextStream;

// hoardlyctl's commands on the working folder in use of a program folder, without the GUI:
//   [--program-folder DIR] settings get SECTION KEY | settings set SECTION KEY VALUE | count
//                          | export --json | import FILE.json | layout | folder
// The data folder is found as the program finds it (ChooseDataFolder); "folder" prints the working folder.
// Writing commands refuse while Hoardly runs on that working folder (it holds the lock file
// "Hoardly.lock" in the settings folder). Returns the exit code: 0 done, 1 usage, 2 failure.
int RunHoardlyCtl(const QStringList &arguments, const QString &defaultProgramFolder, QTextStream &out, QTextStream &err);

// The lock file the running program holds in a settings folder.
QString InstanceLockPath(const QString &settingsFolder);
