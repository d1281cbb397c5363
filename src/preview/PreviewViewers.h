#pragma once
#include <QStringList>

struct PreviewContent;

// The viewers of the preview pane as the preview logic drives them. The pane implements it; tests use
// a recording fake.
class IPreviewViewers
{
public:
    virtual ~IPreviewViewers() = default;
    // Hides every viewer and unloads what it shows (a page, a player's file, a conversion under way).
    virtual void resetViewers() = 0;
    // Shows content in its viewer, after resetViewers().
    virtual void showPreview(const PreviewContent &content) = 0;
    // Adds lines as plain paragraphs after the text shown (a folder's listing once it is ready).
    virtual void appendLines(const QStringList &lines) = 0;
};
