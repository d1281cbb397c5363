#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

// The viewer of the preview pane that shows an item; at most one is visible.
enum class PreviewViewer {
    None,     // nothing is shown
    Text,     // the rich-text viewer in plain-text mode, holding text
    RichText, // the rich-text viewer holding the RTF in rtf
    Html,     // the rich-text viewer holding the HTML in text: no scripts, nothing fetched
    Link,     // the address in url with the item's text; its page loads only when the user asks
    Image,    // the picture file at path, scaled to fit
    Document, // the office document at path, converted for viewing
    Media,    // the media file at path, in the player
    Email,    // the address in text, with url its "mailto:" link
};

// What the preview of one item shows.
struct PreviewContent
{
    PreviewViewer viewer = PreviewViewer::None;
    QString text;
    QByteArray rtf;
    QString path;
    QUrl url;
    // A folder whose listing follows the text once it is ready (walked off the GUI thread): as the whole
    // listing under text's header line, or, when listBelowTextLines >= 0, under a text of that many lines
    // with the separator rule of ListingBelowText.
    QString listFolder;
    int listBelowTextLines = -1;
    // The Open/Edit command applies (every kind but HTML).
    bool editOpenEnabled = true;
};
