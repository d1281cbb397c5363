/*
 * Command-line tool logic. RunHoardlyCtl strips an optional --program-folder, finds the data and
 * working folders as the program does, and passes the remaining words to run, which dispatches on
 * the command word. The reading commands (count, export, layout, settings get) load state without
 * locking. The writing commands (settings set, import) first take a WriterLock on the instance
 * lock file, held until the command returns. Failures travel as CtlFailure or IoError and become a
 * message on err with exit code 2; an unknown command form prints the usage text with code 1.
 */
#include "CtlCommands.h"

#include "JsonItems.h"

#include "core/files/OwnerOnly.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/DataFolder.h"
#include "core/files/Folders.h"
#include "core/files/Scrambler.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>

namespace {
// Returned by main as the process exit status.
enum ExitCode { Done = 0, Usage = 1, Failure = 2 };

const char *const kUsage =
    "usage: hoardlyctl [--program-folder DIR] COMMAND\n"
    "commands:\n"
    "  settings get SECTION KEY\n"
    "  settings set SECTION KEY VALUE\n"
    "  count\n"
    "  export --json\n"
    "  import FILE.json\n"
    "  layout\n"
    "  folder\n";

// A failure to report on stderr with exit code 2.
struct CtlFailure
{
    QString message;
};

// Holds the working folder's instance lock while a writing command runs, so that Hoardly cannot start
// on the folder meanwhile.
class WriterLock
{
public:
    // m_lock is built with the path before the body runs; QLockFile creates nothing until tryLock,
    // so the folder can still be made first.
    explicit WriterLock(const Folders &folders) : m_lock(InstanceLockPath(folders.settings))
    {
        const QString &settingsFolder = folders.settings;
        try {
            // The settings folder must exist before tryLock can create the lock file in it.
            MakeOwnerFolders(settingsFolder);
        } catch (const IoError &) {
            throw CtlFailure{QStringLiteral("Cannot create the settings folder \"%1\".").arg(settingsFolder)};
        }
        // Only a lock whose process is gone is stale; age alone says nothing about a long-running Hoardly.
        m_lock.setStaleLockTime(0);
        // A timeout of 0 tries once and returns at once, so the tool never waits for Hoardly to
        // end.
        if (m_lock.tryLock(0)) {
            QFile::setPermissions(InstanceLockPath(settingsFolder), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        // Any other error, such as missing permission, is reported as a lock file that cannot be
        // created.
        if (m_lock.error() == QLockFile::LockFailedError) {
            // Hoardly itself, or another run of this tool: say which, so that the user knows what to end.
            qint64 pid = 0;
            QString host;
            QString program;
            // Fills in what the lock file records; with no program name recorded the message falls
            // back to "another process".
            m_lock.getLockInfo(&pid, &host, &program);
            const QString holder = program.isEmpty() ? QStringLiteral("another process")
                                                     : QStringLiteral("%1 (process %2)").arg(program).arg(pid);
            throw CtlFailure{QStringLiteral("The working folder \"%1\" is in use: %2 is running on it. Try again when it has ended.")
                                 .arg(folders.working, holder)};
        }
        throw CtlFailure{QStringLiteral("Cannot create the lock file \"%1\".").arg(InstanceLockPath(settingsFolder))};
    }

private:
    // QLockFile unlocks in its destructor, so the lock ends with the scope that declared the
    // WriterLock.
    QLockFile m_lock;
};

// The repository of the settings folder in the current structure, read without changing anything.
void loadItems(SharedState &state)
{
    const QString path = RepositoryFilePath(state.folders.settings);
    try {
        // A PacketFormatError from a malformed file is rewrapped with the path; other exceptions
        // pass through unchanged.
        TakeStoredItems(state.items, ReadRepositoryFile(path));
    } catch (const PacketFormatError &e) {
        throw CtlFailure{QStringLiteral("The repository file \"%1\" cannot be read: %2.").arg(path, QString::fromUtf8(e.what()))};
    }
}

int settingsCommand(const QStringList &args, SharedState &state, QTextStream &out)
{
    // args[0] is "settings"; get takes SECTION and KEY, set adds VALUE, and any other count yields
    // Usage. A key without a value prints an empty line.
    if (args.size() == 4 && args[1] == QLatin1String("get")) {
        LoadSettings(state.store(), state.folders.settings);
        out << state.store().readString(args[2], args[3], QString()) << '\n';
        return Done;
    }
    if (args.size() == 5 && args[1] == QLatin1String("set")) {
        // Settings are reloaded under the lock, so a change saved by another writer beforehand is
        // kept and only this one key changes.
        WriterLock lock(state.folders);
        LoadSettings(state.store(), state.folders.settings);
        state.store().writeString(args[2], args[3], args[4]);
        SaveSettings(state.folders.settings, state.store());
        return Done;
    }
    return Usage;
}

// The JSON file is read and checked in full before the lock is taken, so a bad file ends the
// command with nothing locked or written.
int importCommand(const QString &file, SharedState &state)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw CtlFailure{QStringLiteral("Cannot read \"%1\": %2").arg(file, input.errorString())};
    std::vector<ImportedItem> items;
    QString error;
    if (!ItemsFromJson(input.readAll(), &items, &error))
        throw CtlFailure{QStringLiteral("\"%1\" is not an item list: %2. Nothing was imported.").arg(file, error)};

    WriterLock lock(state.folders);
    // Checked before SaveRepository creates the file.
    const bool newRepository = !QFile::exists(RepositoryFilePath(state.folders.settings));
    loadItems(state);
    ItemTable &table = state.items;
    {
        // Table hooks stay off during the appends and come back when this block ends, before the
        // repository is saved.
        ItemTableHooksSuspended suspended(table);
        for (const ImportedItem &item : items) {
            ItemRecord record;
            for (const auto &[field, value] : item.values)
                record.values[size_t(field)] = ItemTable::fitToField(field, value);
            table.appendItem(std::move(record));
        }
    }
    SaveRepository(state);
    if (newRepository) {
        // A repository made now holds nothing of the early comma-text form: the one-time conversion at
        // the next start must not split the imported texts at their blanks.
        LoadSettings(state.store(), state.folders.settings);
        // Written only when unset, so an existing value is left as it is.
        if (!Read(state.store(), Keys::FixedContent)) {
            Write(state.store(), Keys::FixedContent, true);
            SaveSettings(state.folders.settings, state.store());
        }
    }
    return Done;
}

int run(const QStringList &args, SharedState &state, QTextStream &out)
{
    // value(0) gives an empty string when no command was given, which falls through to Usage; each
    // command also checks its exact word count, so extra words give Usage too.
    const QString command = args.value(0);
    if (command == QLatin1String("settings"))
        return settingsCommand(args, state, out);
    if (command == QLatin1String("count") && args.size() == 1) {
        loadItems(state);
        out << state.items.storedCount() << '\n';
        return Done;
    }
    if (command == QLatin1String("export") && args.size() == 2 && args[1] == QLatin1String("--json")) {
        loadItems(state);
        out << QString::fromUtf8(ItemsToJson(state.items));
        return Done;
    }
    if (command == QLatin1String("import") && args.size() == 2)
        return importCommand(args[1], state);
    if (command == QLatin1String("folder") && args.size() == 1) {
        out << state.folders.working << '\n';
        return Done;
    }
    if (command == QLatin1String("layout") && args.size() == 1) {
        // The item list's saved layout, unscrambled: this program's JSON form. Nothing when there is none.
        const QString path = QDir(state.folders.settings).filePath(QStringLiteral("DataLayout.stm"));
        if (QFileInfo::exists(path))
            out << QString::fromUtf8(Unscrambled(ReadWholeFile(path)));
        return Done;
    }
    return Usage;
}
} // namespace

// Plain concatenation, so the settings folder must end with a separator: "/s/settings/" gives
// "/s/settings/Hoardly.lock".
QString InstanceLockPath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("Hoardly.lock");
}

int RunHoardlyCtl(const QStringList &arguments, const QString &defaultProgramFolder, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    QString programFolder = defaultProgramFolder;
    // A --program-folder without a value is a usage error; otherwise both words are removed and
    // the rest is the command.
    if (args.value(0) == QLatin1String("--program-folder")) {
        if (args.size() < 2) {
            err << kUsage;
            return Usage;
        }
        programFolder = args[1];
        args = args.mid(2);
    }
    SharedState state;
    // The same decision as the program's, so that both find the same data folder.
    const QString program = QDir(programFolder).absolutePath();
    const DataFolderChoice data = ChooseDataFolder(program);
    // A non-empty problem means no data folder could be chosen, so no command runs.
    if (!data.problem.isEmpty()) {
        err << data.problem << '\n';
        return Failure;
    }
    state.folders = Folders::forDataFolder(program, data.folder, data.perUser);
    // Fills in folders.working, which the lock messages and the folder command read.
    state.folders.setWorking(ResolveWorkingFolder(state.folders.data()));
    try {
        const int code = run(args, state, out);
        if (code == Usage)
            err << kUsage;
        return code;
    } catch (const CtlFailure &f) {
        err << f.message << '\n';
    } catch (const IoError &e) {
        err << e.message() << '\n';
    }
    return Failure;
}
