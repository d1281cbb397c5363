#include "core/repository/Repository.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/text/CommaText.h"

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

QString asideName(const QString &folder, const QDateTime &now)
{
    const QString stem = folder + QStringLiteral("ClipboardContainer.corrupt-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem + QStringLiteral(".stm");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1.stm").arg(n);
    return name;
}

void setDamagedFileAside(SharedState &state, const QString &folder, const QString &path, const QString &reason)
{
    const QString aside = asideName(folder, state.now());
    QFile file(path);
    if (!file.rename(aside))
        throw IoError(QStringLiteral("The repository file \"%1\" cannot be read (%2) and cannot be moved aside: %3")
                          .arg(path, reason, file.errorString()));
    state.items.clear();
    state.prompts->showMessage(Translate(state, QStringLiteral("The item repository could not be read and was kept aside as:"))
                               + QLatin1Char('\n') + aside + QStringLiteral("\n\n")
                               + Translate(state, QStringLiteral("Hoardly starts with an empty repository."))
                               + QStringLiteral("\n\n(") + reason + QLatin1Char(')'));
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
    if (!QFile::exists(path)) {
        state.items.clear();
        return;
    }
    StoredPacket packet;
    try {
        packet = ReadRepositoryFile(path);
    } catch (const PacketFormatError &e) {
        setDamagedFileAside(state, folder, path, QString::fromUtf8(e.what()));
        return;
    }
    AdoptStoredItems(state, std::move(packet));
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
    WriteFileAtomically(path, state.repositorySaveCache.fileBytes(state.items, path));
}

bool TakeStoredItems(ItemTable &table, StoredPacket packet)
{
    if (packet.matchesCurrentStructure()) {
        table.replaceAll(std::move(packet.records));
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
            // Comma text never ends in a bare line break: a content that does is in line form already
            // (every text captured by this version is), and splitting it at its blanks would spoil it.
            if (table.isNull(fTheContent) || table.text(fTheContent).endsWith(QLatin1String("\r\n")))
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
