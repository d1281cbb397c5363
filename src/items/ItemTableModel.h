#pragma once
#include "core/repository/ItemTable.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

struct SharedState;

// The item table as a Qt model: one row per record in stored order, one column per grid column (in the
// grid's order, not the record's). It follows the table through its signals; it never changes the table.
class ItemTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColID,
        ColContentType,
        ColProtected,
        ColCaption,
        ColCopiedFrom,
        ColApplicationName,
        ColLastUsed,
        ColGroup,
        ColItemSize,
        ColTimesUsed,
        ColWithReminder,
        ColReminderDate,
        ColFavorite,
        ColumnCount
    };

    explicit ItemTableModel(SharedState &state, QObject *parent = nullptr);

    const ItemTable &table() const;

    static ItemField fieldOf(int column);
    // The column that shows a field, or -1 (the content and the event type have none). By field name.
    static int columnOfField(const QString &fieldName);
    // Columns the grid keeps hidden and does not offer to the user.
    static bool isHiddenColumn(int column);
    // Columns that show an icon and no text.
    static bool isIconColumn(int column);

    // Display format of the date columns, in QDateTime's format language.
    void setDateTimeFormat(const QString &qtFormat);
    QString dateTimeFormat() const { return m_dateTimeFormat; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Replaces a column's caption (the translation of the window sets them).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The flags of every item cell in column: the same for all rows.
    static Qt::ItemFlags itemFlags(int column);

private:
    QVariant displayText(const ItemRecord &record, int column) const;
    QVariant decoration(const ItemRecord &record, int column) const;

    SharedState &m_state;
    int m_rows = 0;
    QString m_dateTimeFormat;
    QString m_headerTexts[ColumnCount]; // captions set from outside; null = the designed one
    QIcon m_favorite;
    QIcon m_locked;
    QIcon m_reminder;
};
