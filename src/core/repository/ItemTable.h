#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include "core/repository/ItemValues.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Fields of an item record, in stored order.
enum ItemField : int {
    fID,
    fCaption,
    fTheContent,
    fLastUsed,
    fCopiedFrom,
    fGroup,
    fContentType,
    fProtected,
    fFavorite,
    fTimesUsed,
    fApplicationName,
    fReminderDate,
    fItemSize,
    fWithReminder,
    fEventType,
    ItemFieldCount
};

enum class FieldType : quint8 { AutoInc = 1, String, WideMemo, DateTime, Integer, Boolean, LargeInt, Float };

struct FieldDef
{
    QString name;
    FieldType type;
    int size; // characters for String fields, 0 otherwise
};

// The structure of the item record: names, types and sizes of the 15 fields.
const std::vector<FieldDef> &ItemFieldDefs();
int ItemFieldIndex(const QString &name); // -1 when the record has no such field

// One item: its values by field (ItemValues.h). A null value reads as an invalid QVariant.
struct ItemRecord
{
    ItemValues values;
};

// The fields a change touched, one bit per field.
using ItemFieldSet = quint32;
constexpr ItemFieldSet FieldBit(ItemField field)
{
    return ItemFieldSet(1) << int(field);
}
constexpr ItemFieldSet AllItemFields = (ItemFieldSet(1) << ItemFieldCount) - 1;
// New values for some fields of one record.
using ItemFieldValues = std::vector<std::pair<ItemField, QVariant>>;

// The in-memory item table: records in stored order, addressed by ID. The features change it through the
// operations by ID (appendItem, updateItem, touchItem, deleteItems, bulkChange): each runs the save hook
// the repository attaches once and raises itemsChanged naming the IDs and fields; none of them moves the
// current item of any view. Orderings and filters are computed over the table (orderedIds); each view keeps
// its own current item, and a view shows an item the features name only when asked (requestShowItem).
// Exceptions thrown by a hook reach the caller; the change stays in memory.
class ItemTable : public QObject
{
    Q_OBJECT
public:
    enum class Change { Appended, Updated, Deleted };
    using Filter = std::function<bool(const ItemRecord &)>;

    explicit ItemTable(QObject *parent = nullptr);
    ~ItemTable() override;

    // --- records by ID
    const ItemRecord *record(int id) const; // null when there is no such record
    bool contains(int id) const { return storedRowOfId(id) >= 0; }
    // The ID of the first record in stored order whose TheContent equals text exactly; -1 when none.
    int findContent(const QString &text) const;
    // Adds a record (EventType 0 when null; texts cut to their fields) and returns its ID: the record's own
    // when it has one, the next new ID otherwise. Runs the save hook once.
    int appendItem(ItemRecord record);
    // Sets fields of the record with id as one change; false when there is no such record.
    bool updateItem(int id, const ItemFieldValues &values);
    // Marks the record as used: LastUsed = lastUsed, TimesUsed + 1. False when there is no such record.
    bool touchItem(int id, double lastUsed);
    // Deletes the records with these IDs (IDs of no record are passed over) as one change; the number deleted.
    int deleteItems(const QList<int> &ids);
    // Runs change as one: the views pause, and the save hook runs once at the end when anything changed,
    // also when change throws. Nests: only the outermost bulk change saves.
    void bulkChange(const std::function<void()> &change);
    // The IDs in an ordering ("checklimits", "lastused", "mostused" or empty for stored order) of the
    // records filter passes (all without one). Equal keys keep stored order.
    std::vector<int> orderedIds(const QString &ordering, const Filter &filter = {}) const;
    // Asks the views to bring the record with id into sight and make it their current item. A view may
    // decline (the list does while an item is being edited in place).
    void requestShowItem(int id);

    // The number of records.
    int count() const { return int(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }

    // --- hooks
    void setAfterPost(std::function<void()> hook) { m_afterPost = std::move(hook); }
    void setAfterDelete(std::function<void()> hook) { m_afterDelete = std::move(hook); }
    void setHooksEnabled(bool enabled) { m_hooksEnabled = enabled; }
    // Runs the after-post hook once more (the save of an earlier change failed).
    void repeatAfterPost()
    {
        if (m_hooksEnabled && m_afterPost)
            m_afterPost();
    }
    // After bulk work with the hooks detached: runs the after-delete hook once (it saves the repository).
    void afterBulkChange()
    {
        if (m_afterDelete)
            m_afterDelete();
    }
    bool hooksEnabled() const { return m_hooksEnabled; }

    // --- lookup: the first record in stored order whose TheContent equals text exactly
    int findStoredRowByContent(const QString &text) const; // -1 when none

    // --- whole-table access in stored order (serialisation, views)
    int storedCount() const { return int(m_records.size()); }
    const ItemRecord &storedRecord(int storedRow) const { return *m_records[size_t(storedRow)]; }
    int storedRowOfId(int id) const;
    // Replaces every record (IDs kept); the next new ID follows the highest one.
    void replaceAll(std::vector<ItemRecord> records);
    void clear() { replaceAll({}); }
    int nextId() const { return m_nextId; }
    // Every record in stored order, as it is now. Records are never changed in place (an edit replaces the
    // record), so another thread may read a snapshot while the table goes on changing.
    std::vector<std::shared_ptr<const ItemRecord>> snapshot() const { return {m_records.begin(), m_records.end()}; }
    std::shared_ptr<const ItemRecord> sharedRecord(int storedRow) const { return m_records[size_t(storedRow)]; }
    // The next new record gets at least nextId: an ID once given, also to a record deleted since, is
    // never given again (IDs are the calendar's event ids and the hot-key menu's keys).
    void raiseNextId(int nextId);

    // --- what the views show beside the records
    // Bulk work: the views stop repainting at the outermost begin and resume (and repaint) at its end.
    // Calls nest; use ItemUpdateGuard.
    void beginBulkUpdate();
    void endBulkUpdate();
    bool inBulkUpdate() const { return m_bulkDepth > 0; }
    // The "Last copied" entry: the caption and kind of the item a capture took last, or none.
    struct LastCopied
    {
        QString caption;
        int contentType = -1;
    };
    void setLastCopied(const QString &caption, int contentType);
    void clearLastCopied();
    const std::optional<LastCopied> &lastCopied() const { return m_lastCopied; }

    // Cuts a text to the width of its field (String fields only).
    static QVariant fitToField(ItemField field, const QVariant &value);

signals:
    void tableReset();
    void recordInserted(int storedRow);
    void recordUpdated(int storedRow);
    void recordAboutToBeRemoved(int storedRow);
    void recordRemoved(int storedRow);
    void bulkUpdateStarted();
    void bulkUpdateFinished();
    void showItemRequested(int id);
    void lastCopiedChanged();
    // After every change of records: which ones and which fields (all fields for appends and deletions).
    void itemsChanged(ItemTable::Change change, const QList<int> &ids, ItemFieldSet fields);

private:
    int insertRecord(ItemRecord record);
    void replaceRecord(int storedRow, std::shared_ptr<const ItemRecord> record);
    void eraseRecord(int storedRow);
    void runAfterPost();
    void runAfterDelete();
    static void sortRows(std::vector<int> &rows, const QString &ordering,
                         const std::vector<std::shared_ptr<const ItemRecord>> &records);
    void indexContent(int storedRow);
    void unindexContent(int storedRow);

    std::vector<std::shared_ptr<const ItemRecord>> m_records;
    std::vector<quint64> m_seq;        // stored-order key of each record, ascending
    QHash<int, quint64> m_seqOfId;     // ID -> stored-order key
    quint64 m_changeCount = 0;         // changes of records so far (a bulk change saves when it grew)
    QMultiHash<size_t, quint64> m_contentHash; // hash of TheContent -> seq
    int m_nextId = 1;
    quint64 m_nextSeq = 1;
    bool m_hooksEnabled = true;
    int m_bulkDepth = 0;
    std::optional<LastCopied> m_lastCopied;
    std::function<void()> m_afterPost;
    std::function<void()> m_afterDelete;
};

// The change kind crosses queued connections (registered when the first table is made).
Q_DECLARE_METATYPE(ItemTable::Change)

// Switches the table's save hooks off for a bulk change and restores their former state when it ends,
// also on an exception.
class ItemTableHooksSuspended
{
public:
    explicit ItemTableHooksSuspended(ItemTable &table) : m_table(table), m_wasEnabled(table.hooksEnabled())
    {
        table.setHooksEnabled(false);
    }
    ~ItemTableHooksSuspended() { m_table.setHooksEnabled(m_wasEnabled); }
    ItemTableHooksSuspended(const ItemTableHooksSuspended &) = delete;
    ItemTableHooksSuspended &operator=(const ItemTableHooksSuspended &) = delete;

private:
    ItemTable &m_table;
    bool m_wasEnabled;
};

// Suspends the item views for the lifetime of the guard, however the work ends.
class ItemUpdateGuard
{
public:
    explicit ItemUpdateGuard(ItemTable &table) : m_table(table) { m_table.beginBulkUpdate(); }
    ~ItemUpdateGuard() { m_table.endBulkUpdate(); }
    ItemUpdateGuard(const ItemUpdateGuard &) = delete;
    ItemUpdateGuard &operator=(const ItemUpdateGuard &) = delete;

private:
    ItemTable &m_table;
};
