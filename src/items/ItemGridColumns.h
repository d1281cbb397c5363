#pragma once
#include "DataLayout.h"

class QTreeView;

// The item table's columns on the screen: their designed widths and sizing, which ones the person may
// hide, and their order, widths and visibility as a data layout keeps them (by field name).
namespace ItemGridColumns {
// Designed widths, fixed or sizable, Caption taking the rest; ID, TimesUsed and ReminderDate hidden.
void setUpDesigned(QTreeView &grid);
// Columns the person may hide and show (not those the list always keeps hidden).
bool isCustomisable(int column);
QVector<DataLayout::Column> capture(const QTreeView &grid);
// Columns the layout names take its order, visibility and, when sizable, width; the others stay as they
// are. One column always stays shown.
void apply(QTreeView &grid, const QVector<DataLayout::Column> &columns);
}
