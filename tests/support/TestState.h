#pragma once
#include "FakePrompts.h"
#include "FakeSourceInfo.h"
#include "QtPrinters.h"

#include "core/SharedState.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

// The fields of one record (none: every field null).
struct RecordFields
{
    const ItemRecord *record = nullptr;
    QVariant value(ItemField f) const { return record ? record->values[f] : QVariant(); }
    bool isNull(ItemField f) const { return !value(f).isValid(); }
    QString text(ItemField f) const { return value(f).toString(); }
    int integer(ItemField f) const { return value(f).toInt(); }
    qint64 largeInt(ItemField f) const { return value(f).toLongLong(); }
    double number(ItemField f) const { return value(f).toDouble(); }
    bool boolean(ItemField f) const { return value(f).toBool(); }
};

// As a copy back leaves it: the clipboard holds the program's own write until the watcher's next pass.
inline void MarkOwnClipboardWrite(SharedState &state)
{
    CopyFromWithinGuard write(state.ownClipboardWrite);
    write.written();
}

// A fresh shared state over a temporary program folder whose data, settings, temp, versions and unzip
// folders exist; a fixed clock; scripted prompts and a fake source.
class TestState
{
public:
    TestState();

    SharedState state;
    FakePrompts prompts;
    FakeSourceInfo source;
    QDateTime clock;

    const Folders &folders() const { return state.folders; }
    ItemTable &table() { return state.items; }
    SettingsStore &settings() { return *state.settings; }
    // The item the capture found or appended last (SharedState::capture), and any item by ID.
    RecordFields captured() const { return {state.items.record(state.capture.itemId)}; }
    RecordFields item(int id) const { return {state.items.record(id)}; }
    // The "Last copied" entry as the item table holds it.
    bool lastCopiedShown() const { return state.items.lastCopied().has_value(); }
    QString lastCopiedCaption() const { return lastCopiedShown() ? state.items.lastCopied()->caption : QString(); }
    int lastCopiedKind() const { return lastCopiedShown() ? state.items.lastCopied()->contentType : -1; }
    // The captions of the stored records, in stored order.
    QStringList storedCaptions() const;
    // Writes a file (creating its folders) and returns its path.
    QString writeFile(const QString &path, const QByteArray &bytes);
    // Appends a bare record with the given fields (no hooks fire when none are attached).
    void addRecord(const QString &caption, int kind, const QDateTime &lastUsed, bool isProtected = false,
                   const QString &content = QString());

private:
    QTemporaryDir m_dir;
};
