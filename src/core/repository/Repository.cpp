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

// Saved changes that no journal gave back are news for the user: how many, and where the damaged journal
// was kept for a closer look. The journal itself stays in place until the recovered items are written.
void keepDamagedJournals(SharedState &state, const LoadedRepository &loaded)
{
    QStringList kept;
    QString failed;
    for (const QString &journal : loaded.damagedJournals) {
        const QString copy = AsideFileName(journal, QStringLiteral("damaged"), state.now());
        if (QFile::copy(journal, copy))
            kept.push_back(copy);
        else
            failed = journal;
    }
    qWarning().noquote() << "Damage found in" << loaded.damagedJournals.join(QStringLiteral(", ")) << "-" << loaded.changesLost
                         << "changes lost; copies:" << kept.join(QStringLiteral(", "));
    if (loaded.changesLost == 0)
        return;
    QString text = Translate(state, QStringLiteral("The journal of changes to the item repository is damaged. Changes that could not be recovered:"))
                   + QStringLiteral(" %1").arg(loaded.changesLost);
    if (!kept.isEmpty())
        text += QStringLiteral("\n\n") + Translate(state, QStringLiteral("A copy of the damaged journal was kept as:")) + QLatin1Char('\n')
                + kept.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        text += QStringLiteral("\n\n") + Translate(state, QStringLiteral("No copy of the damaged journal could be kept:")) + QLatin1Char('\n') + failed;
    state.prompts->showMessage(text);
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

// Only the old writer, whose files have an earlier record structure, kept texts as comma text; and only
// texts, as one line: a content with a line break is in line form already. File, folder and picture
// items hold a path or a file name, which splitting at its blanks and commas would spoil.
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
    if (loaded.changesLost > 0)
        throw PacketFormatError("its journal is damaged and " + std::to_string(loaded.changesLost)
                                + " changes cannot be recovered; Hoardly keeps a copy of it and recovers the rest at its next start");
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
        const bool journalDamaged = !loaded.damagedJournals.isEmpty();
        if (journalDamaged)
            keepDamagedJournals(state, loaded);
        const bool recovered = damaged && (loaded.fromPrevious || !loaded.packet.records.empty());
        const bool copied = TakeStoredItems(state.items, std::move(loaded.packet));
        state.repositoryStore.attach(path, loaded);
        // What came back, or was converted, is written whole at once; so is what a damaged journal gave
        // back, which a new journal then follows.
        if (copied || recovered || journalDamaged || (loaded.fromPrevious && !loaded.repositoryExists))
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

QString CloseRepository(SharedState &state)
{
    QString lost;
    RepositoryStore &store = state.repositoryStore;
    if (RepositoryWritable(state)) {
        // A finished compaction cuts the journal first, so the rule below sees its real size.
        store.waitForCompaction();
        try {
            if (store.hasPendingChanges())
                SaveRepository(state);
            // The whole file only when the journal has grown as far as a save would compact it: a large
            // repository is not rewritten for a few changes.
            if (store.compactionDue())
                store.compact(RepositoryFilePath(state.folders.settings));
        } catch (const IoError &e) {
            if (store.hasPendingChanges())
                lost = Translate(state, QStringLiteral("Changes to the item repository could not be saved and are lost:"))
                       + QStringLiteral(" %1\n\n(%2)").arg(store.pendingChangeCount()).arg(e.message());
            else // Every change is in the journal: the next start replays it.
                qWarning().noquote() << "The repository was not compacted at exit:" << e.message();
        }
    }
    store.detach();
    return lost;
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
        ItemRecord copy;
        // The first stored field is the old ID: the table numbers the copies anew.
        for (size_t f = 1; f < packet.fields.size(); ++f) {
            const int field = packet.mapping[f];
            if (field < 0 || field == fID)
                continue;
            copy.values[size_t(field)] = convertedToField(ItemField(field), stored.values[size_t(field)]);
        }
        // Records of an earlier structure come from the old writer, which kept texts as comma text.
        if (isOldCommaText(copy.values[fContentType].toInt(), copy.values[fTheContent]))
            copy.values[fTheContent] = contentAsLines(copy.values[fTheContent].toString());
        table.appendItem(std::move(copy));
        if (++copied % kRecordsBetweenEvents == 0)
            QCoreApplication::processEvents();
    }
    table.raiseNextId(packet.nextId);
    return true;
}

void AdoptStoredItems(SharedState &state, StoredPacket packet)
{
    if (TakeStoredItems(state.items, std::move(packet)))
        SaveRepository(state);
}

void FixContentOnce(SharedState &state)
{
    // The texts of an old repository became lines when it was taken over (TakeStoredItems); the flag
    // only records, for older readers of the settings file, that this repository needs nothing more.
    if (Read(state.store(), Keys::FixedContent))
        return;
    Write(state.store(), Keys::FixedContent, true);
    try {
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
