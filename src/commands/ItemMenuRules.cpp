/*
 * Derives the item menu's enabled entries from a selection summary alone, without reading the
 * table.
 */
#include "ItemMenuRules.h"

#include "core/repository/ItemKinds.h"
#include "core/repository/ItemTable.h"
#include "sharing/facebook/FacebookPost.h"

ItemMenuEnabling ItemMenuRules(const ItemMenuSelection &selection)
{
    ItemMenuEnabling e;
    // oneDataRow needs both a count of one and a non-null record, so one row with no record
    // enables none of the single-item commands.
    const bool oneDataRow = selection.selectedRows == 1 && !selection.anyGroupRow && selection.single;
    e.copyToClipboard = oneDataRow;
    e.openContent = oneDataRow;
    e.setReminder = oneDataRow;
    e.saveAs = oneDataRow;
    // Delete is enabled even when every selected item is protected; DeleteSelectedItems then
    // refuses with its message.
    e.deleteSelected = selection.protectedItems + selection.unprotectedItems > 0;
    e.versions = oneDataRow && ContentKind::isFileLike(selection.single->values[fContentType].toInt());
    e.setGroup = !selection.anyGroupRow;
    e.protect = e.setGroup && selection.unprotectedItems > 0;
    e.unprotect = e.setGroup && selection.protectedItems > 0;
    e.shareOnFacebook = oneDataRow && selection.facebookUnavailable.isEmpty() && IsShareableOnFacebook(*selection.single);
    return e;
}
