#pragma once
#include "core/repository/ItemKinds.h"

#include <QString>
#include <QStringList>
#include <QStringView>

struct SharedState;

// Enforces the item limits, then appends one item of the given kind, makes it the capture's item
// (SharedState::capture) and asks the views to show it. extra is the
// caption for rich text, or the path whose size a file-like item takes. Returns false when nothing was
// appended (a blank first line, or an HTML block without a readable caption). Save errors propagate.
bool AppendItem(SharedState &state, const QString &text, int kind, const QString &extra = QString());
// Marks the capture's item as used (LastUsed now, TimesUsed + 1) and optionally shows it as "Last copied".
void TouchItem(SharedState &state, bool showInLastCopied);
// True when some item's TheContent equals text exactly; the first such item in table order becomes the
// capture's item.
bool FindContent(SharedState &state, const QString &text);

bool IsURL(const QString &text);
bool IsEmailAddress(const QString &text);
// The address of "Name <a@b.com>" or "<a@b.com>" ("a@b.com"); any other text as it is.
QString BareAddress(const QString &item);
bool IsEmailPart(const QString &text);
// The caption of a text item: the first line of the text with blanks and control characters trimmed from
// both ends, at most 255 characters. Looks at no more of a long text than it needs.
QString TextCaption(QStringView text);
// The caption of an HTML item from its content (the HTML Format block): HtmlCaption's rule, made from the
// start of the body only, so that a very large page costs no more than a small one.
QString HtmlContentCaption(QStringView content);
QString HtmlCaption(const QStringList &lines);
QString HtmlToText(const QString &html);
