#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QMimeData;

// What copy back puts on the clipboard for each kind of content, in the formats X11 programs read.
// Qt's X11 clipboard adds the legacy targets: UTF8_STRING, STRING and TEXT for text/plain, and every image
// type it can write (image/png, image/bmp, image/jpeg...) for a picture.

// MIME types written besides Qt's own.
inline const QString kUtf8TextMime = QStringLiteral("text/plain;charset=utf-8");
inline const QString kHtmlFormatMime = QStringLiteral("HTML Format");
inline const QString kGnomeCopiedFilesMime = QStringLiteral("x-special/gnome-copied-files");

// A text exactly as given, in UTF-8, as text/plain and text/plain;charset=utf-8: no line end is added,
// converted or removed, no blank trimmed (a pasted command must not run on its own).
std::unique_ptr<QMimeData> TextMimeData(const QString &text);
// HTML: text/html (the UTF-8 fragment), its "HTML Format" block built for copy back, and the plain text as
// it is (line breaks as LF). An empty fragment gives the plain text alone.
std::unique_ptr<QMimeData> HtmlMimeData(const QString &plainText, const QByteArray &htmlUtf8);
// Rich text: text/rtf and application/rtf (the document's bytes), and the plain text as it is.
std::unique_ptr<QMimeData> RichTextMimeData(const QByteArray &rtf, const QString &plainText);
// A picture (offered as image/png and the other image types).
std::unique_ptr<QMimeData> ImageMimeData(const QImage &image);
// One file or folder: text/uri-list with its file:// URL, and x-special/gnome-copied-files ("copy", then the
// URL), which GTK file managers read for pasting files.
std::unique_ptr<QMimeData> FileDropMimeData(const QString &path);
