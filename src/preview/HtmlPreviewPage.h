#pragma once
#include <QString>

// The page that shows an HTML item. content is the item's whole "HTML Format" block: the document is
// cut out of it at the character positions that its StartHTML and EndHTML headers give (the whole
// block when either header is missing or negative), the fragment markers are removed and a head naming
// UTF-8 is put in place of the first "<html>". The result's lines end in CR LF.
// Throws IoError when a header's value is not a whole number.
QString HtmlPreviewPage(const QString &content);
