#pragma once

// The commands receive the item list's selection as item IDs, in the order the view shows them; a selected
// group row (a row that stands for a group of items, not for one record) is passed as GroupRow.
inline constexpr int GroupRow = -1;
