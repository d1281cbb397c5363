/*
 * Presents the item table's stored records as a flat Qt table model, one row per stored row and
 * ColumnCount columns. The row count is kept in m_rows and moved in step with the table's signals,
 * which are mapped onto Qt's reset, insert and remove notifications. data reads the record on each
 * request: dates are formatted with m_dateTimeFormat, the size with two decimals, and the flag
 * columns show icons rather than text. Header captions come from setHeaderData when one was given,
 * else from fixed texts or the field's name.
 */
#include "ItemTableModel.h"

#include "Glyphs.h"
#include "core/DateTime.h"
#include "core/SharedState.h"
#include "core/text/DateTimeFormat.h"
#include "reminders/ReminderRules.h"

#include <QLocale>
#include <QPixmap>

namespace {
// WithReminder holds 4 when the item has a reminder.
constexpr int ReminderSet = 4;
}

ItemTableModel::ItemTableModel(SharedState &state, QObject *parent)
    : QAbstractTableModel(parent),
      m_state(state),
      m_rows(state.items.storedCount()),
      m_dateTimeFormat(ToQtDateTimeFormat(QStringLiteral("dd/mm/yyyy hh:nn"))),
      m_favorite(Glyphs::favorite()),
      m_locked(Glyphs::locked()),
      m_reminder(Glyphs::reminder())
{
    const ItemTable *table = &state.items;
    // The table reports a change after making it, except for removals, which it announces first.
    connect(table, &ItemTable::tableReset, this, [this] {
        beginResetModel();
        m_rows = m_state.items.storedCount();
        endResetModel();
    });
    // Each insertion is one row; m_rows grows between begin and end, so rowCount already holds the
    // new count when endInsertRows lets views ask.
    connect(table, &ItemTable::recordInserted, this, [this](int storedRow) {
        beginInsertRows({}, storedRow, storedRow);
        ++m_rows;
        endInsertRows();
    });
    connect(table, &ItemTable::recordUpdated, this, [this](int storedRow) {
        emit dataChanged(index(storedRow, 0), index(storedRow, ColumnCount - 1));
    });
    // A removal spans two signals: beginRemoveRows opens here, and only the recordRemoved handler
    // lowers m_rows and closes it, so each announcement must be followed by its removal.
    connect(table, &ItemTable::recordAboutToBeRemoved, this, [this](int storedRow) {
        beginRemoveRows({}, storedRow, storedRow);
    });
    connect(table, &ItemTable::recordRemoved, this, [this](int) {
        --m_rows;
        endRemoveRows();
    });
}

ItemField ItemTableModel::fieldOf(int column)
{
    // The entry at index c is the field shown in column c (index 3 gives fCaption), so the order
    // must match the Col constants; column must lie in 0..ColumnCount-1.
    static constexpr ItemField fields[ColumnCount] = {fID,       fContentType,     fProtected,    fCaption, fCopiedFrom,
                                                      fApplicationName, fLastUsed, fGroup,        fItemSize, fTimesUsed,
                                                      fWithReminder,    fReminderDate, fFavorite};
    return fields[column];
}

const ItemTable &ItemTableModel::table() const
{
    return m_state.items;
}

int ItemTableModel::columnOfField(const QString &fieldName)
{
    // Linear search by the field definition's name; returns -1 when no column shows that field.
    for (int column = 0; column < ColumnCount; ++column)
        if (ItemFieldDefs()[size_t(fieldOf(column))].name == fieldName)
            return column;
    return -1;
}

bool ItemTableModel::isHiddenColumn(int column)
{
    return column == ColID || column == ColTimesUsed || column == ColReminderDate;
}

bool ItemTableModel::isIconColumn(int column)
{
    return column == ColContentType || column == ColProtected || column == ColWithReminder || column == ColFavorite;
}

void ItemTableModel::setDateTimeFormat(const QString &qtFormat)
{
    // An unchanged format returns early, sparing views a repaint of every row.
    if (qtFormat == m_dateTimeFormat)
        return;
    m_dateTimeFormat = qtFormat;
    // Only the two date columns depend on the format; with no rows, m_rows - 1 would be -1 and
    // give invalid indexes.
    if (m_rows > 0) {
        emit dataChanged(index(0, ColLastUsed), index(m_rows - 1, ColLastUsed), {Qt::DisplayRole});
        emit dataChanged(index(0, ColReminderDate), index(m_rows - 1, ColReminderDate), {Qt::DisplayRole});
    }
}

int ItemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ItemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemTableModel::displayText(const ItemRecord &record, int column) const
{
    const QVariant &value = record.values[fieldOf(column)];
    // Icon columns return no text, so only their decoration shows; a missing value gives an empty
    // cell.
    if (!value.isValid() || isIconColumn(column))
        return {};
    switch (column) {
    case ColLastUsed:
    case ColReminderDate:
        // The stored value is a double, turned into a QDateTime by DayTime before formatting.
        return DayTime::toDateTime(value.toDouble()).toString(m_dateTimeFormat);
    case ColItemSize:
        // The current locale supplies the separators, with always two decimals, so 1234.5 shows as
        // 1,234.50 in an English locale.
        return QLocale().toString(value.toDouble(), 'f', 2);
    default:
        return value.toString();
    }
}

QVariant ItemTableModel::decoration(const ItemRecord &record, int column) const
{
    const QVariant &value = record.values[fieldOf(column)];
    if (!value.isValid())
        return {};
    switch (column) {
    case ColContentType: {
        const QIcon &icon = m_state.itemIcons.icon(value.toInt());
        // An icon that is null becomes an empty QVariant, so the view draws nothing for that kind.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case ColProtected:
        return value.toBool() ? QVariant(m_locked) : QVariant();
    case ColWithReminder:
        return value.toInt() == ReminderSet ? QVariant(m_reminder) : QVariant();
    case ColFavorite:
        return value.toBool() ? QVariant(m_favorite) : QVariant();
    default:
        return {};
    }
}

QVariant ItemTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model and any with a parent, as the model is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The row is a stored row: proxies map their rows onto these, so index.row() reaches the table
    // directly.
    const ItemRecord &record = m_state.items.storedRecord(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(record, column);
    case Qt::ToolTipRole:
        if (column == ColWithReminder)
            return ReminderHint(m_state, record, m_state.now());
        return column == ColCaption ? record.values[fCaption] : QVariant();
    case Qt::DecorationRole:
        return decoration(record, column);
    case Qt::EditRole:
        // The raw stored value, unformatted: for Last Used this is the double, not the displayed
        // text.
        return record.values[fieldOf(column)];
    case Qt::TextAlignmentRole:
        if (isIconColumn(column))
            return QVariant(Qt::AlignCenter);
        if (column == ColItemSize)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole && isIconColumn(section))
        return QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // A text given through setHeaderData takes precedence over the built-in captions; a null
    // string means none was given.
    if (!m_headerTexts[section].isNull())
        return m_headerTexts[section];
    switch (section) {
    case ColContentType:
        return QString(); // the kind column has no caption of its own
    case ColCopiedFrom:
        return QStringLiteral("Copied From");
    case ColApplicationName:
        return QStringLiteral("Application Name");
    case ColLastUsed:
        return QStringLiteral("Last Used");
    case ColItemSize:
        return QStringLiteral("Size (KB)");
    case ColWithReminder:
        return QStringLiteral("Reminder");
    default:
        return ItemFieldDefs()[size_t(fieldOf(section))].name;
    }
}

bool ItemTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return false;
    // Any value is kept as its string and used for display only; the caption set here replaces the
    // built-in one until set again.
    m_headerTexts[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return itemFlags(index.column());
}

Qt::ItemFlags ItemTableModel::itemFlags(int column)
{
    // The Group cell is the one the person edits (its editor writes the table, not the model).
    const Qt::ItemFlags editable = column == ColGroup ? Qt::ItemIsEditable : Qt::NoItemFlags;
    // Every cell is enabled and selectable and never has children, matching the flat model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | editable;
}
