#pragma once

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
};
