#include "core/repository/Repository.h"

#include "core/files/AtomicFile.h"
#include "core/text/CommaText.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/repository/ItemKinds.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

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


void setDamagedFileAside(SharedState &state, const QString &path, const QString &reason)
{
    const QString aside = AsideFileName(path, QStringLiteral("corrupt"), state.now());
    QFile file(path);
    if (!file.rename(aside))
        throw IoError(QStringLiteral("The repository file \"%1\" cannot be read (%2) and cannot be moved aside: %3")
                          .arg(path, reason, file.errorString()));
    state.items.clear();
    state.prompts->showMessage(Translate(state, QStringLiteral("The item repository could not be read and was kept aside as:")) + QLatin1Char('\n') + aside
                          + QStringLiteral("\n\n") + Translate(state, QStringLiteral("Hoardly starts with an empty repository.")) + QStringLiteral("\n\n(")
                          + reason + QLatin1Char(')'));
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
    if (!QFile::exists(path)) {
        StoredPacket empty;
        empty.fields = ItemFieldDefs();
        for (int i = 0; i < ItemFieldCount; ++i)
            empty.mapping.push_back(i);
        return empty;
    }
    QByteArray bytes = ReadWholeFile(path);
    UnscrambleInPlace(bytes);
    return DecodeItemPacket(bytes);
}

void LoadRepository(SharedState &state, const QString &folder)
{
    const QString path = RepositoryFilePath(folder);
    state.repositoryUnavailable = false;
    if (!QFile::exists(path)) {
        state.items.clear();
        return;
    }
    for (;;) {
        StoredPacket packet;
        try {
            packet = ReadRepositoryFile(path);
        } catch (const PacketFormatError &e) {
            setDamagedFileAside(state, path, QString::fromUtf8(e.what()));
            return;
        } catch (const IoError &e) {
            // Closed before the question: nothing may write the file while the user decides.
            state.items.clear();
            state.repositoryUnavailable = true;
            switch (askAboutUnreadableFile(state, path, e.message())) {
            case UnreadableChoice::TryAgain:
                continue;
            case UnreadableChoice::StartNew:
                startNewRepository(state, path);
                return;
            case UnreadableChoice::GoOnWithout:
                return;
            }
        }
        state.repositoryUnavailable = false;
        AdoptStoredItems(state, std::move(packet));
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
    // The save runs after every change: the cache encodes and scrambles only the records from the first
    // change on, and the whole file is then written as always.
    const QString path = RepositoryFilePath(state.folders.settings);
    // A file that could not be read may hold items that come back once it can be: it is never replaced.
    if (!RepositoryWritable(state))
        throw IoError(RepositoryUnavailableText(state) + QStringLiteral(":\n") + path);
    WriteFileAtomically(path, state.repositorySaveCache.fileBytes(state.items, path));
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
