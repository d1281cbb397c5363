/*
 * Holds the preview's extension tests, which are fixed lower-case lists checked through listed().
 * FileExtension takes everything from the last dot in the last path part.
 */
#include "PreviewExtensions.h"

#include <QStringList>

namespace {
bool listed(const QStringList &extensions, const QString &ext)
{
    // Only the tested extension is lower-cased: ".HTML" matches the page list, but "html" without
    // its dot matches nothing.
    return extensions.contains(ext.toLower());
}
}

bool IsPageFileExtension(const QString &ext)
{
    static const QStringList pages = {QStringLiteral(".xml"), QStringLiteral(".htm"), QStringLiteral(".html")};
    return listed(pages, ext);
}

bool IsMediaFileExtension(const QString &ext)
{
    static const QStringList media = {QStringLiteral(".avi"), QStringLiteral(".wmv"), QStringLiteral(".wm"),
                                      QStringLiteral(".mp3"), QStringLiteral(".asx"), QStringLiteral(".mpg"),
                                      QStringLiteral(".mpeg"), QStringLiteral(".swf"), QStringLiteral(".mp4"),
                                      QStringLiteral(".wav"), QStringLiteral(".flv")};
    return listed(media, ext);
}

bool IsOfficeDocumentExtension(const QString &ext)
{
    static const QStringList office = {QStringLiteral(".doc"), QStringLiteral(".docx"), QStringLiteral(".xls"),
                                       QStringLiteral(".xlsx"), QStringLiteral(".ppt"), QStringLiteral(".pptx")};
    return listed(office, ext);
}

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // For "a.b/file" the dot (1) lies before the slash (3), which gives empty; "name" gives -1 for
    // both and is empty too; ".bashrc" gives ".bashrc".
    return dot > slash ? fileName.mid(dot) : QString();
}
