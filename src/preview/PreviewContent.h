#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// The viewer of the preview pane that shows an item; at most one is visible.
enum class PreviewViewer {
    None,     // nothing is shown
    Text,     // the rich-text viewer in plain-text mode, holding text
    RichText, // the rich-text viewer holding the RTF in rtf, then extraLines as plain paragraphs
    Image,    // the picture file at path, scaled to fit
    Web,      // the web view at url: a page file, the HTML item's page, or a site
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
    QStringList extraLines;
    QString path;
    QUrl url;
    // A page file: the web view shows it, while the rich-text viewer behind it holds its text (or the
    // refusal) in text.
    bool textBehindPage = false;
    // The "Loading site..." alert is open and closes when the web view has loaded the page.
    bool siteAlert = false;
    // The Open/Edit command applies (every kind but HTML).
    bool editOpenEnabled = true;
};
