#include "ItemMenuRules.h"

#include "core/repository/ItemKinds.h"
#include "core/repository/ItemTable.h"

ItemMenuEnabling ItemMenuRules(const ItemMenuSelection &selection)
{
    ItemMenuEnabling e;
    const bool oneDataRow = selection.selectedRows == 1 && !selection.anyGroupRow && selection.single;
    e.copyToClipboard = oneDataRow;
    e.openContent = oneDataRow;
    e.versions = oneDataRow && ContentKind::isFileLike(selection.single->values[fContentType].toInt());
    e.setGroup = !selection.anyGroupRow;
    e.protect = e.setGroup;
    e.unprotect = e.setGroup;
    return e;
}
