#include "core/repository/Repository.h"

#include "core/files/AtomicFile.h"
#include "core/text/CommaText.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/repository/ItemKinds.h"
#include "core/repository/RepositoryLoader.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cmath>

namespace {
// How many records a long field-by-field copy takes between two looks at pending events.
constexpr int kRecordsBetweenEvents = 256;

// A stored value in the type of the current field; a value that cannot be converted stays empty.
QVariant convertedToField(ItemField field, const QVariant &value)
{
    if (!value.isValid())
        return QVariant();
    // A stored number that no integer can hold stays empty rather than wrapping around.
    const FieldType type = ItemFieldDefs()[size_t(field)].type;
    const bool integral = type == FieldType::AutoInc || type == FieldType::Integer || type == FieldType::LargeInt;
    if (integral && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return QVariant();
    }
    bool ok = true;
    QVariant result;
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer: {
        const qlonglong v = value.toLongLong(&ok);
        ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        result = int(v);
        break;
    }
    case FieldType::LargeInt:
        result = qint64(value.toLongLong(&ok));
        break;
    case FieldType::DateTime:
    case FieldType::Float:
        result = value.toDouble(&ok);
        break;
    case FieldType::Boolean:
        result = value.toBool();
        break;
    case FieldType::String:
    case FieldType::WideMemo:
        result = value.toString();
        break;
    }
    return ok ? result : QVariant();
}


// What came back after the repository file was found damaged, for the message that says so.
QString recoveredText(SharedState &state, const LoadedRepository &loaded)
{
    const int items = int(loaded.packet.records.size());
    if (loaded.fromPrevious)
        return Translate(state, QStringLiteral("Items recovered from the previous copy of the repository and the journal of changes:"))
               + QStringLiteral(" %1").arg(items);
    if (items > 0)
        return Translate(state, QStringLiteral("Items recovered from the journal of changes:")) + QStringLiteral(" %1").arg(items);
    return Translate(state, QStringLiteral("Hoardly starts with an empty repository."));
}

// A damaged file is never overwritten: it goes aside under a name that says so.
QString moveDamagedFileAside(SharedState &state, const QString &path, const QString &reason)
{
    const QString aside = AsideFileName(path, QStringLiteral("corrupt"), state.now());
    QFile file(path);
    if (!file.rename(aside))
        throw IoError(QStringLiteral("The repository file \"%1\" cannot be read (%2) and cannot be moved aside: %3")
                          .arg(path, reason, file.errorString()));
    return aside;
}

void setDamagedFileAside(SharedState &state, const QString &path, const QString &reason, const LoadedRepository &loaded)
{
    const QString aside = moveDamagedFileAside(state, path, reason);
    state.prompts->showMessage(Translate(state, QStringLiteral("The item repository could not be read and was kept aside as:")) + QLatin1Char('\n') + aside
                          + QStringLiteral("\n\n") + recoveredText(state, loaded) + QStringLiteral("\n\n(")
                          + reason + QLatin1Char(')'));
}

void setDamagedJournalAside(SharedState &state, const QString &path, const QString &reason)
{
    const QString aside = moveDamagedFileAside(state, path, reason);
    state.prompts->showMessage(Translate(state, QStringLiteral("The journal of changes to the item repository could not be read and was kept aside as:"))
                          + QLatin1Char('\n') + aside + QStringLiteral("\n\n(") + reason + QLatin1Char(')'));
}

enum class UnreadableChoice { TryAgain, StartNew, GoOnWithout };

// The file is there but cannot be read (no rights, an I/O error): its items may come back, so it is never
// replaced unless the user says so. The first button is the safe answer of a user interface that cannot ask.
UnreadableChoice askAboutUnreadableFile(SharedState &state, const QString &path, const QString &reason)
{
    using Button = IPrompts::Button;
    const QString text = Translate(state, QStringLiteral("The item repository cannot be read:")) + QLatin1Char('\n') + path + QStringLiteral("\n(")
                         + reason + QStringLiteral(")\n\n")
                         + Translate(state, QStringLiteral("Yes tries again. No starts a new, empty repository and keeps this file aside. "
                                     "Cancel goes on without storing anything; the file is read again at the next start."))
                         + QStringLiteral("\n\n") + Translate(state, QStringLiteral("Try to read the file again")) + QLatin1Char('?');
    state.prompts->bringToFront();
    switch (state.prompts->ask(text, {Button::Cancel, Button::Yes, Button::No})) {
    case Button::Yes:
        return UnreadableChoice::TryAgain;
    case Button::No:
        return UnreadableChoice::StartNew;
    default:
        return UnreadableChoice::GoOnWithout;
    }
}

void startNewRepository(SharedState &state, const QString &path)
{
    const QString aside = AsideFileName(path, QStringLiteral("unreadable"), state.now());
    MoveAside(path, aside);
    // The journal belongs to the file set aside: replayed onto the new repository it would bring back a part.
    const QString journal = RepositoryFiles::of(path).journal;
    if (QFileInfo::exists(journal))
        MoveAside(journal, AsideFileName(journal, QStringLiteral("unreadable"), state.now()));
    state.repositoryUnavailable = false;
    state.prompts->showMessage(Translate(state, QStringLiteral("The item repository that could not be read was kept aside as:")) + QLatin1Char('\n') + aside
                          + QStringLiteral("\n\n") + Translate(state, QStringLiteral("Hoardly starts with an empty repository.")));
}

// Only texts were ever kept as comma text, and comma text is one line: a content with a line break is in
// line form already (every text captured by this version is). File, folder and picture items hold a path
// or a file name, which splitting at its blanks and commas would spoil.
bool isOldCommaText(int kind, const QVariant &content)
{
    if (!ContentKind::isTextLike(kind) || !content.isValid())
        return false;
    const QString text = content.toString();
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

QString contentAsLines(const QString &commaText)
{
    QString text;
    for (const QString &line : FromCommaText(commaText)) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}
} // namespace

QString RepositoryFilePath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("ClipboardContainer.stm");
}

StoredPacket ReadRepositoryFile(const QString &path)
{
    LoadedRepository loaded = LoadRepositoryFiles(path);
    // A reader that cannot set files aside reports damage rather than show what came back.
    if (!loaded.repositoryDamage.isEmpty())
        throw PacketFormatError(loaded.repositoryDamage.toStdString());
    if (!loaded.journalDamage.isEmpty())
        throw PacketFormatError("its journal cannot be read: " + loaded.journalDamage.toStdString());
    return std::move(loaded.packet);
}

void LoadRepository(SharedState &state, const QString &folder)
{
    const QString path = RepositoryFilePath(folder);
    state.repositoryUnavailable = false;
    state.repositoryStore.detach();
    for (;;) {
        LoadedRepository loaded;
        try {
            loaded = LoadRepositoryFiles(path);
        } catch (const IoError &e) {
            // Closed before the question: nothing may write the file while the user decides.
            state.items.clear();
            state.repositoryUnavailable = true;
            switch (askAboutUnreadableFile(state, path, e.message())) {
            case UnreadableChoice::TryAgain:
                continue;
            case UnreadableChoice::StartNew:
                startNewRepository(state, path);
                state.repositoryStore.attach(path, LoadedRepository());
                return;
            case UnreadableChoice::GoOnWithout:
                return;
            }
        }
        state.repositoryUnavailable = false;
        const bool damaged = !loaded.repositoryDamage.isEmpty();
        if (damaged)
            setDamagedFileAside(state, path, loaded.repositoryDamage, loaded);
        if (!loaded.journalDamage.isEmpty())
            setDamagedJournalAside(state, RepositoryFiles::of(path).journal, loaded.journalDamage);
        const bool recovered = damaged && (loaded.fromPrevious || !loaded.packet.records.empty());
        const bool copied = TakeStoredItems(state.items, std::move(loaded.packet));
        state.repositoryStore.attach(path, loaded);
        // What came back, or was converted, is written whole at once.
        if (copied || recovered || (loaded.fromPrevious && !loaded.repositoryExists))
            state.repositoryStore.compact(path);
        // The damaged file went aside, so the previous generation is still the old one: a second write
        // makes it a sound copy of the recovered items, which a later fallback can start from.
        if (recovered)
            state.repositoryStore.compact(path);
        return;
    }
}

bool RepositoryWritable(const SharedState &state)
{
    return !state.repositoryUnavailable;
}

QString RepositoryUnavailableText(const SharedState &state)
{
    return Translate(state, QStringLiteral("Nothing is stored: the item repository cannot be read"));
}

void LoadRepository(SharedState &state)
{
    LoadRepository(state, state.folders.settings);
}

void SaveRepository(SharedState &state)
{
    const QString path = RepositoryFilePath(state.folders.settings);
    // A file that could not be read may hold items that come back once it can be: it is never replaced.
    if (!RepositoryWritable(state))
        throw IoError(RepositoryUnavailableText(state) + QStringLiteral(":\n") + path);
    state.repositoryStore.save(path);
}

void CompactRepository(SharedState &state)
{
    if (!RepositoryWritable(state) || !state.repositoryStore.hasJournalChanges())
        return;
    state.repositoryStore.compact(RepositoryFilePath(state.folders.settings));
}

void CloseRepository(SharedState &state)
{
    try {
        CompactRepository(state);
    } catch (const IoError &e) {
        // Every change is in the journal: the next start replays it.
        qWarning().noquote() << "The repository was not compacted at exit:" << e.message();
    }
    state.repositoryStore.detach();
}

bool TakeStoredItems(ItemTable &table, StoredPacket packet)
{
    if (packet.matchesCurrentStructure()) {
        table.replaceAll(std::move(packet.records));
        table.raiseNextId(packet.nextId);
        return false;
    }
    ItemTableHooksSuspended suspended(table);
    table.clear();
    int copied = 0;
    for (const ItemRecord &stored : packet.records) {
        table.append();
        // The first stored field is the old ID: the table numbers the copies anew.
        for (size_t f = 1; f < packet.fields.size(); ++f) {
            const int field = packet.mapping[f];
            if (field < 0 || field == fID)
                continue;
            table.setValue(ItemField(field), convertedToField(ItemField(field), stored.values[size_t(field)]));
        }
        table.post();
        if (++copied % kRecordsBetweenEvents == 0)
            QCoreApplication::processEvents();
    }
    table.raiseNextId(packet.nextId);
    table.first();
    return true;
}

void AdoptStoredItems(SharedState &state, StoredPacket packet)
{
    if (TakeStoredItems(state.items, std::move(packet)))
        SaveRepository(state);
}

void FixContentOnce(SharedState &state)
{
    if (Read(state.store(), Keys::FixedContent))
        return;
    ItemTable &table = state.items;
    bool changed = false;
    {
        const ItemTableHooksSuspended suspended(table);
        const ItemUpdateGuard viewsSuspended(table);
        for (table.first(); !table.eof(); table.next()) {
            if (!isOldCommaText(table.integer(fContentType), table.value(fTheContent)))
                continue;
            const QString lines = contentAsLines(table.text(fTheContent));
            if (lines == table.text(fTheContent))
                continue;
            table.edit();
            table.setValue(fTheContent, lines);
            table.post();
            changed = true;
        }
        table.first();
    }
    Write(state.store(), Keys::FixedContent, true);
    // Both files are written now: were the flag lost while texts captured later reached the repository,
    // the next start would split those texts at their blanks.
    try {
        if (changed)
            SaveRepository(state);
        SaveSettings(state.folders.settings, state.store());
    } catch (const IoError &) {
        // Best effort only: the normal saves that follow report a folder that cannot be written.
    }
}

void SaveGroupList(SharedState &state, const QStringList &groups)
{
    if (!state.settings)
        return;
    Write(*state.settings, Keys::Groups, ToCommaText(groups));
    SaveSettings(state.folders.settings, *state.settings);
}

void AttachRepositoryHooks(SharedState &state)
{
    ItemTable &table = state.items;
    table.setAfterPost([&state] { SaveRepository(state); });
    table.setAfterDelete([&state] { SaveRepository(state); });
    table.setHooksEnabled(true);
}
